// The steps of a line, as the page's model makes them from the page's own
// program under node: each case's steps in order, with the tree each shows,
// its marks and its text; what the program read in a line; and the layout
// of a step's tree, which is avltree-dot's layout of its listing.
//
//   node steps_test.mjs site=SITE_DIR
import {test} from 'node:test';
import assert from 'node:assert/strict';

import {load_layout} from './listing_layout.mjs';
import {listing_of, load_site, shape_of} from './model_support.mjs';
import {make_random} from './scripts.mjs';
import {test_arguments} from './support.mjs';

const args = test_arguments();
const site = await load_site(args.site);
const {Timeline} = await site.module('timeline.js');
const {in_order} = await site.module('tree.js');

const bytes = (text) => new TextEncoder().encode(text);
// A word from outside the page, as its sentences isolate it.
const isolated = (word) => `\u2068${word}\u2069`;

// The steps of the last of lines, typed one by one into a new session; and
// the program's own listing after them.
async function steps_of_last(lines) {
    const timeline = await Timeline.start(site.code);
    let result;
    for (const line of lines)
        result = await timeline.run(bytes(line + '\n'));
    const listed = await timeline.run(bytes('list\n'));
    const listing = Buffer.concat(listed.output.filter((o) => o.fd === 1).map((o) => o.bytes)).toString();
    return Object.assign(result.steps.steps, {listing});
}

// Types count lines of a seeded random script into a new session, inserts
// (a share of them) and deletes of values below range, and calls
// visit(steps, line, command) with each line's steps.
async function each_random_line({seed, count, range, inserts = 0.6}, visit) {
    const random = make_random(seed);
    const timeline = await Timeline.start(site.code);
    for (let line = 0; line < count; line++) {
        const command = random.chance(inserts) ? 'insert' : 'delete';
        const {steps} = await timeline.run(bytes(`${command} ${random.below(range)}\n`));
        visit(steps.steps, line, command);
    }
    timeline.release();
}

const mark_order = ['path', 'found', 'new', 'refreshed', 'pivot', 'moved', 'predecessor', 'unlinked'];

// A step as "kind tree; mark values; ...", marks by the values their nodes
// hold (an unlinked node's in the step before).
function summary(step, before, {ids = false} = {}) {
    const names = new Map();
    for (const [id, marks] of step.marks)
        for (const mark of marks)
            names.set(mark, [...(names.get(mark) ?? []), id]);
    const marks = mark_order.filter((mark) => names.has(mark)).map((mark) => {
        const holder = mark === 'unlinked' ? before.tree : step.tree;
        return `${mark} ${names.get(mark).map((id) => `${holder.value[id]}${ids ? `#${id}` : ''}`).join(' ')}`;
    });
    return [`${step.kind} ${shape_of(step.tree, {ids})}`, ...marks].join('; ');
}

function summaries(steps, options) {
    return steps.map((step, at) => summary(step, steps[Math.max(0, at - 1)], options));
}

