// Recalling earlier lines into the command box with ↑ and ↓. The box shows
// control bytes in caret notation and cannot hold every byte, so a recalled
// line runs as the bytes it was, unless the reader edits it: then it is the
// text in the box.
import {printable, utf8} from './bytes.js';

// The lines kept to recall.
const kept_lines = 1000;

export class Recall {
    constructor(input) {
        this.input = input;
        this.lines = [];  // as bytes, without their newlines
        this.at = 0;
        this.recalled = null;  // {text, bytes}: the line the box was given
    }

    /// Adds lines to recall, the last of them first.
    add(lines) {
        this.lines.push(...lines.slice(-kept_lines));
        if (this.lines.length > kept_lines)
            this.lines.splice(0, this.lines.length - kept_lines);
        this.at = this.lines.length;
    }

    clear() {
        this.lines = [];
        this.at = 0;
        this.recalled = null;
    }

    /// Handles ↑ and ↓ in the box; whether the key was one of them.
    on_key(event) {
        if (event.key === 'ArrowUp' && this.at > 0) {
            this.put(this.lines[--this.at]);
        } else if (event.key === 'ArrowDown' && this.at < this.lines.length) {
            this.at++;
            this.put(this.at < this.lines.length ? this.lines[this.at] : new Uint8Array(0));
        } else {
            return false;
        }
        event.preventDefault();
        return true;
    }

    put(line) {
        const text = printable(line);
        this.input.value = text;
        this.recalled = {text, bytes: line};
    }

    /// The line in the box, as bytes, and the box emptied.
    take() {
        const text = this.input.value;
        const bytes = this.recalled?.text === text ? this.recalled.bytes : utf8(text);
        this.input.value = '';
        this.recalled = null;
        return bytes;
    }
}
