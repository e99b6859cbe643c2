// The session as a list: each line sent, numbered, with its outcome in a
// few words ("added 30, left rotation at 10"), the line shown highlighted;
// a click on one goes to its steps. Only the rows in view are elements, so a
// session of a million lines costs no more than one of twenty.
//
// A line's outcome is known once its steps have been made: at once for a
// line typed, when it is first shown for a line of a script. A line is
// outside text: it shows isolated, in an element of its own, as do the words
// of it an outcome quotes (outside_text.js).
import {printable_start} from './bytes.js';
import {scroll_to_show} from './narration.js';
import {piece_text, show_sentence} from './outside_text.js';

// The rows made beyond those in view; each row's height in pixels is the
// style sheet's --row-height (taller for touch), 28 unless it says.
const spare_rows = 8;
const usual_row_height = 28;
// Of a line, at most this many characters show in its row.
const row_line_limit = 60;

export class SessionList {
    /// box: the scrolling element; line_of(index): the line's bytes, without
    /// its newline; on_choose(index): a row was clicked.
    constructor(box, line_of, on_choose) {
        this.box = box;
        this.line_of = line_of;
        this.spacer = document.createElement('div');
        this.spacer.className = 'spacer';
        this.box.append(this.spacer);
        this.rows = new Map();  // index to its row
        this.row_height = usual_row_height;
        this.outcomes = new Map();
        this.frame = 0;
        this.reset();
        box.addEventListener('scroll', () => this.render_soon());
        box.addEventListener('click', (event) => {
            const row = event.target.closest('[data-line]');
            if (row)
                on_choose(Number(row.dataset.line));
        });
        new ResizeObserver(() => this.render_soon()).observe(box);
    }

    reset() {
        this.length = 0;
        this.first_unrun = Infinity;
        this.current = -2;
        this.outcomes.clear();
        for (const row of this.rows.values())
            row.remove();
        this.rows.clear();
        this.render_soon();
    }

    /// The session has length lines; those from first_unrun on did not run.
    set_length(length, first_unrun = Infinity) {
        this.length = length;
        this.first_unrun = first_unrun;
        for (const [index, row] of this.rows) {
            row.remove();
            this.rows.delete(index);
        }
        this.render_soon();
    }

    /// Line index's outcome.
    set_outcome(index, text) {
        if (this.outcomes.get(index) === text)
            return;
        this.outcomes.set(index, text);
        const row = this.rows.get(index);
        if (row && index < this.first_unrun)
            show_sentence(row.querySelector('.outcome'), text);
    }

    /// Highlights line index (-1: none), scrolled into view.
    show_current(index) {
        if (index === this.current)
            return;
        this.rows.get(this.current)?.removeAttribute('aria-current');
        this.current = index;
        this.render();
        const row = this.rows.get(index);
        if (row) {
            row.setAttribute('aria-current', 'true');
        } else if (index >= 0) {
            this.box.scrollTop = Math.max(0, index * this.row_height - this.box.clientHeight / 2);
            this.render();
        }
        const shown = this.rows.get(index);
        if (shown)
            scroll_to_show(this.box, shown);
    }

    /// The lines in view whose outcome is not known.
    unknown_in_view() {
        const [first, end] = this.in_view();
        const unknown = [];
        for (let index = first; index < Math.min(end, this.first_unrun); index++)
            if (!this.outcomes.has(index))
                unknown.push(index);
        return unknown;
    }

    in_view() {
        const first = Math.max(0, Math.floor(this.box.scrollTop / this.row_height) - spare_rows);
        const end = Math.min(this.length, Math.ceil((this.box.scrollTop + this.box.clientHeight) / this.row_height) +
            spare_rows);
        return [first, end];
    }

    render_soon() {
        this.frame ||= requestAnimationFrame(() => {
            this.frame = 0;
            this.render();
        });
    }

    render() {
        const height = parseFloat(getComputedStyle(this.box).getPropertyValue('--row-height')) || usual_row_height;
        if (height !== this.row_height) {
            this.row_height = height;
            for (const row of this.rows.values())
                row.remove();
            this.rows.clear();
        }
        this.spacer.style.height = `${this.length * this.row_height}px`;
        // Every number as wide as the longest, so that the lines line up.
        this.box.style.setProperty('--number-digits', String(this.length).length);
        const [first, end] = this.in_view();
        for (const [index, row] of this.rows) {
            if (index < first || index >= end) {
                row.remove();
                this.rows.delete(index);
            }
        }
        for (let index = first; index < end; index++)
            if (!this.rows.has(index))
                this.rows.set(index, this.make_row(index));
    }

    make_row(index) {
        const row = document.createElement('button');
        row.type = 'button';
        row.className = 'row';
        row.dataset.line = String(index);
        row.style.top = `${index * this.row_height}px`;
        const number = document.createElement('span');
        number.className = 'number';
        number.textContent = String(index + 1);
        const line = document.createElement('span');
        line.className = 'line';
        line.textContent = piece_text(printable_start(this.line_of(index), row_line_limit).text);
        const outcome = document.createElement('span');
        outcome.className = 'outcome';
        show_sentence(outcome, index >= this.first_unrun ? 'not run' : this.outcomes.get(index) ?? '');
        row.append(number, line, outcome);
        if (index === this.current)
            row.setAttribute('aria-current', 'true');
        this.box.append(row);
        return row;
    }
}
