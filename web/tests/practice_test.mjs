// Practice mode's questions, as the page's model makes them from the
// program's own steps under node: which are asked before which step, what
// each expects, checked against a learner's reasoning on the picture it is
// asked on, and what a right and a wrong answer are told.
//
//   node practice_test.mjs site=SITE_DIR
import {test} from 'node:test';
import assert from 'node:assert/strict';

import {load_site} from './model_support.mjs';
import {make_random} from './scripts.mjs';
import {test_arguments} from './support.mjs';

const args = test_arguments();
const site = await load_site(args.site);
const {Timeline} = await site.module('timeline.js');
const {questions_of, check, case_names, Score} = await site.module('practice.js');
const {node_name} = await site.module('naming.js');
const {parents_of} = await site.module('tree.js');

const bytes = (text) => new TextEncoder().encode(text);
const inserts = (values) => values.map((value) => `insert ${value}`);

// The steps of the last of lines, typed one by one into a new session.
async function steps_of_last(lines) {
    const timeline = await Timeline.start(site.code);
    let result;
    for (const line of lines)
        result = await timeline.run(bytes(line + '\n'));
    timeline.release();
    return result.steps.steps;
}

// A question as "kind before step-kind: answer", the answer's nodes by name
// in the tree the question shows.
function summary(question, steps) {
    const tree = question.shows.tree;
    const {node, direction} = question.answer;
    const answer = question.wants === 'case' ? question.answer.case :
        `${node < 0 ? 'none' : node_name(tree, node)}${direction ? ` ${direction}` : ''}`;
    return `${question.kind} before ${steps[question.step].kind}: ${answer}`;
}

const cases = [
    {name: 'right-right', lines: inserts([10, 20, 30]), questions: [
        'place before search: 20', 'unbalanced before heights: 10', 'case before unbalanced: right-right',
        'rotation before rotation: 10 left']},
    {name: 'left-right, each half asked', lines: inserts([30, 10, 20]), questions: [
        'place before search: 10', 'unbalanced before heights: 30', 'case before unbalanced: left-right',
        'rotation before rotation: 10 left', 'rotation before rotation: 30 right']},
    {name: 'an insert that needs no rotation', lines: inserts([20, 10, 30, 5]), questions: [
        'place before search: 10', 'unbalanced before heights: none']},
    // Into a tree of one node: no node can be out of balance.
    {name: 'an insert below the root', lines: inserts([20, 10]), questions: ['place before search: 20']},
    {name: 'the first insert', lines: inserts([20]), questions: []},
    {name: 'a delete that rotates twice at one node', lines: [...inserts([5, 3, 8, 4]), 'delete 8'], questions: [
        'found before search: 8', 'unbalanced before unbalanced: 5', 'rotation before rotation: 3 left',
        'rotation before rotation: 5 right', 'unbalanced before final: none']},
    {name: 'a delete that rotates twice', lines: [...inserts([5, 3, 8, 2, 4, 7, 10, 1, 6, 9, 11, 12]), 'delete 4'],
        questions: ['found before search: 4', 'unbalanced before unbalanced: 3', 'rotation before rotation: 3 right',
            'unbalanced before unbalanced: 5', 'rotation before rotation: 5 left', 'unbalanced before final: none']},
    {name: 'a node with two children', lines: [...inserts([2, 1, 3]), 'delete 2'], questions: [
        'found before search: 2', 'predecessor before predecessor: 1', 'unbalanced before final: none']},
    {name: 'an absent value', lines: [...inserts([2, 1]), 'delete 7'], questions: ['found before absent: none']},
    {name: 'equal values: the search finds the first on its way', lines: [...inserts([5, 5, 5]), 'delete 5'],
        questions: ['found before search: the second 5', 'predecessor before predecessor: the first 5',
            'unbalanced before final: none']},
    {name: 'a list, and a word that is no command', lines: [...inserts([1, 2]), 'list 5 foo', 'LIST'], questions: []},
];

test('each case\'s questions: which, before which step, and what each expects', async () => {
    for (const c of cases) {
        const steps = await steps_of_last(c.lines);
        const questions = [...questions_of(steps).values()];
        assert.deepEqual(questions.map((question) => summary(question, steps)), c.questions, c.name);
        for (const question of questions) {
            // Asked on the step before it, or before a command's first step,
            // on its tree unmarked.
            const first = question.step === 0 || ['search', 'absent'].includes(steps[question.step].kind);
            assert.equal(question.shows, first ? question.shows : steps[question.step - 1], c.name);
            if (first)
                assert.deepEqual([question.shows.tree, question.shows.marks.size],
                    [steps[question.step].tree, 0], c.name);
        }
    }
});

