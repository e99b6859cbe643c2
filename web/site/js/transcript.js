// The transcript: what the program wrote, on the page as text (its last
// shown_limit characters) and kept whole as bytes for the Session download.
// Standard error shows in a colour of its own. The one text from outside in
// what the program writes is a word it answers as none of its commands
// ("foo: not a command."): on the page that word is an element of its own,
// isolated, so that a right-to-left character in it never turns the
// program's answer round, and shown as outside text is (outside_text.js).
import {piece_text} from './outside_text.js';
import {unknown_word_suffix} from './steps.js';

// Of the transcript, at most this much text is on the page at once.
const shown_limit = 1 << 16;

export class Transcript {
    /// session: the element that shows the text; note: the element that
    /// says when its start is not shown.
    constructor(session, note) {
        this.session = session;
        this.note = note;
        this.clear();
    }

    clear() {
        this.session.replaceChildren();
        // Where the line of standard output the program has not ended yet
        // starts, {node (a text node), at}, or null.
        this.open_line = null;
        this.note.hidden = true;
        this.written = [];  // {fd, bytes}, all of it
        this.shown_text = 0;
        this.decoders = {1: new TextDecoder(), 2: new TextDecoder()};
    }

    /// The bytes written, in order.
    bytes() {
        return this.written.map(({bytes}) => bytes);
    }

    note_cut() {
        this.note.hidden = false;
        this.note.textContent = 'The start of the output is not shown here; the Session download has all of it.';
    }

    /// Adds output, [{fd, bytes}...].
    append(output) {
        const session = this.session;
        const follow = session.scrollTop + session.clientHeight >= session.scrollHeight - 4;
        // The text of each run of one stream's output, joined before the page
        // sees any of it: a long script's output comes in many pieces.
        const runs = [];
        let length = 0;
        const first = this.first_shown(output);
        output.forEach(({fd, bytes}, at) => {
            this.written.push({fd, bytes});
            if (at < first.index)
                return;
            const text = this.decoders[fd].decode(at === first.index ? bytes.subarray(first.offset) : bytes,
                {stream: true});
            if (text === '')
                return;
            if (runs.length > 0 && runs[runs.length - 1].fd === fd)
                runs[runs.length - 1].parts.push(text);
            else
                runs.push({fd, parts: [text]});
            length += text.length;
        });
        // Of output larger than the page shows at once, only its end.
        const cut = first.index > 0 || first.offset > 0 || length > shown_limit;
        let skip = cut ? Math.max(0, length - shown_limit / 2) : 0;
        if (cut) {
            session.replaceChildren();
            this.open_line = null;
            this.shown_text = 0;
            this.note_cut();
        }
        for (const {fd, parts} of runs) {
            let text = parts.join('');
            if (skip >= text.length) {
                skip -= text.length;
                continue;
            }
            text = text.slice(skip);
            skip = 0;
            if (fd === 2) {
                const span = document.createElement('span');
                span.className = 'stderr';
                span.textContent = text;
                session.append(span);
                this.open_line = null;
            } else {
                this.add_output(text);
            }
            this.shown_text += text.length;
        }
        this.drop_start();
        if (follow)
            session.scrollTop = session.scrollHeight;
    }

    // Adds text of standard output, a line at a time: a line that ends the
    // program's answer to a word of no command shows the word isolated; a
    // line not ended yet shows as it stands, and is looked at again once the
    // rest of it comes. The lines between such words go to the page in one
    // piece, as a long listing does.
    add_output(text) {
        let plain = '';
        let from = 0;
        for (let end = text.indexOf('\n'); end >= 0; from = end + 1, end = text.indexOf('\n', from)) {
            let line = text.slice(from, end);
            if (this.open_line !== null) {
                const {node, at} = this.open_line;
                line = node.data.slice(at) + line;
                node.deleteData(at, node.length - at);
                this.open_line = null;
            }
            if (line.endsWith(unknown_word_suffix)) {
                if (plain.length > 0)
                    this.add_text(plain);
                const word = document.createElement('bdi');
                word.textContent = piece_text(line.slice(0, -unknown_word_suffix.length));
                this.session.append(word);
                plain = `${unknown_word_suffix}\n`;
            } else {
                plain += `${line}\n`;
            }
        }
        const rest = text.slice(from);
        if (plain.length + rest.length === 0)
            return;
        const start = this.add_text(plain + rest);
        if (rest.length > 0)
            this.open_line ??= {node: start.node, at: start.at + plain.length};
    }

    // Adds text as text, to the last text node where there is one; where
    // it starts: {node, at}.
    add_text(text) {
        const last = this.session.lastChild;
        if (last !== null && last.nodeType === Node.TEXT_NODE) {
            const at = last.length;
            last.appendData(text);
            return {node: last, at};
        }
        const node = document.createTextNode(text);
        this.session.append(node);
        return {node, at: 0};
    }

    // Where in output the text the page can show starts: {index, offset}
    // of the first byte to decode. Of output far longer than the page
    // shows, only the end is decoded, from the start of a character; a
    // character takes one byte at least, four at most.
    first_shown(output) {
        let bytes = 0;
        for (let index = output.length - 1; index >= 0; index--) {
            const part = output[index].bytes;
            bytes += part.length;
            if (bytes > 4 * shown_limit) {
                let offset = bytes - 4 * shown_limit;
                while (offset < part.length && (part[offset] & 0xc0) === 0x80)
                    offset++;
                for (const fd of [1, 2])
                    this.decoders[fd] = new TextDecoder();
                return {index, offset};
            }
        }
        return {index: 0, offset: 0};
    }

    // Drops text from the start while more than shown_limit is shown.
    drop_start() {
        const session = this.session;
        while (this.shown_text > shown_limit && session.firstChild) {
            const first = session.firstChild;
            const drop = Math.min(first.textContent.length, this.shown_text - shown_limit / 2);
            const open = this.open_line;
            if (drop >= first.textContent.length) {
                first.remove();
                if (open?.node === first)
                    this.open_line = null;
            } else if (first.nodeType === Node.TEXT_NODE) {
                first.deleteData(0, drop);
                if (open?.node === first)
                    open.at = Math.max(0, open.at - drop);
            } else {
                first.textContent = first.textContent.slice(drop);
            }
            this.shown_text -= drop;
            this.note_cut();
        }
    }
}
