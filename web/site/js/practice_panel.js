// Practice mode on the page: with the Practise switch on, the player asks
// each line's questions (practice.js) before the steps they are about, and
// the reader answers on the picture (a tap or a click on a node) or with the
// keys, and with the panel's buttons: None, the four cases, Left and Right.
// A right answer is told so; after a wrong one, the step shows, whose text
// says why (where no step's text does, the panel says it). The score is kept
// for the session, and its summary shown at the session's end: once the
// program's input has ended, or a script's or a link's lines run, at its
// last step. Everything said is in live regions, for screen readers.
//
// Keys, while a question waits (and the focus is not in a text box):
// ↑ goes to the parent of the node the cursor is on, ← and → to its left and
// right child; Enter or Space chooses that node; N chooses none; 1 to 4 the
// cases; L and R the rotation's direction; Escape shows the step unanswered.
import {node_name} from './naming.js';
import {case_names, check, questions_of, Score} from './practice.js';
import {parents_of} from './tree.js';

const element = (id) => document.getElementById(id);
const capital = (text) => text[0].toUpperCase() + text.slice(1);

// Controls that keep keys for themselves, and text boxes, which keep all.
const types = (target) => target instanceof HTMLInputElement && target.type === 'text' ||
    target instanceof HTMLTextAreaElement || target.isContentEditable;
const presses = (target) => target instanceof HTMLButtonElement || target instanceof HTMLSelectElement ||
    target instanceof HTMLAnchorElement || target instanceof HTMLInputElement || target.tagName === 'SUMMARY';

export class PracticePanel {
    /// player: the Player (player.js), whose questions this answers;
    /// picture: its TreeView; on_switch(on): told when the switch changes;
    /// over(): whether the session's last step is its end (see above).
    constructor({player, picture, on_switch = () => {}, over = () => true}) {
        this.player = player;
        this.picture = picture;
        this.on_switch = on_switch;
        this.over = over;
        this.on = false;
        this.questions = new WeakMap();  // line steps to their questions
        this.reset();
        element('practise').addEventListener('change', (event) => this.switch(event.target.checked));
        element('practice-choices').addEventListener('click', (event) => {
            const button = event.target.closest('button');
            if (button)
                this.press(button.dataset);
        });
        picture.on_tap = (id) => {
            if (this.waiting !== null && id >= 0 && this.waiting.wants !== 'case')
                this.choose({node: id});
        };
    }

    /// A new session: no answers, no score.
    reset() {
        this.answered = new Set();  // 'line step' of the questions answered
        this.score = new Score();
        this.waiting = null;  // the question asked, while it waits
        this.where = '';  // its line and step, as answered has them
        this.chosen = {};  // a rotation's node or direction, chosen so far
        this.cursor = -1;
        this.summary_shown = false;
        this.return_focus = null;
        this.show_score();
        element('practice-feedback').textContent = '';
        element('practice-summary').hidden = true;
        this.show_question(null);
    }

    /// Turns practice mode on or off, as the switch shows.
    switch(on) {
        this.on = on;
        element('practise').checked = on;
        element('practice').hidden = !on;
        document.body.classList.toggle('practising', on);
        if (!on && this.waiting !== null)
            this.player.reveal();
        this.on_switch(on);
    }

    /// The question to ask before step index of line_steps, line's, or null:
    /// none when practice is off, or once it has been answered.
    question_for(line, line_steps, index) {
        if (!this.on)
            return null;
        const question = this.questions_of(line_steps).get(index);
        return question === undefined || this.answered.has(`${line} ${index}`) ? null : question;
    }

    /// The first step of line_steps, from index on, whose question waits
    /// for its answer (Infinity for none): the steps a list may not name.
    veiled_from(line, line_steps, index) {
        if (!this.on)
            return Infinity;
        for (const at of this.questions_of(line_steps).keys())
            if (at >= index && !this.answered.has(`${line} ${at}`))
                return at;
        return Infinity;
    }

    questions_of(line_steps) {
        let questions = this.questions.get(line_steps);
        if (questions === undefined) {
            questions = questions_of(line_steps.steps);
            this.questions.set(line_steps, questions);
        }
        return questions;
    }

    /// The player asks question, before step index of line's steps.
    asked(line, index, question) {
        const fresh = this.waiting !== question;
        this.waiting = question;
        this.where = `${line} ${index}`;
        if (!fresh)
            return;
        this.chosen = {};
        this.show_question(question);
        element('practice-feedback').textContent = '';
        element('practice-summary').hidden = true;
        const focused = document.activeElement;
        if (focused === document.body || focused === element('command')) {
            this.return_focus ??= focused === element('command') ? focused : null;
            element('picture').focus({preventScroll: true});
        }
        this.move_cursor(question.wants === 'case' ? -1 : question.shows.tree.root);
    }

    /// The player shows a step: any question shown is gone, answered or
    /// not. At the session's last step, the summary.
    shown(line, line_steps, index) {
        if (this.waiting !== null) {
            this.waiting = null;
            this.show_question(null);
            this.move_cursor(-1);
        }
        if (!this.on)
            return;
        const line_done = this.veiled_from(line, line_steps, index) === Infinity &&
            index === line_steps.steps.length - 1;
        if (line_done && this.return_focus !== null && document.activeElement === element('picture')) {
            this.return_focus.focus();
            this.return_focus = null;
        }
        if (this.player.at_end() && this.score.asked > 0 && !this.summary_shown && this.over())
            this.show_summary();
    }

    /// The session's summary, once it has answers.
    show_summary() {
        if (this.score.asked === 0)
            return;
        this.summary_shown = true;
        const summary = element('practice-summary');
        summary.textContent = `The end of the session. ${this.score.summary()}`;
        summary.hidden = false;
    }