test('a right answer is told so, a wrong one why, in the steps\' own words', async () => {
    const steps = await steps_of_last(inserts([30, 10, 20]));
    const questions = questions_of(steps);
    const [place, balance, kind, first, second] = [...questions.values()];
    const id_of = (tree, value) => [...tree.value].indexOf(value);
    const tree = place.shows.tree;
    assert.deepEqual(check(place, {node: id_of(tree, 10)}),
        {right: true, said: 'Right: the new leaf goes below 10.', why: ''});
    assert.deepEqual(check(place, {node: id_of(tree, 30)}),
        {right: false, said: 'Not quite: you chose 30.', why: steps[0].text});
    assert.deepEqual(check(balance, {node: -1}), {right: false, said: 'Not quite: you chose none.', why: steps[2].text});
    assert.deepEqual(check(balance, {node: id_of(tree, 30)}),
        {right: true, said: 'Right: 30 is out of balance.', why: ''});
    assert.deepEqual(check(kind, {case: 'left-right'}), {right: true, said: 'Right: the left-right case.', why: ''});
    assert.deepEqual(check(kind, {case: 'left-left'}),
        {right: false, said: 'Not quite: you chose the left-left case.', why: steps[3].text});
    // A double rotation's halves are asked apart, the second said to be so.
    assert.deepEqual([first.text, second.text], ['Which rotation comes next, and at which node? Choose the node, and ' +
        'Left or Right.', 'The second half of a double rotation: which rotation comes next, and at which node? ' +
        'Choose the node, and Left or Right.']);
    // Both the node and the direction must be right.
    assert.equal(check(first, {node: id_of(tree, 10), direction: 'left'}).said,
        'Right: a left rotation at 10.');
    for (const answer of [{node: id_of(tree, 10), direction: 'right'}, {node: id_of(tree, 30), direction: 'left'}])
        assert.equal(check(first, answer).right, false, JSON.stringify(answer));
    assert.deepEqual(check(second, {node: id_of(second.shows.tree, 20), direction: 'right'}),
        {right: false, said: 'Not quite: you chose a right rotation at 20.', why: steps[5].text});
    assert.deepEqual(case_names, ['left-left', 'left-right', 'right-right', 'right-left']);
});

test('the score: each answer by its question\'s kind, and a summary', () => {
    const score = new Score();
    assert.equal(score.summary(), 'No questions answered yet.');
    for (const [kind, right] of [['place', true], ['unbalanced', false], ['place', false], ['rotation', true]])
        score.add(kind, right);
    assert.equal(score.text(), '2 of 4 right');
    assert.equal(score.summary(), 'You answered 2 of 4 questions right: where the new value goes, 1 of 2; which ' +
        'node is out of balance, 0 of 1; which rotation, at which node, 1 of 1.');
});

// A learner's reasoning, from the picture a question is asked on: its tree,
// with the heights stored in it.

// Where value goes, or the node the search finds: down from the root, a
// larger value to the right, a smaller one, or on insertion an equal one, to
// the left.
function walk_down(tree, value, finding) {
    let last = -1;
    for (let id = tree.root; id >= 0; id = value > tree.value[id] ? tree.right[id] : tree.left[id]) {
        if (finding && tree.value[id] === value)
            return id;
        last = id;
    }
    return finding ? -1 : last;
}

// The first node out of balance on the way up from id, each height on the
// way made again from its children's.
function first_unbalanced(tree, id) {
    const parent = parents_of(tree);
    const height = Int32Array.from(tree.height);
    const of = (node) => (node < 0 ? 0 : height[node]);
    for (let at = id; at >= 0; at = parent[at]) {
        height[at] = 1 + Math.max(of(tree.left[at]), of(tree.right[at]));
        if (Math.abs(of(tree.left[at]) - of(tree.right[at])) === 2)
            return at;
    }
    return -1;
}

