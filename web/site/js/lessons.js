// A lesson: a session's commands with a teacher's notes on some of its
// lines. A note is the page's alone: it is shown with its line's steps, kept
// in the page's address and in the lesson file, and never sent to the
// program, whose input stays the lines' bytes. Knows nothing of the page.
//
// A lesson file is text, its first line "avltree lesson"; then a line "> "
// and a command line's bytes, as they are, for each of the session's lines,
// and after a command line, its note: "= " and the note's text, a line of
// the file for each of the note's lines. Empty lines and lines that start
// with # are comments. Any other file is a script: its lines are commands.
import {concat_bytes, join_lines, split_lines, utf8} from './bytes.js';

const header = 'avltree lesson';

/// The notes of a session's lines, by the line's index.
export class Notes {
    constructor(entries = []) {
        this.notes = new Map();
        for (const [index, text] of entries)
            this.set(index, text);
    }

    get size() {
        return this.notes.size;
    }

    /// Line index's note, or ''.
    get(index) {
        return this.notes.get(index) ?? '';
    }

    /// Gives line index the note text; an empty text takes its note away.
    set(index, text) {
        const note = text.replace(/\r\n?/g, '\n').trim();
        if (note === '')
            this.notes.delete(index);
        else
            this.notes.set(index, note);
    }

    /// [index, text] for each note, by index.
    entries() {
        return [...this.notes].sort(([a], [b]) => a - b);
    }

    clear() {
        this.notes.clear();
    }
}

/// The lesson file of lines (each a line's bytes, without its newline) and
/// their notes, as bytes.
export function lesson_file(lines, notes) {
    const parts = [utf8(`${header}\n`)];
    lines.forEach((line, index) => {
        parts.push(utf8('> '), line, utf8('\n'));
        const note = notes.get(index);
        if (note !== '')
            parts.push(utf8(note.split('\n').map((text) => `= ${text}\n`).join('')));
    });
    return concat_bytes(parts);
}

const decoder = new TextDecoder();
// The mark a lesson file's line starts with, '>' or '=' and a space, or ''.
const mark_of = (line) => (line.length >= 2 && line[1] === 0x20 ? String.fromCharCode(line[0]) : '');

/// The lesson bytes hold, {commands (a script's bytes, a line each), notes
/// ([index, text], index counting from the lesson's first command)}; null
/// when bytes are not a lesson file.
export function read_lesson(bytes) {
    const lines = split_lines(bytes);
    if (lines.length === 0 || decoder.decode(lines[0]).replace(/\r$/, '') !== header)
        return null;
    const commands = [];
    const notes = new Map();
    for (const line of lines.slice(1)) {
        const mark = mark_of(line);
        if (mark === '>') {
            commands.push(line.subarray(2));
        } else if (mark === '=' && commands.length > 0) {
            const index = commands.length - 1;
            const text = decoder.decode(line.subarray(2)).replace(/\r$/, '');
            notes.set(index, notes.has(index) ? `${notes.get(index)}\n${text}` : text);
        }
    }
    return {commands: join_lines(commands), notes: [...notes]};
}
