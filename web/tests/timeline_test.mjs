// The session's timeline under node, with the page's program: the tree
// after any line, made again from a checkpoint or from the first line, is
// the native program's tree after that line; each line's steps start from
// the tree before it and end with the tree after it; and a program that runs
// out of memory ends the timeline where it ran out.
//
//   node timeline_test.mjs site=SITE_DIR native=avltree
import {test} from 'node:test';
import assert from 'node:assert/strict';

import {listing_of, load_site} from './model_support.mjs';
import {make_random, make_script} from './scripts.mjs';
import {run, test_arguments} from './support.mjs';

const args = test_arguments();
const site = await load_site(args.site);
const {Timeline} = await site.module('timeline.js');
const {Checkpoints, spacing_after} = await site.module('checkpoints.js');
const {smallest_memory_limit} = await site.module('run.js');

// The lines of script, without their newlines.
function lines_of(script) {
    const lines = [];
    for (let start = 0; start < script.length;) {
        const newline = script.indexOf(0x0a, start);
        const end = newline < 0 ? script.length : newline;
        lines.push(script.subarray(start, end));
        start = end + 1;
    }
    return lines;
}

const joined = (lines) => Buffer.concat(lines.flatMap((line) => [line, Buffer.from('\n')]));

// The native program's listing after each line (or after each of those
// numbered in at): after each, an unknown word, a list and another unknown
// word, whose answers frame the listing.
function native_trees(lines, at = null) {
    const [open, close] = ['tree-after-line', 'end-of-tree'].map((word) => `${word}: not a command.\n`);
    const asked = new Set(at ?? lines.keys());
    const frame = Buffer.from(`\n${open.split(':')[0]}\nlist\n${close.split(':')[0]}`);
    const framed = lines.flatMap((line, index) => [line, asked.has(index) ? frame : Buffer.alloc(0), Buffer.from('\n')]);
    const output = run([args.native], Buffer.concat(framed)).stdout.toString('latin1');
    const trees = [];
    let end = 0;
    for (const index of lines.keys()) {
        if (!asked.has(index))
            continue;
        const start = output.indexOf(open, end) + open.length;
        end = output.indexOf(close, start);
        trees[index] = output.slice(start, end);
    }
    return trees;
}

const empty_listing = '$\n';

test('the checkpoint rule, without a program: a share of the nodes the tree may have by then', () => {
    // [nodes at the last checkpoint, the fewest lines, lines to the next]
    const rows = [[0, 1000, 1000], [3000, 1000, 1000], [3003, 1000, 1001], [30000, 1000, 10000],
        [100000, 1000, 33334], [100001, 1000, 100001], [0, 60, 60], [300, 60, 100]];
    for (const [size, least, lines] of rows)
        assert.equal(spacing_after(size, least), lines, `${size} nodes, ${least} lines at least`);
    // A script that inserts a node a line, a checkpoint taken each time one
    // falls due: each comes once the lines since the last number a quarter
    // (a half, past 100,000 nodes) of the tree's nodes, and not a line later.
    const checkpoints = new Checkpoints(60);
    let last = {index: -1, size: 0};
    for (let index = 0; index < 250000; index++) {
        if (checkpoints.next_due(index) !== index)
            continue;
        const size = index + 1;
        const since = index - last.index;
        const share = last.size <= 100000 ? 1 / 4 : 1 / 2;
        assert.ok(since >= 60 && since >= share * size, `line ${index}: ${since} lines, ${size} nodes`);
        assert.ok(since === 60 || since - 1 < share * (size - 1), `line ${index}: not due a line sooner`);
        checkpoints.add(index, {values: new Int32Array(size), heights: new Int32Array(size)});
        last = {index, size};
    }
    assert.ok(checkpoints.length > 10 && last.index > 200000, `${checkpoints.length} checkpoints`);
    // A line past its due, where the checkpoint due was not taken: due at
    // once.
    assert.equal(new Checkpoints(60).next_due(500), 500);
});

test('checkpoints thinned where two stand closest, to the budget', () => {
    const checkpoints = new Checkpoints();
    // 100 bytes each: 20 values and 20 heights.
    for (const index of [10, 20, 25, 40])
        checkpoints.add(index, {values: new Int32Array(20), heights: new Int32Array(20)});
    assert.equal(checkpoints.bytes(), 400);
    checkpoints.thin_to(300, 50);
    assert.deepEqual(checkpoints.list.map((c) => c.index), [10, 25, 40]);
    // The last one's neighbour after it is the end of the lines.
    checkpoints.thin_to(100, 50);
    assert.deepEqual(checkpoints.list.map((c) => c.index), [25]);
    assert.equal(checkpoints.before(25), null);
    assert.equal(checkpoints.before(26).index, 25);
});