const cases = [
    {name: 'right-right', lines: ['insert 10', 'insert 20', 'insert 30'], steps: [
        'search 10:2(.,20:1); path 10 20',
        'leaf 10:2(.,20:1(.,30:0)); new 30',
        'heights 10:3(.,20:2(.,30:1)); new 30; refreshed 30 20 10',
        'unbalanced 10:3(.,20:2(.,30:1)); pivot 10',
        'rotation 20:2(10:1,30:1); pivot 10; moved 20',
        'final 20:2(10:1,30:1); new 30',
    ], texts: [
        'Insert 30. Start at the root, 10: 30 is larger, so go right. At 20: 30 is larger, so go right. 20 has no ' +
            'right child: 30 goes there.',
        '30 is linked as a new leaf, the right child of 20; its height is set on the way back up.',
        'On the way back up, each height is refreshed: 30 h1 b0, 20 h2 b+1, 10 h3 b+2.',
        '10 is out of balance, h3 b+2: its right subtree is two levels taller than its left. Below it the new ' +
            'value went right twice: the right-right case.',
        'Left rotation at 10: its right child 20 moves up into its place, and 10 becomes 20\'s left child. 20 is ' +
            'the new root.',
        'Insert 30 is done, after one rotation: the tree has 3 nodes and height 2.',
    ]},
    {name: 'left-left', lines: ['insert 30', 'insert 20', 'insert 10'], steps: [
        'search 30:2(20:1,.); path 30 20',
        'leaf 30:2(20:1(10:0,.),.); new 10',
        'heights 30:3(20:2(10:1,.),.); new 10; refreshed 10 20 30',
        'unbalanced 30:3(20:2(10:1,.),.); pivot 30',
        'rotation 20:2(10:1,30:1); pivot 30; moved 20',
        'final 20:2(10:1,30:1); new 10',
    ], texts: [
        'Insert 10. Start at the root, 30: 10 is smaller, so go left. At 20: 10 is smaller, so go left. 20 has no ' +
            'left child: 10 goes there.',
        '10 is linked as a new leaf, the left child of 20; its height is set on the way back up.',
        'On the way back up, each height is refreshed: 10 h1 b0, 20 h2 b-1, 30 h3 b-2.',
        '30 is out of balance, h3 b-2: its left subtree is two levels taller than its right. Below it the new ' +
            'value went left twice: the left-left case.',
        'Right rotation at 30: its left child 20 moves up into its place, and 30 becomes 20\'s right child. 20 is ' +
            'the new root.',
        'Insert 10 is done, after one rotation: the tree has 3 nodes and height 2.',
    ]},
    {name: 'left-right', lines: ['insert 30', 'insert 10', 'insert 20'], steps: [
        'search 30:2(10:1,.); path 30 10',
        'leaf 30:2(10:1(.,20:0),.); new 20',
        'heights 30:3(10:2(.,20:1),.); new 20; refreshed 20 10 30',
        'unbalanced 30:3(10:2(.,20:1),.); pivot 30',
        'rotation 30:3(20:2(10:1,.),.); pivot 30; moved 10 20',
        'rotation 20:2(10:1,30:1); pivot 30; moved 20',
        'final 20:2(10:1,30:1); new 20',
    ], texts: [
        'Insert 20. Start at the root, 30: 20 is smaller, so go left. At 10: 20 is larger, so go right. 10 has no ' +
            'right child: 20 goes there.',
        '20 is linked as a new leaf, the right child of 10; its height is set on the way back up.',
        'On the way back up, each height is refreshed: 20 h1 b0, 10 h2 b+1, 30 h3 b-2.',
        '30 is out of balance, h3 b-2: its left subtree is two levels taller than its right. Below it the new ' +
            'value went left, then right: the left-right case.',
        'Left rotation at 10, then right rotation at 30: 20 moves up twice, into 30\'s place. The program turns ' +
            'both at once; here they are one at a time. First, left rotation at 10: its right child 20 moves up ' +
            'into its place, and 10 becomes 20\'s left child.',
        'Then right rotation at 30: its left child 20 moves up into its place, and 30 becomes 20\'s right child. ' +
            '20 is the new root.',
        'Insert 20 is done, after a double rotation: the tree has 3 nodes and height 2.',
    ]},
    {name: 'right-left', lines: ['insert 10', 'insert 30', 'insert 20'], steps: [
        'search 10:2(.,30:1); path 10 30',
        'leaf 10:2(.,30:1(20:0,.)); new 20',
        'heights 10:3(.,30:2(20:1,.)); new 20; refreshed 20 30 10',
        'unbalanced 10:3(.,30:2(20:1,.)); pivot 10',
        'rotation 10:3(.,20:2(.,30:1)); pivot 10; moved 30 20',
        'rotation 20:2(10:1,30:1); pivot 10; moved 20',
        'final 20:2(10:1,30:1); new 20',
    ], texts: [
        'Insert 20. Start at the root, 10: 20 is larger, so go right. At 30: 20 is smaller, so go left. 30 has no ' +
            'left child: 20 goes there.',
        '20 is linked as a new leaf, the left child of 30; its height is set on the way back up.',
        'On the way back up, each height is refreshed: 20 h1 b0, 30 h2 b-1, 10 h3 b+2.',
        '10 is out of balance, h3 b+2: its right subtree is two levels taller than its left. Below it the new ' +
            'value went right, then left: the right-left case.',
        'Right rotation at 30, then left rotation at 10: 20 moves up twice, into 10\'s place. The program turns ' +
            'both at once; here they are one at a time. First, right rotation at 30: its left child 20 moves up ' +
            'into its place, and 30 becomes 20\'s right child.',
        'Then left rotation at 10: its right child 20 moves up into its place, and 10 becomes 20\'s left child. ' +
            '20 is the new root.',
        'Insert 20 is done, after a double rotation: the tree has 3 nodes and height 2.',
    ]},
    {name: 'a double rotation that carries both subtrees of the node moving up',
        lines: [50, 20, 80, 10, 30, 70, 90, 25, 35, 5, 27].map((v) => `insert ${v}`), steps: [
        'search 50:4(20:3(10:2(5:1,.),30:2(25:1,35:1)),80:2(70:1,90:1)); path 50 20 30 25',
        'leaf 50:4(20:3(10:2(5:1,.),30:2(25:1(.,27:0),35:1)),80:2(70:1,90:1)); new 27',
        'heights 50:5(20:4(10:2(5:1,.),30:3(25:2(.,27:1),35:1)),80:2(70:1,90:1)); new 27; refreshed 27 25 30 20 50',
        'unbalanced 50:5(20:4(10:2(5:1,.),30:3(25:2(.,27:1),35:1)),80:2(70:1,90:1)); pivot 50',
        'rotation 50:5(30:4(20:3(10:2(5:1,.),25:2(.,27:1)),35:1),80:2(70:1,90:1)); pivot 50; moved 20 30',
        'rotation 30:4(20:3(10:2(5:1,.),25:2(.,27:1)),50:3(35:1,80:2(70:1,90:1))); pivot 50; moved 30',
        'final 30:4(20:3(10:2(5:1,.),25:2(.,27:1)),50:3(35:1,80:2(70:1,90:1))); new 27',
    ], texts: [
        'Insert 27. Start at the root, 50: 27 is smaller, so go left. At 20: 27 is larger, so go right. At 30: 27 is ' +
            'smaller, so go left. At 25: 27 is larger, so go right. 25 has no right child: 27 goes there.',
        '27 is linked as a new leaf, the right child of 25; its height is set on the way back up.',
        'On the way back up, each height is refreshed: 27 h1 b0, 25 h2 b+1, 30 h3 b-1, 20 h4 b+1, 50 h5 b-2.',
        '50 is out of balance, h5 b-2: its left subtree is two levels taller than its right. Below it the new ' +
            'value went left, then right: the left-right case.',
        'Left rotation at 20, then right rotation at 50: 30 moves up twice, into 50\'s place. The program turns ' +
            'both at once; here they are one at a time. First, left rotation at 20: its right child 30 moves up ' +
            'into its place, and 20 becomes 30\'s left child. 30\'s left subtree, at 25, moves across to be 20\'s ' +
            'right subtree.',
        'Then right rotation at 50: its left child 30 moves up into its place, and 50 becomes 30\'s right child. ' +
            '30\'s right subtree, at 35, moves across to be 50\'s left subtree. 30 is the new root.',
        'Insert 27 is done, after a double rotation: the tree has 11 nodes and height 4.',
    ]},
    {name: 'a deletion that rotates twice at one node', lines: ['insert 5', 'insert 3', 'insert 8', 'insert 4',
        'delete 8'], steps: [
        'search 5:3(3:2(.,4:1),8:1); path 5; found 8',
        'unlinked 5:3(3:2(.,4:1),.); unlinked 8',
        'unbalanced 5:3(3:2(.,4:1),.); pivot 5',
        'rotation 5:3(4:2(3:1,.),.); pivot 5; moved 3 4',
        'rotation 4:2(3:1,5:1); pivot 5; moved 4',
        'final 4:2(3:1,5:1)',
    ], texts: [
        'Delete 8. Start at the root, 5: 8 is larger, so go right. 8 is here: found it.',
        'The node holding 8 is unlinked: it was a leaf.',
        'On the way back up, 5 is out of balance, h3 b-2: its left subtree is two levels taller than its right. Its ' +
            'left child, 3, leans right: the left-right case.',
        'Left rotation at 3, then right rotation at 5: 4 moves up twice, into 5\'s place. The program turns both at ' +
            'once; here they are one at a time. First, left rotation at 3: its right child 4 moves up into its ' +
            'place, and 3 becomes 4\'s left child.',
        'Then right rotation at 5: its left child 4 moves up into its place, and 5 becomes 4\'s right child. 4 is ' +
            'the new root.',
        'Delete 8 is done, after a double rotation: the tree has 3 nodes and height 2.',
    ]},
    {name: 'a deletion that rotates twice', lines: [...[5, 3, 8, 2, 4, 7, 10, 1, 6, 9, 11, 12].map((v) => `insert ${v}`),
        'delete 4'], steps: [
        'search 5:5(3:3(2:2(1:1,.),4:1),8:4(7:2(6:1,.),10:3(9:1,11:2(.,12:1)))); path 5 3; found 4',
        'unlinked 5:5(3:3(2:2(1:1,.),.),8:4(7:2(6:1,.),10:3(9:1,11:2(.,12:1)))); unlinked 4',
        'unbalanced 5:5(3:3(2:2(1:1,.),.),8:4(7:2(6:1,.),10:3(9:1,11:2(.,12:1)))); pivot 3',
        'rotation 5:5(2:2(1:1,3:1),8:4(7:2(6:1,.),10:3(9:1,11:2(.,12:1)))); pivot 3; moved 2',
        'unbalanced 5:5(2:2(1:1,3:1),8:4(7:2(6:1,.),10:3(9:1,11:2(.,12:1)))); pivot 5',
        'rotation 8:4(5:3(2:2(1:1,3:1),7:2(6:1,.)),10:3(9:1,11:2(.,12:1))); pivot 5; moved 8',
        'final 8:4(5:3(2:2(1:1,3:1),7:2(6:1,.)),10:3(9:1,11:2(.,12:1)))',
    ], texts: [
        'Delete 4. Start at the root, 5: 4 is smaller, so go left. At 3: 4 is larger, so go right. 4 is here: found ' +
            'it.',
        'The node holding 4 is unlinked: it was a leaf.',
        'On the way back up, 3 is out of balance, h3 b-2: its left subtree is two levels taller than its right. Its ' +
            'left child, 2, leans left: the left-left case.',
        'Right rotation at 3: its left child 2 moves up into its place, and 3 becomes 2\'s right child.',
        'On the way back up, 5 is out of balance, h5 b+2: its right subtree is two levels taller than its left. Its ' +
            'right child, 8, leans right: the right-right case.',
        'Left rotation at 5: its right child 8 moves up into its place, and 5 becomes 8\'s left child. 8\'s left ' +
            'subtree, at 7, moves across to be 5\'s right subtree. 8 is the new root.',
        'Delete 4 is done, after 2 rotations on the way up: the tree has 11 nodes and height 4.',
    ]},
    {name: 'a node with two children', lines: ['insert 2', 'insert 1', 'insert 3', 'delete 2'], steps: [
        'search 2:2(1:1,3:1); found 2',
        'predecessor 1:2(2:1,3:1); found 1; predecessor 2',
        'unlinked 1:2(.,3:1); unlinked 2',
        'final 1:2(.,3:1)',
    ], texts: [
        'Delete 2. The root holds 2: found it.',
        '2 has two children, so its node stays and takes the value of its in-order predecessor, 1, the largest ' +
            'value in its left subtree. The node that held 1, which has no right child, now holds 2: it is the node ' +
            'to unlink.',
        'The node holding 2 is unlinked: it was a leaf.',
        'Delete 2 is done: the tree has 2 nodes and height 2.',
    ]},
    {name: 'a node with one child', lines: ['insert 2', 'insert 1', 'insert 3', 'insert 4', 'delete 3'], steps: [
        'search 2:3(1:1,3:2(.,4:1)); path 2; found 3',
        'unlinked 2:3(1:1,4:1); unlinked 3',
        'final 2:2(1:1,4:1)',
    ], texts: [
        'Delete 3. Start at the root, 2: 3 is larger, so go right. 3 is here: found it.',
        'The node holding 3 is unlinked: its only child, 4, takes its place.',
        'Delete 3 is done: the tree has 3 nodes and height 2.',
    ]},
    {name: 'an absent value', lines: ['insert 2', 'insert 1', 'delete 7'], steps: [
        'absent 2:2(1:1,.); path 2',
    ], texts: [
        'Delete 7. Start at the root, 2: 7 is larger, so go right. 2 has no right child: 7 is not in the tree, and ' +
            'nothing changes.',
    ]},
    {name: 'not a command', lines: ['insert 1', 'LIST'], steps: ['not_a_command 1:1'], texts: [
        `“${isolated('LIST')}” is not a command: the program answers “${isolated('LIST')}: not a command.” and the ` +
            'tree stays as it is. Its commands are list, insert and delete, in lower case.',
    ]},
    {name: 'a listing', lines: ['list 5'], steps: ['list .'], texts: [
        `list reads nothing after it: “${isolated('5')}” is ignored. list writes the tree sideways, smallest value ` +
            'first, one ' +
            'line a node and a $ for each empty subtree; the tree stays as it is.',
    ]},
    {name: 'an empty line', lines: ['insert 1', ' \t'], steps: ['blank 1:1'],
        texts: ['An empty line: the program does nothing.']},
];

