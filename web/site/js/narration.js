// The narration of the step shown: the line's label ("Line 3 of 10: insert
// 30"), the step's number and text (announced by screen readers, in an
// aria-live region), the marks on the picture with the values they are on,
// and the line's steps as a numbered list, the step shown highlighted; a
// click on one goes there. Before a step, a question about it may stand in
// its place (practice mode), and the steps not yet answered are listed
// without their labels, which would tell. The line's text, and any word of
// it a step quotes, is outside text, isolated in the page's sentences
// (outside_text.js).
import {printable_start} from './bytes.js';
import {node_name} from './naming.js';
import {outside, show_sentence} from './outside_text.js';
import {mark_meanings, mark_order} from './palette.js';

// Of a line, at most this many characters show in its label; the Commands
// download has it all.
const label_line_limit = 120;
// Of a line's steps, at most this many are listed at once, around the one
// shown (a line of many pieces has a few steps for each).
const listed_steps = 200;

const count_text = (n) => n.toLocaleString('en');

/// The label of line index of count lines, line being its bytes (without
/// its newline); not_run when the program never ran it.
export function line_label(count, index, line, not_run) {
    if (count === 0)
        return 'No commands yet';
    if (index < 0)
        return `Before the first of ${count_text(count)} lines`;
    const {text, cut} = printable_start(line, label_line_limit);
    const whole = cut ? ` (${count_text(line.length)} bytes; the Commands download has the whole line)` : '';
    return `Line ${index + 1} of ${count}${not_run ? ' (not run)' : ''}: ${outside(text)}${whole}`;
}

export class Narration {
    /// elements: {label, heading, text, marks, list}; on_choose(step): a
    /// step of the list was clicked.
    constructor(elements, on_choose) {
        this.elements = elements;
        this.on_choose = on_choose;
        this.listed = null;  // the line steps listed, and from which step
        this.label = '';  // the label shown, as line_label made it
        elements.list.addEventListener('click', (event) => {
            const item = event.target.closest('[data-step]');
            if (item)
                this.on_choose(Number(item.dataset.step));
        });
    }

    /// Shows step index of line_steps, under label (line_label's); or with
    /// question, that question before it, on the step it shows. The labels
    /// of the steps from veiled on are not listed.
    show(label, line_steps, index, {question = null, veiled = Infinity} = {}) {
        const {steps} = line_steps;
        const step = steps[index];
        const e = this.elements;
        this.label = label;
        show_sentence(e.label, label);
        if (steps.length > 1)
            show_sentence(e.heading, `Step ${index + 1} of ${count_text(steps.length)}: ` +
                (question !== null ? 'first, a question' : step.label));
        else
            show_sentence(e.heading, question !== null ? 'First, a question' : step.label);
        show_sentence(e.text, question?.text ?? step.text);
        this.show_marks(question?.shows ?? step);
        this.list(line_steps, index, veiled);
    }

    // The marks of the step, each with the nodes it is on.
    show_marks(step) {
        const on = new Map();
        for (const [id, names] of step.marks)
            for (const name of names)
                on.set(name, [...(on.get(name) ?? []), id]);
        const items = mark_order.filter((name) => on.has(name)).reverse().map((name) => {
            const item = document.createElement('li');
            item.className = `key ${name}`;
            item.textContent = `${on.get(name).map((id) => key_name(step, id)).join(', ')}: ${mark_meanings[name]}`;
            return item;
        });
        this.elements.marks.replaceChildren(...items);
    }

    list(line_steps, index, veiled) {
        const {steps} = line_steps;
        const first = Math.max(0, Math.min(index - listed_steps / 2, steps.length - listed_steps));
        const end = Math.min(steps.length, first + listed_steps);
        const list = this.elements.list;
        if (this.listed?.steps !== line_steps || this.listed.first !== first || this.listed.veiled !== veiled) {
            const items = [];
            for (let k = first; k < end; k++) {
                const item = document.createElement('li');
                const button = document.createElement('button');
                button.type = 'button';
                button.dataset.step = String(k);
                show_sentence(button, k >= veiled ? 'not yet shown' : steps[k].label);
                item.append(button);
                items.push(item);
            }
            list.start = first + 1;
            list.replaceChildren(...items);
            this.listed = {steps: line_steps, first, veiled};
        }
        for (const button of list.querySelectorAll('[aria-current]'))
            button.removeAttribute('aria-current');
        const current = list.children[index - first]?.firstChild;
        if (current) {
            current.setAttribute('aria-current', 'step');
            scroll_to_show(list, current.parentElement);
        }
    }
}

// A marked node's name in the key: by the value it held when its command
// began (the step's start), and where it holds another now, that one too;
// among equal values, as the step's picture numbers them, or a node the step
// unlinked, as its command's start did.
function key_name({start, tree}, id) {
    const now = node_name(tree, id);
    if (start === undefined || id >= start.slots || start.value[id] === tree.value[id])
        return now ?? node_name(start, id);
    return `${node_name(start, id)} (now ${now ?? tree.value[id]})`;
}

/// Scrolls box (positioned, and scrolling) so that item, inside it, shows;
/// the page itself does not scroll.
export function scroll_to_show(box, item) {
    const top = item.offsetTop;
    const bottom = top + item.offsetHeight;
    if (top < box.scrollTop)
        box.scrollTop = top;
    else if (bottom > box.scrollTop + box.clientHeight)
        box.scrollTop = bottom - box.clientHeight;
}