test('the tree after any line, and each line\'s steps, are those of the native program', async () => {
    for (const seed of [1, 2, 3]) {
        const lines = lines_of(make_script(seed, 1500));
        const expected = native_trees(lines);
        const after = (index) => (index < 0 ? empty_listing : expected[index]);
        // Small spacing and budget, so that there are many checkpoints and
        // some are thinned.
        const timeline = await Timeline.start(site.code, {spacing: 60, budget: 30000});
        // A script's block, typed lines, and another block.
        const typed_from = 900;
        const typed_to = 1000;
        await timeline.run(joined(lines.slice(0, typed_from)));
        for (let index = typed_from; index < typed_to; index++) {
            const {steps} = await timeline.run(joined([lines[index]]));
            assert.equal(listing_of(steps.after), after(index), `seed ${seed}: typed line ${index}`);
            assert.equal(steps.steps.at(-1).tree, steps.after, `seed ${seed}: line ${index}'s last step`);
        }
        await timeline.run(joined(lines.slice(typed_to)));
        assert.equal(timeline.length, lines.length);
        assert.ok(timeline.memory_used() <= 30000 || timeline.kept.size === 1, `seed ${seed}: within the budget`);
        // Lines anywhere, in any order: forward, back one at a time, far.
        const random = make_random(seed);
        const visits = [lines.length - 1, lines.length - 2, lines.length - 3, 0, 1, -1, 700, 699, 698, 1200];
        for (let i = 0; i < 40; i++)
            visits.push(random.below(lines.length));
        for (const index of visits) {
            const trace = `seed ${seed}: line ${index}`;
            assert.equal(listing_of(await timeline.tree_after(index)), after(index), trace);
            if (index < 0)
                continue;
            const steps = await timeline.steps_of(index);
            assert.equal(listing_of(steps.before), after(index - 1), trace);
            assert.equal(listing_of(steps.after), after(index), trace);
            assert.equal(listing_of(steps.steps[0].tree), after(index - 1), trace);
            assert.equal(steps.steps.at(-1).tree, steps.after, trace);
        }
        assert.ok(timeline.checkpoints.length > 2, `seed ${seed}: ${timeline.checkpoints.length} checkpoints`);
    }
});

test('stepping back through a long script: each tree made again from a checkpoint', async () => {
    const random = make_random(5);
    const lines = Array.from({length: 20000}, () =>
        Buffer.from(`${random.chance(0.7) ? 'insert' : 'delete'} ${random.below(5000)}`));
    const expected = native_trees(lines, [lines.length - 6, lines.length - 5, lines.length - 4, lines.length - 3,
        lines.length - 2, lines.length - 1]);
    const timeline = await Timeline.start(site.code);
    const {steps} = await timeline.run(joined(lines));
    assert.equal(listing_of(steps.after), expected.at(-1));
    for (let index = lines.length - 2; index > lines.length - 6; index--) {
        const back = await timeline.steps_of(index);
        assert.equal(listing_of(back.after), expected[index], `line ${index}`);
        assert.equal(listing_of(back.before), expected[index - 1], `line ${index}`);
    }
    // The replays started from a checkpoint near the end, not from the
    // first line: each ran a few thousand lines at most.
    assert.ok(timeline.replayed < 4 * 6000, `${timeline.replayed} lines run again`);
});

test('a line run does not wait for the replay under way, nor the replay for it; both are the native program\'s', async () => {
    const lines = Array.from({length: 30000}, (_, i) => Buffer.from(`insert ${(i * 7919) % 30011}`));
    const timeline = await Timeline.start(site.code);
    await timeline.run(joined(lines));
    // A replay of thousands of lines, and meanwhile a line typed.
    const resolved = [];
    const replay = timeline.steps_of(20000).then((steps) => {
        resolved.push('replay');
        return steps;
    });
    const typed = timeline.run(Buffer.from('insert -1\n')).then((result) => {
        resolved.push('run');
        return result;
    });
    const [back, {steps}] = await Promise.all([replay, typed]);
    assert.deepEqual(resolved, ['run', 'replay']);
    const expected = native_trees([...lines, Buffer.from('insert -1')], [19999, 20000, 30000]);
    assert.equal(listing_of(back.before), expected[19999]);
    assert.equal(listing_of(back.after), expected[20000]);
    assert.equal(listing_of(steps.after), expected[30000]);
    timeline.release();
});