test('the steps of each case: their trees, marks and texts', async () => {
    for (const c of cases) {
        const steps = await steps_of_last(c.lines);
        assert.deepEqual(summaries(steps), c.steps, c.name);
        assert.deepEqual(steps.map((step) => step.text), c.texts, c.name);
        assert.equal(listing_of(steps.at(-1).tree), steps.listing, c.name);
        assert.ok(steps.every((step) => step.piece === 0), c.name);
    }
});

test('each double rotation in two halves: the tree between them is the first rotation\'s, the second ends at the program\'s tree', async () => {
    const {rotated} = await site.module('tree.js');
    let halves = 0;
    await each_random_line({seed: 11, count: 3000, range: 200, inserts: 0.65}, (steps, line) => {
        steps.forEach((step, at) => {
            if (step.half !== 1)
                return;
            const second = steps[at + 1];
            const [pivot] = [...step.marks].find(([, marks]) => marks.includes('pivot'));
            const [gchild] = [...second.marks].find(([, marks]) => marks.includes('moved'));
            const between = step.tree;
            // Below the node out of balance, every stored height is its
            // children's, plus one (above it, none is refreshed yet).
            for (const id of in_order({...between, root: pivot, size: subtree_size(between, pivot)}))
                assert.equal(between.height[id], 1 + Math.max(between.height_of(between.left[id]),
                    between.height_of(between.right[id])), `line ${line}: height of ${between.value[id]}`);
            const turned = rotated(between, pivot, between.left[pivot] === gchild ? 'left' : 'right');
            assert.equal(shape_of(turned, {ids: true}), shape_of(second.tree, {ids: true}), `line ${line}`);
            assert.equal(second.half, 2);
            halves++;
        });
    });
    assert.ok(halves > 50, `${halves} double rotations`);
});