// The rotation at the lowest node out of balance, by the heights: toward its
// lighter side, or, where its heavier child leans the other way, first at
// that child.
function next_rotation(tree) {
    const balance = (id) => tree.height_of(tree.right[id]) - tree.height_of(tree.left[id]);
    const parent = parents_of(tree);
    const pivots = [...parent.keys()].filter((id) => (tree.root === id || parent[id] >= 0) &&
        Math.abs(balance(id)) === 2);
    const pivot = pivots.find((id) => !pivots.some((other) => other !== id && below(tree, other, id)));
    const heavy_right = balance(pivot) > 0;
    const child = heavy_right ? tree.right[pivot] : tree.left[pivot];
    const leans_in = heavy_right ? balance(child) < 0 : balance(child) > 0;
    if (leans_in)
        return {node: child, direction: heavy_right ? 'right' : 'left'};
    return {node: pivot, direction: heavy_right ? 'left' : 'right'};
}

const below = (tree, id, top) => {
    const parent = parents_of(tree);
    for (let at = parent[id]; at >= 0; at = parent[at])
        if (at === top)
            return true;
    return false;
};

test('every question\'s answer is a learner\'s reasoning on its picture, over random scripts', async () => {
    const random = make_random(21);
    const asked = new Map();
    for (let script = 0; script < 3; script++) {
        const timeline = await Timeline.start(site.code);
        // Where the walk back up goes on from after a delete's last rotation.
        for (let line = 0; line < 700; line++) {
            const command = random.chance(0.6) ? 'insert' : 'delete';
            const {steps: {steps}} = await timeline.run(bytes(`${command} ${random.below(script === 0 ? 12 : 80)}\n`));
            let walk_from = -1;
            for (const question of questions_of(steps).values()) {
                const tree = question.shows.tree;
                const step = steps[question.step];
                const trace = `script ${script}, line ${line}: ${question.kind} before step ${question.step}`;
                let expected;
                if (question.kind === 'place') {
                    expected = {node: walk_down(tree, step.value, false)};
                } else if (question.kind === 'found') {
                    expected = {node: walk_down(tree, step.value, true)};
                } else if (question.kind === 'predecessor') {
                    let at = tree.left[steps[0].node];
                    while (tree.right[at] >= 0)
                        at = tree.right[at];
                    expected = {node: at};
                } else if (question.kind === 'unbalanced' && command === 'insert') {
                    expected = {node: first_unbalanced(tree, question.shows.node)};
                } else if (question.kind === 'unbalanced') {
                    if (question.shows.kind === 'unlinked') {
                        const unlinked = question.shows.node;
                        walk_from = parents_of(steps[question.step - 2].tree)[unlinked];
                    }
                    expected = {node: first_unbalanced(tree, walk_from)};
                } else if (question.kind === 'case') {
                    // A single rotation turns toward the lighter side, a
                    // double one's first half away from it.
                    const {direction, node} = next_rotation(tree);
                    const single = node === step.node;
                    const lighter = single ? direction : direction === 'left' ? 'right' : 'left';
                    const heavy = lighter === 'left' ? 'right' : 'left';
                    expected = {case: `${heavy}-${single ? heavy : lighter}`};
                } else {
                    // The second half of a double rotation turns at the
                    // node out of balance, whose heavier child may now be
                    // out of balance too.
                    const pivot = steps.findLast((other, at) => at < question.step && other.kind === 'unbalanced').node;
                    expected = step.half === 2 ? {node: pivot, direction: question.shows.direction === 'left' ?
                        'right' : 'left'} : next_rotation(tree);
                    // The walk goes on up from the node that took the
                    // pivot's place.
                    if (command === 'delete' && step.half !== 1) {
                        const parent = parents_of(step.tree);
                        walk_from = parent[parent[step.node]];
                    }
                }
                assert.deepEqual(question.answer, expected, trace);
                // The answer is right, and another one wrong.
                assert.equal(check(question, question.answer).right, true, trace);
                const {node} = question.answer;
                const other = node !== tree.root ? tree.root : Math.max(tree.left[node], tree.right[node]);
                const wrong = question.wants === 'case' ? {case: case_names.find((name) => name !== expected.case)} :
                    {...question.answer, node: other};
                if (question.wants !== 'node' || other >= 0)
                    assert.equal(check(question, wrong).right, false, trace);
                asked.set(question.kind, (asked.get(question.kind) ?? 0) + 1);
            }
        }
        timeline.release();
    }
    for (const kind of ['place', 'unbalanced', 'case', 'rotation', 'found', 'predecessor'])
        assert.ok(asked.get(kind) > 20, `${asked.get(kind)} ${kind} questions`);
});