    // A button of the panel, by its data: answer, case or direction.
    press({answer, case: name, direction}) {
        if (answer === 'none')
            this.choose({node: -1});
        else if (answer === 'show')
            this.player.reveal();
        else if (name !== undefined)
            this.choose({case: name});
        else if (direction !== undefined)
            this.choose({direction});
    }

    // Takes part of an answer; a whole one is checked, told, and its step
    // shown.
    choose(part) {
        const question = this.waiting;
        if (question === null)
            return;
        const wants = question.wants;
        if (wants === 'case' && part.case === undefined || wants !== 'case' && part.case !== undefined ||
            wants === 'node' && part.node === -1 || wants !== 'rotation' && part.direction !== undefined)
            return;
        if (wants === 'rotation') {
            if (part.node === -1)
                return;
            Object.assign(this.chosen, part);
            if (this.chosen.node === undefined || this.chosen.direction === undefined) {
                this.show_chosen();
                return;
            }
            part = this.chosen;
        }
        const {right, said, why} = check(question, part);
        this.answered.add(this.where);
        this.score.add(question.kind, right);
        this.summary_shown = false;
        // The step's own text, which shows next, says why; where it does
        // not, the feedback does.
        const step_says = why === this.player.shown.steps.steps[question.step].text;
        const feedback = element('practice-feedback');
        feedback.textContent = why === '' || step_says ? said : `${said} ${why}`;
        feedback.className = right ? 'right' : 'wrong';
        this.show_score();
        this.player.reveal();
    }

    /// Takes a key while a question waits; whether it did.
    on_key(event) {
        const question = this.waiting;
        if (question === null || event.altKey || event.ctrlKey || event.metaKey || types(event.target))
            return false;
        const key = event.key.length === 1 ? event.key.toLowerCase() : event.key;
        if ((key === 'Enter' || key === ' ') && presses(event.target))
            return false;
        const tree = question.shows.tree;
        const moves = {ArrowUp: () => this.parents[this.cursor], ArrowLeft: () => tree.left[this.cursor],
            ArrowRight: () => tree.right[this.cursor]};
        if (moves[key] && question.wants !== 'case') {
            const next = this.cursor < 0 ? tree.root : moves[key]();
            if (next >= 0)
                this.move_cursor(next);
            else
                this.say_cursor(`${capital(this.cursor_name())} has no ${key === 'ArrowUp' ? 'parent' :
                    key === 'ArrowLeft' ? 'left child' : 'right child'}.`);
            return true;
        }
        const cases = {1: 0, 2: 1, 3: 2, 4: 3};
        if ((key === 'Enter' || key === ' ') && this.cursor >= 0)
            this.choose({node: this.cursor});
        else if (key === 'n')
            this.choose({node: -1});
        else if (key in cases)
            this.choose({case: case_names[cases[key]]});
        else if (key === 'l' || key === 'r')
            this.choose({direction: key === 'l' ? 'left' : 'right'});
        else if (key === 'Escape')
            this.player.reveal();
        else
            return false;
        return true;
    }

    // The question's text, its choices and its hint in the panel; none for
    // null.
    show_question(question) {
        const box = element('practice-answer');
        box.hidden = question === null;
        if (question === null)
            return;
        const wants = question.wants;
        for (const button of element('practice-choices').querySelectorAll('button')) {
            const {answer, case: name, direction} = button.dataset;
            button.hidden = answer === 'none' ? wants !== 'node or none' : name !== undefined ? wants !== 'case' :
                direction !== undefined ? wants !== 'rotation' : false;
        }
        element('practice-keys').textContent = wants === 'case' ? 'Keys: 1 to 4 choose a case; Escape shows the step.' :
            'Choose a node on the picture, or with the keys: ↑ goes to the parent, ← and → to the children, Enter ' +
            `chooses.${wants === 'node or none' ? ' N: none.' : ''}${wants === 'rotation' ? ' L or R: the ' +
            'direction.' : ''} Escape shows the step.`;
        this.parents = wants === 'case' ? null : parents_of(question.shows.tree);
    }

    move_cursor(id) {
        this.cursor = id;
        this.show_chosen();
        if (id < 0) {
            this.say_cursor('');
            return;
        }
        const tree = this.waiting.shows.tree;
        const up = this.parents[id];
        const where = up < 0 ? 'the root' : `the ${tree.left[up] === id ? 'left' : 'right'} child of ` +
            node_name(tree, up);
        this.say_cursor(`On ${this.cursor_name()}, ${where}.`);
        const scene = this.picture.scene;
        if (scene !== null)
            this.picture.bring_into_view(scene, [id], {even_own: true});
    }

    cursor_name() {
        return node_name(this.waiting.shows.tree, this.cursor);
    }

    say_cursor(text) {
        element('practice-cursor').textContent = text;
    }

    // The cursor and a rotation's node chosen, on the picture; the choice so
    // far, in words.
    show_chosen() {
        const highlights = new Map();
        if (this.cursor >= 0)
            highlights.set(this.cursor, 'cursor');
        const {node, direction} = this.chosen;
        if (node !== undefined)
            highlights.set(node, highlights.has(node) ? 'cursor chosen' : 'chosen');
        this.picture.highlight(highlights);
        if (this.waiting?.wants === 'rotation' && (node !== undefined || direction !== undefined)) {
            const tree = this.waiting.shows.tree;
            element('practice-feedback').textContent = `So far: ${direction === undefined ? 'a rotation' :
                `a ${direction} rotation`} at ${node === undefined ? '…' : node_name(tree, node)}.`;
            element('practice-feedback').className = '';
        }
    }

    show_score() {
        element('practice-score').textContent = this.score.asked === 0 ? 'Practice: no questions answered yet.' :
            `Practice: ${this.score.text()}.`;
    }
}