test('the heights a balance step shows are the way back up\'s, each node the parent of the one before, to the node out of balance', async () => {
    const {parents_of} = await site.module('tree.js');
    let seen = 0;
    // Few values, so that equal ones are many.
    await each_random_line({seed: 13, count: 3000, range: 30}, (steps, line, command) => {
        steps.forEach((step, at) => {
            if (step.kind !== 'unbalanced')
                return;
            const parent = parents_of(step.tree);
            const way = step.heights_on;
            // It starts at the new leaf, or at the parent the unlinked node
            // had.
            const unlinked = steps.findLastIndex((other, k) => k < at && other.kind === 'unlinked');
            const start = command === 'insert' ? steps.find((other) => other.kind === 'leaf').node :
                parents_of(steps[unlinked - 1].tree)[steps[unlinked].node];
            assert.equal(way[0], start, `line ${line}: ${way}`);
            way.slice(1).forEach((id, below) => assert.equal(parent[way[below]], id, `line ${line}: ${way}`));
            assert.equal(way.at(-1), step.node, `line ${line}`);
            assert.deepEqual(step.subtrees, {node: step.node, left: step.tree.height_of(step.tree.left[step.node]),
                right: step.tree.height_of(step.tree.right[step.node])});
            seen++;
        });
    });
    assert.ok(seen > 200, `${seen} balance steps`);
});

