// Practice: the questions a learner answers before the steps of a line
// (steps.js), each checked against the program's own step, and the score of
// a session. Knows nothing of the page.
//
// A question is asked before the step it is about, on the picture of the
// step before it (or, before a command's first step, of the tree the command
// starts from, unmarked), and it is answered with a node of that picture,
// with none, with a case, or with a rotation's node and its direction:
//
//   an insert   place        where the new value goes: its parent (asked
//                            when the tree is not empty)
//               unbalanced   which node, if any, is out of balance once the
//                            leaf is linked (asked when the tree held two
//                            nodes or more, the fewest that can be)
//               case         which case it is, once a node is
//   a delete    found        which node holds the value, if any does
//               predecessor  which node's value takes the place of a node
//                            with two children
//               unbalanced   which node is out of balance first on the way
//                            back up, if any, and after each rotation, which
//                            next
//   both        rotation     which rotation comes next, and at which node
//                            (a double rotation's two halves are asked
//                            apart)
//
// Each question is {kind, step (the index of the step it is about), shows
// (the step to answer on), wants ('node', 'node or none', 'case' or
// 'rotation'), text (the question), answer ({node (-1 for none), case,
// direction}, as it wants), why (what the steps say of it)}.
import {node_name} from './naming.js';

/// The cases, as the steps name them, in the order the page offers them.
export const case_names = ['left-left', 'left-right', 'right-right', 'right-left'];

/// What each kind of question asks about, for a summary.
export const question_topics = {
    place: 'where the new value goes',
    unbalanced: 'which node is out of balance',
    case: 'which case it is',
    rotation: 'which rotation, at which node',
    found: 'which node holds the value',
    predecessor: 'which value takes the place',
};

const capital = (text) => text[0].toUpperCase() + text.slice(1);

/// The questions of a line's steps, by the index of the step each is about.
export function questions_of(steps) {
    const questions = new Map();
    const add = (step, question) => questions.set(step, {step, shows: shown_before(steps, step), ...question});
    steps.forEach((step, at) => {
        const next = steps[at + 1];
        if (step.kind === 'search' && step.command === 'insert' && step.tree.size > 0) {
            add(at, place_question(steps, at));
        } else if ((step.kind === 'search' || step.kind === 'absent') && step.tree.size > 0) {
            add(at, found_question(step));
        } else if (step.kind === 'heights' && step.start.size >= 2) {
            add(at, insert_balance_question(steps, at));
        } else if (step.kind === 'unbalanced' && step.command === 'insert') {
            add(at, case_question(step));
        } else if (step.kind === 'predecessor') {
            add(at, predecessor_question(steps, at));
        }
        if (step.kind === 'rotation')
            add(at, rotation_question(steps, at));
        // A delete looks for a node out of balance once a node is unlinked,
        // and again after each rotation, all the way up.
        const rebalanced = step.kind === 'unlinked' || step.kind === 'rotation' && step.half !== 1;
        if (step.command === 'delete' && rebalanced && next !== undefined && step.tree.size >= 2)
            add(at + 1, delete_balance_question(steps, at + 1, step.kind === 'rotation'));
    });
    return questions;
}

// The step a question before step at is answered on: the step before, or
// for a command's first step, that step's tree alone, unmarked.
function shown_before(steps, at) {
    const step = steps[at];
    if (at > 0 && step.kind !== 'search' && step.kind !== 'absent')
        return steps[at - 1];
    return {kind: 'question', label: step.label, text: '', tree: step.tree, marks: new Map(), piece: step.piece};
}

function place_question(steps, at) {
    const leaf = steps[at + 1];
    return {kind: 'place', wants: 'node', answer: {node: leaf.parent},
        text: `Where does ${leaf.value} go? Choose the node it is linked below, as a new leaf.`,
        why: steps[at].text};
}

function found_question(step) {
    const {value} = step;
    return {kind: 'found', wants: 'node or none', answer: {node: step.kind === 'search' ? step.node : -1},
        text: `Delete ${value}: which node does the search find? Choose it, or None if no node holds ${value}.`,
        why: step.text};
}

function insert_balance_question(steps, at) {
    const unbalanced = steps[at + 1]?.kind === 'unbalanced' ? steps[at + 1] : null;
    const leaf = steps[at - 1];
    return {kind: 'unbalanced', wants: 'node or none', answer: {node: unbalanced?.node ?? -1},
        text: `${leaf.value} is linked. On the way back up, is a node out of balance? Choose the first one, or ` +
            'None if every node stays in balance.',
        why: steps[at].text};
}

