// A line's note on the page: shown with each of its steps, and written or
// changed in the note editor below them. A note is outside text, a
// teacher's, shown as text in an element of its own, isolated from the
// page's sentences (outside_text.js).

export class NoteView {
    /// elements: {note (the note's paragraph), text (its text's element),
    /// editor (the details element), form, textarea}; notes: a lessons.js
    /// Notes; on_change(): a note was kept.
    constructor(elements, notes, on_change) {
        this.elements = elements;
        this.notes = notes;
        this.line = -1;
        elements.form.addEventListener('submit', (event) => {
            event.preventDefault();
            if (this.line < 0)
                return;
            notes.set(this.line, elements.textarea.value);
            elements.editor.open = false;
            this.show(this.line);
            on_change();
        });
    }

    /// Shows line's note (-1: before the first line, which has none).
    show(line) {
        const {note, text, editor, textarea} = this.elements;
        const said = line < 0 ? '' : this.notes.get(line);
        note.hidden = said === '';
        text.textContent = said;
        editor.hidden = line < 0;
        if (line !== this.line || !editor.open)
            textarea.value = said;
        this.line = line;
    }
}