const subtree_size = (tree, id) => (id < 0 ? 0 : 1 + subtree_size(tree, tree.left[id]) + subtree_size(tree, tree.right[id]));

test('equal values stay themselves through a command', async () => {
    // The third 5 goes left of both, and lifts the second into the root.
    const inserted = await steps_of_last(['insert 5', 'insert 5', 'insert 5']);
    assert.deepEqual(summaries(inserted, {ids: true}), [
        'search 5#0:2(5#1:1,.); path 5#0 5#1',
        'leaf 5#0:2(5#1:1(5#2:0,.),.); new 5#2',
        'heights 5#0:3(5#1:2(5#2:1,.),.); new 5#2; refreshed 5#2 5#1 5#0',
        'unbalanced 5#0:3(5#1:2(5#2:1,.),.); pivot 5#0',
        'rotation 5#1:2(5#2:1,5#0:1); pivot 5#0; moved 5#1',
        'final 5#1:2(5#2:1,5#0:1); new 5#2',
    ]);
    // The root holds the first 5 on the search path; its predecessor, the
    // left 5, goes.
    const deleted = await steps_of_last(['insert 5', 'insert 5', 'insert 5', 'delete 5']);
    assert.deepEqual(summaries(deleted, {ids: true}), [
        'search 5#1:2(5#2:1,5#0:1); found 5#1',
        'predecessor 5#1:2(5#2:1,5#0:1); found 5#1; predecessor 5#2',
        'unlinked 5#1:2(.,5#0:1); unlinked 5#2',
        'final 5#1:2(.,5#0:1)',
    ]);
});