function case_question(step) {
    return {kind: 'case', wants: 'case', answer: {case: step.case},
        text: `${capital(node_name(step.tree, step.node))} is out of balance. Which case is it?`, why: step.text};
}

function predecessor_question(steps, at) {
    const step = steps[at];
    const name = node_name(steps[at - 1].tree, step.node);
    return {kind: 'predecessor', wants: 'node', answer: {node: step.predecessor},
        text: `${capital(name)} has two children, so its node stays. Whose value takes its place? Choose that node.`,
        why: step.text};
}

function delete_balance_question(steps, at, again) {
    const step = steps[at];
    const unbalanced = step.kind === 'unbalanced';
    return {kind: 'unbalanced', wants: 'node or none', answer: {node: unbalanced ? step.node : -1},
        text: again ? 'Going on up to the root, is another node out of balance? Choose it, or None if the rest ' +
            'stay in balance.' : 'On the way back up, is a node out of balance? Choose the first one, or None if ' +
            'every node stays in balance.',
        why: unbalanced ? step.text : again ? 'Above it, up to the root, every node stays in balance (b-1, b0 or ' +
            'b+1): no more rotations are needed.' : 'On the way back up to the root, every node stays in balance ' +
            '(b-1, b0 or b+1): no rotation is needed.'};
}

function rotation_question(steps, at) {
    const step = steps[at];
    const which = step.half === 2 ? 'The second half of a double rotation: which' : 'Which';
    return {kind: 'rotation', wants: 'rotation', answer: {node: step.node, direction: step.direction},
        text: `${which} rotation comes next, and at which node? Choose the node, and Left or Right.`,
        why: step.text};
}

/// Checks answer ({node, case, direction}, as question wants) against the
/// question's: {right, said, why}, said being what to tell the learner, and
/// after a wrong answer, why, in the steps' own words ('' after a right
/// one).
export function check(question, answer) {
    const tree = question.shows.tree;
    const name = (id) => (id < 0 ? 'none' : node_name(tree, id) ?? 'a node no longer in the tree');
    const expected = question.answer;
    let right;
    let chose;
    if (question.wants === 'case') {
        right = answer.case === expected.case;
        chose = `the ${answer.case} case`;
    } else if (question.wants === 'rotation') {
        right = answer.node === expected.node && answer.direction === expected.direction;
        chose = `a ${answer.direction} rotation at ${name(answer.node)}`;
    } else {
        right = answer.node === expected.node;
        chose = name(answer.node);
    }
    if (right)
        return {right, said: `Right: ${right_text(question, name)}.`, why: ''};
    return {right, said: `Not quite: you chose ${chose}.`, why: question.why};
}

function right_text(question, name) {
    const {answer} = question;
    switch (question.kind) {
    case 'place':
        return `the new leaf goes below ${name(answer.node)}`;
    case 'found':
        return answer.node < 0 ? 'no node holds the value' : `the search finds ${name(answer.node)}`;
    case 'predecessor':
        return `${name(answer.node)}, the largest value in the left subtree, moves up`;
    case 'unbalanced':
        return answer.node < 0 ? 'every node stays in balance' : `${name(answer.node)} is out of balance`;
    case 'case':
        return `the ${answer.case} case`;
    default:
        return `a ${answer.direction} rotation at ${name(answer.node)}`;
    }
}

/// The score of a session: each answer, right or not, by its question's
/// kind.
export class Score {
    constructor() {
        this.kinds = new Map();  // kind to {asked, right}
        this.asked = 0;
        this.right = 0;
    }

    add(kind, right) {
        const counts = this.kinds.get(kind) ?? {asked: 0, right: 0};
        counts.asked++;
        counts.right += right ? 1 : 0;
        this.kinds.set(kind, counts);
        this.asked++;
        this.right += right ? 1 : 0;
    }

    /// "3 of 4 right".
    text() {
        return `${this.right} of ${this.asked} right`;
    }

    /// The session's summary in sentences.
    summary() {
        if (this.asked === 0)
            return 'No questions answered yet.';
        const parts = Object.keys(question_topics).filter((kind) => this.kinds.has(kind)).map((kind) => {
            const {asked, right} = this.kinds.get(kind);
            return `${question_topics[kind]}, ${right} of ${asked}`;
        });
        return `You answered ${this.right} of ${this.asked} questions right: ${parts.join('; ')}.`;
    }
}