test('memory that runs out ends the timeline at the line where it ran out; the lines after it stay', async () => {
    const lines = Array.from({length: 200000}, (_, i) => Buffer.from(`insert ${(i * 7919) % 100003}`));
    const timeline = await Timeline.start(site.code, {memory_limit: smallest_memory_limit});
    const result = await timeline.run(joined(lines));
    assert.deepEqual(result.ended, {status: 1});
    const at = timeline.ended.at;
    assert.equal(timeline.length, lines.length);
    assert.deepEqual(Buffer.from(timeline.bytes(0, timeline.length)), joined(lines));
    assert.ok(at > 1000 && at < lines.length, String(at));
    const report = Buffer.concat(result.output.filter((o) => o.fd === 1).map((o) => o.bytes)).toString();
    assert.match(report, /^Error!\n(insert_value_totree_1|accept_command|execute_command): malloc failed\.\n\n$/);
    // accept_command allocates before it reads a line: then the line before
    // ran whole.
    assert.equal(timeline.ended.between, report.includes('accept_command'), report);
    // The line it ran out in, made again from the first line, runs out
    // too: here its insert ran, and the next line found no memory.
    const ending = await timeline.steps_of(at);
    assert.deepEqual(ending.steps.map((step) => step.kind),
        ['search', 'leaf', 'heights', 'final', 'out_of_memory']);
    assert.equal(ending.after, null);
    assert.equal(listing_of(ending.steps.at(-1).tree), native_trees(lines.slice(0, at + 1), [at])[at]);
    const before = native_trees(lines.slice(0, at), [at - 1])[at - 1];
    assert.equal(listing_of(await timeline.tree_after(at - 1)), before);
    assert.equal(await timeline.steps_of(at + 1), null);
    // Typed, line by line, the lines run out of memory at the same line,
    // whose steps are those made again.
    const typed = await Timeline.start(site.code, {memory_limit: smallest_memory_limit});
    await typed.run(joined(lines.slice(0, at - 2)));
    let last;
    for (let index = at - 2; typed.ended === null; index++)
        last = await typed.run(joined([lines[index]]));
    assert.equal(typed.ended.at, at);
    assert.deepEqual(last.steps.steps.map((step) => step.kind), ending.steps.map((step) => step.kind));
});

test('the end of input ends the timeline; its trees stay', async () => {
    const timeline = await Timeline.start(site.code);
    await timeline.run(Buffer.from('insert 2\ninsert 1\ninsert 3\n'));
    assert.deepEqual(await timeline.end_input(), []);
    assert.deepEqual(timeline.ended, {at: 3, between: true, how: {status: 0}});
    assert.equal((await timeline.run(Buffer.from('insert 4\n'))).steps, null);
    assert.equal(timeline.length, 3);
    assert.equal(listing_of(await timeline.tree_after(2)), '\t\t$\n\t1\n\t\t$\n2\n\t\t$\n\t3\n\t\t$\n');
    assert.equal(listing_of((await timeline.steps_of(1)).after), '\t\t$\n\t1\n\t\t$\n2\n\t$\n');
});

test('the timeline releases each program it no longer needs, and all of them once released', async () => {
    const {default: create_program} = await site.module('../program.js');
    const made = [];
    // Each program's module, marked once its streams close, as release does.
    const create = async (options) => {
        const module = await create_program(options);
        const close = module.close_streams;
        module.close_streams = () => {
            module.closed = true;
            close();
        };
        made.push(module);
        return module;
    };
    const timeline = await Timeline.start(site.code, {spacing: 100, create});
    const lines = Array.from({length: 3000}, (_, i) => Buffer.from(`insert ${(i * 7919) % 3001}`));
    await timeline.run(joined(lines));
    const open = () => made.filter((module) => !module.closed).length;
    // Steps back each start a replay of their own, and end the last one.
    for (let index = lines.length - 2; index > lines.length - 40; index -= 3) {
        await timeline.steps_of(index);
        // The spare program, started for the next replay, once it has.
        await timeline.programs.spare;
        assert.equal(open(), timeline.programs_held(), `back to line ${index}`);
    }
    assert.ok(made.length > 12 && timeline.programs_held() <= 3, `${made.length} made, ${timeline.programs_held()} held`);
    timeline.release();
    await new Promise((resolve) => setTimeout(resolve, 100));
    assert.equal(open(), 0);
    assert.equal(timeline.programs_held(), 0);
});