test('outside text in the page\'s sentences: marked off, its own isolate marks shown as escapes', async () => {
    const {outside, sentence_parts, closed_lines} = await site.module('outside_text.js');
    const word = 'a\u2069b\u2066c\u202ed';
    const sentence = `“${outside(word)}” is not a command.`;
    assert.equal(sentence, '“\u2068a<U+2069>b<U+2066>c\u202ed\u2069” is not a command.');
    assert.deepEqual(sentence_parts(sentence), [{text: '“', outside: false},
        {text: 'a<U+2069>b<U+2066>c\u202ed', outside: true}, {text: '” is not a command.', outside: false}]);
    assert.deepEqual(sentence_parts(outside('x')), [{text: 'x', outside: true}]);
    assert.deepEqual(sentence_parts('plain'), [{text: 'plain', outside: false}]);
    // A piece a line break cuts closes at the line's end and opens again.
    const [one, two, three] = closed_lines(['Not run: \u2068first', 'half\u2069 and', 'the rest.']);
    assert.deepEqual([one, two, three], ['Not run: \u2068first\u2069', '\u2068half\u2069 and', 'the rest.']);
});

test('what the program read in a line is said in its first step', async () => {
    const readings = [
        ['insert abc', `“${isolated('abc')}” has no digits: read as 0. Insert 0.`],
        ['insert', 'insert has no number after it: the program reads 0. Insert 0.'],
        ['insert 12ab', `“${isolated('12ab')}” is read up to its first non-digit, ${isolated('12')}, so it is read as ` +
            '12. Insert 12.'],
        ['insert 99999999999', `“${isolated('99999999999')}” is beyond the 32-bit range: read as 2147483647, the ` +
            'largest value.'],
        ['insert -2147483649', `“${isolated('-2147483649')}” is beyond the 32-bit range: read as -2147483648, the ` +
            'smallest value.'],
        ['insert -2147483648', 'Insert -2147483648.'],
        ['delete 99999999999x', `“${isolated('99999999999x')}” is read up to its first non-digit, ` +
            `${isolated('99999999999')}, which is beyond the 32-bit range: read as 2147483647, the largest value. ` +
            'Delete 2147483647.'],
        ['insert +007', `“${isolated('+007')}” is read as 7. Insert 7.`],
        ['insert -0', `“${isolated('-0')}” is read as 0. Insert 0.`],
        ['insert --3', `“${isolated('--3')}” has no digits: read as 0.`],
        ['insert 3 4', `The rest of the line, “${isolated('4')}”, is ignored: insert reads one word after it. Insert 3.`],
        ['\tinsert\t5\r', 'Insert 5.'],
        ['insert 5\0 junk', 'The line holds a NUL byte: the program sees nothing after it. Insert 5.'],
    ];
    for (const [line, start] of readings) {
        const [first] = await steps_of_last([line]);
        assert.ok(first.text.startsWith(start), `${JSON.stringify(line)}: ${first.text}`);
    }
});

test('the commands are the program\'s: its table names them, a command the page does not tell step by step has the tree after it', async () => {
    const {line_steps} = await site.module('steps.js');
    const {command_table, read_piece} = await site.module('watch.js');
    const timeline = await Timeline.start(site.code);
    const program = timeline.live.program;
    const commands = command_table(program);
    assert.deepEqual(commands, [{word: 'list', rule: 'none'}, {word: 'insert', rule: 'number'},
        {word: 'delete', rule: 'number'}]);
    await timeline.run(bytes('insert 5\n'));
    const tree = (await timeline.steps_of(0)).after;
    // As though the program had a fourth row, find, which reads a number:
    // the program's reading names the row.
    const table = [...commands, {word: 'find', rule: 'number'}];
    const piece = (text, row, rule) => ({bytes: bytes(text), reading: {...read_piece(program, bytes(text)), row, rule}});
    const [found] = line_steps({before: tree, pieces: [piece('find 5x', 3, 'number')], events: [], after: tree,
        commands: table});
    assert.deepEqual([found.kind, found.label, found.tree], ['unrecorded', 'Find', tree]);
    assert.equal(found.text, `“${isolated('5x')}” is read up to its first non-digit, ${isolated('5')}, so it is read ` +
        'as 5. “find” is a command of the program\'s that this page does not show step by step: here is the tree ' +
        'after the line.');
    const [other] = line_steps({before: tree, pieces: [piece('found', -1, 'none')], events: [], after: tree,
        commands: table});
    assert.match(other.text, /Its commands are list, insert, delete and find, in lower case\.$/);
    timeline.release();
});

test('a line longer than the program reads at once: each piece its own command', async () => {
    const line = 'insert 5' + ' '.repeat(1015) + 'insert 6';
    const steps = await steps_of_last([line]);
    assert.deepEqual(steps.map((step) => `${step.piece} ${step.kind}`),
        ['0 search', '0 leaf', '0 heights', '0 final', '1 search', '1 leaf', '1 heights', '1 final']);
    assert.match(steps[0].text, /^This line is longer than the program reads at once \(1031 characters\): it reads the line in pieces of 1023, each a command line of its own\. Insert 5\./);
    assert.match(steps[4].text, /^Characters 1024 to 1031, read as a line of their own\. Insert 6\./);
    assert.equal(shape_of(steps.at(-1).tree), '5:2(.,6:1)');
    // A line of exactly 1023 characters leaves its newline for a second,
    // empty, piece; and a deletion, then an insertion, in one line.
    const both = await steps_of_last(['insert 7', 'delete 7' + ' '.repeat(1015) + 'insert 8']);
    assert.deepEqual(both.map((step) => `${step.piece} ${step.kind}`),
        ['0 search', '0 unlinked', '0 final', '1 search', '1 leaf', '1 heights', '1 final']);
    const exact = await steps_of_last(['x'.repeat(1023)]);
    assert.deepEqual(exact.map((step) => `${step.piece} ${step.kind}`), ['0 not_a_command', '1 blank']);
});

test('every glide between two steps, at every tenth of its time: no box over another, the next tree\'s edges drawn', async () => {
    const {load_tree_layout} = await site.module('tree_layout.js');
    const {make_scene} = await site.module('scene.js');
    const {make_glide, scene_of} = await site.module('glide.js');
    const lay_out = await load_tree_layout({wasmBinary: site.layout_binary});
    let glides = 0;
    await each_random_line({seed: 12, count: 600, range: 60}, (steps, line) => {
        for (const heights of [false, true]) {
            // The scenes as the player makes them: an unlinked node stands
            // where the step before had it.
            const scenes = [];
            const room = heights || steps.some((step) => step.heights_on !== undefined);
            const note_room = steps.some((step) => step.subtrees !== undefined);
            steps.forEach((step, at) => {
                const unlinks = [...step.marks.values()].some((names) => names.includes('unlinked'));
                scenes.push(make_scene(step, lay_out(step.tree), {heights, room, note_room,
                    before: unlinks ? scenes[at - 1] : null}));
            });
            for (let at = 1; at < scenes.length; at++) {
                const [from, to] = [scenes[at - 1], scenes[at]];
                const glide = make_glide(from, to);
                const trace = `line ${line}, step ${at + 1}${heights ? ', heights on' : ''}`;
                for (let tenth = 0; tenth <= 10; tenth++) {
                    const frame = glide.frame(tenth / 10);
                    // Left to right, each node against those that start
                    // before it ends.
                    const shown = [...glide.ids].filter((id) => frame.alpha[id] > 0)
                        .sort((a, b) => frame.x[a] - frame.x[b]);
                    const widest = Math.max(from.node_width, to.node_width);
                    for (let i = 0; i < shown.length; i++) {
                        for (let j = i + 1; j < shown.length && frame.x[shown[j]] - frame.x[shown[i]] < widest; j++) {
                            const [a, b] = [shown[i], shown[j]];
                            const [sa, sb] = [scene_of(frame, a), scene_of(frame, b)];
                            assert.ok(Math.abs(frame.x[a] - frame.x[b]) >= (sa.node_width + sb.node_width) / 2 - 1e-9 ||
                                Math.abs(frame.y[a] - frame.y[b]) >= (sa.node_height + sb.node_height) / 2 - 1e-9,
                            `${trace}, at ${tenth / 10}: ids ${a} and ${b} overlap`);
                        }
                    }
                }
                // Each of the next tree's links between two nodes both
                // steps have is drawn all the way; the others fade in.
                const steady = new Set(glide.steady);
                for (const id of to.order) {
                    const up = to.parent[id];
                    const kept = (node) => node < from.state.length && from.state[node] !== 0;
                    if (up >= 0)
                        assert.equal(steady.has(id), kept(id) && kept(up), `${trace}: the edge of id ${id}`);
                }
                glides++;
            }
        }
    });
    assert.ok(glides > 3000, `${glides} glides`);
});

test('an SVG file holds the whole of a subtrees note wider than its tree', async () => {
    const {load_tree_layout} = await site.module('tree_layout.js');
    const {make_scene} = await site.module('scene.js');
    const {svg_text} = await site.module('svg_file.js');
    const lay_out = await load_tree_layout({wasmBinary: site.layout_binary});
    // 30 out of balance, its note "left 2, right 0: b-2" over a tree two
    // columns wide.
    const steps = await steps_of_last(['insert 30', 'insert 10', 'insert 20']);
    const step = steps.find((candidate) => candidate.kind === 'unbalanced');
    const scene = make_scene(step, lay_out(step.tree), {room: true, note_room: true});
    for (const caption of [null, {title: 'Line 3', text: step.text}]) {
        const svg = svg_text(scene, {caption});
        const width = Number(/viewBox="0 0 ([\d.]+) /.exec(svg)[1]);
        const [, at] = /<g[^>]* data-id="0"[^>]* transform="translate\(([\d.-]+) /.exec(svg);
        const [, x, box] = /<rect class="note-box" x="([\d.-]+)" y="[\d.-]+" width="([\d.]+)"/.exec(svg);
        const left = Number(at) + Number(x);
        assert.ok(left >= 0 && left + Number(box) <= width, `${left} to ${left + Number(box)} of ${width}`);
    }
});

test("a step's layout is avltree-dot's layout of its tree's listing", async () => {
    const {load_tree_layout} = await site.module('tree_layout.js');
    const lay_out = await load_tree_layout({wasmBinary: site.layout_binary});
    const lay_out_listing = await load_layout(site.create_layout, {wasmBinary: site.layout_binary});
    const lines = Array.from({length: 300}, (_, i) => `${i % 4 === 3 ? 'delete' : 'insert'} ${(i * 37) % 101}`);
    const timeline = await Timeline.start(site.code);
    await timeline.run(bytes(lines.join('\n') + '\n'));
    const {steps} = await timeline.steps_of(timeline.length - 1);
    for (const {tree} of steps) {
        const placed = lay_out(tree);
        const listed = lay_out_listing(bytes(listing_of(tree)));
        const order = in_order(tree);
        assert.deepEqual([...order].map((id) => placed.x[id]), [...listed.x]);
        assert.deepEqual([...order].map((id) => placed.depth[id]), [...listed.depth]);
        assert.equal(placed.width, listed.width - 1);
        assert.equal(placed.levels, listed.levels);
        assert.equal(lay_out(tree), placed, 'a shape is laid out once');
    }
});
