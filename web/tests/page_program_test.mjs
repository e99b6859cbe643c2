// The page's build of the program, driven under node through the page's own
// runner (site/js/run.js): what it writes equals the native program's output
// whether it is sent a line at a time or a script at once; what step_watch
// tells of each step agrees with the listings before and after it; memory
// that runs out and a failed check end it as they end the native program;
// a released program lets go of its memory; and its standard input answers
// poll truthfully.
//
//   node --expose-gc page_program_test.mjs site=SITE_DIR native=avltree
//       probe=page_poll_probe.mjs
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {createRequire} from 'node:module';
import {readFileSync, writeFileSync} from 'node:fs';
import path from 'node:path';
import {pathToFileURL} from 'node:url';

import {spoil_stored_height} from './corrupt_heap.mjs';
import {make_random, make_script} from './scripts.mjs';
import {first_difference, run, scratch_folder, test_arguments} from './support.mjs';

const args = test_arguments();
// The runtime's node branch uses these, which an ES module lacks.
globalThis.require = createRequire(import.meta.url);
globalThis.__dirname = args.site;
const runner = await import(pathToFileURL(path.join(args.site, 'js', 'run.js')));
const code = await runner.compile_program_code(readFileSync(path.join(args.site, 'program.wasm')));

const work = scratch_folder();

// The native program's output with standard output a terminal, as the page
// is one, and without the terminal's newline translation.
function native_at_terminal(script) {
    const input = path.join(work, 'input');
    writeFileSync(input, script);
    const result = run(['script', '-qec', `stty -opost; '${args.native}' < '${input}'`, '/dev/null']);
    assert.equal(result.status, 0);
    return result.stdout;
}

// The lines of script, each with its newline; the last may have none.
function lines_of(script) {
    const lines = [];
    for (let start = 0; start < script.length;) {
        const newline = script.indexOf(0x0a, start);
        const end = newline < 0 ? script.length : newline + 1;
        lines.push(script.subarray(start, end));
        start = end;
    }
    return lines;
}

const bytes_of = (output, fd = 1) => Buffer.concat(output.filter((o) => o.fd === fd).map((o) => o.bytes));

test('a line at a time and a script at once, as the native program writes at a terminal', async () => {
    for (const seed of [1, 2, 3]) {
        const script = make_script(seed, 1500);
        const expected = native_at_terminal(script);

        const typed = await runner.start_program(code);
        const pieces = [];
        for (const line of lines_of(script))
            pieces.push(bytes_of((await typed.send(line, {by_lines: true})).output));
        const ending = await typed.end();
        pieces.push(bytes_of(ending.output));
        assert.deepEqual(ending.ended, {status: 0});
        assert.equal(first_difference(Buffer.concat(pieces), expected), null, `seed ${seed}, a line at a time`);

        const whole = await runner.start_program(code);
        const sent = bytes_of((await whole.send(script)).output);
        const rest = bytes_of((await whole.end()).output);
        assert.equal(first_difference(Buffer.concat([sent, rest]), expected), null, `seed ${seed}, at once`);
    }
});

test('a script of many blocks, and streams that are not terminals', async () => {
    // Past the input the program reads between two turns of the event loop.
    const lines = [];
    for (let i = 0; i < 60000; i++)
        lines.push(`insert ${(i * 7919) % 60013}`);
    lines.push('list', 'x\x01y');
    const script = Buffer.from(lines.join('\n') + '\n');
    const program = await runner.start_program(code, {terminal: false});
    const output = [...(await program.send(script)).output, ...(await program.end()).output];
    assert.equal(first_difference(bytes_of(output), run([args.native], script).stdout), null);
});

test('through pipes, a line at a time: what each line wrote arrives before the program waits again', async () => {
    const lines = ['insert 1', 'list', 'x', 'insert 2', 'delete 7', 'list', 'list 9'];
    const program = await runner.start_program(code, {terminal: false});
    let before = Buffer.alloc(0);
    for (let count = 1; count <= lines.length; count++) {
        const sent = bytes_of((await program.send(Buffer.from(lines[count - 1] + '\n'), {by_lines: true})).output);
        const so_far = run([args.native], Buffer.from(lines.slice(0, count).join('\n') + '\n')).stdout;
        assert.equal(first_difference(sent, so_far.subarray(before.length)), null, lines[count - 1]);
        before = so_far;
    }
});

// The tree a listing draws, as arrays indexed by in-order rank: each
// node's value and its parent's rank (-1 for the root). A subtree at depth d
// is a "$" line at d, or its left subtree at d + 1, its value's line at d and
// its right subtree at d + 1.
function parse_listing(text) {
    const lines = text.split('\n').slice(0, -1);
    const values = [];
    const parent = [];
    let next = 0;
    const subtree = (depth, up) => {
        assert.ok(next < lines.length && depth < lines.length, 'a whole listing');
        if (lines[next] === '\t'.repeat(depth) + '$') {
            next++;
            return;
        }
        const left_start = parent.length;
        subtree(depth + 1, null);
        const rank = values.length;
        values.push(Number(lines[next++].slice(depth)));
        parent.push(up);
        for (let r = left_start; r < rank; r++)
            if (parent[r] === null)
                parent[r] = rank;
        const right_start = parent.length;
        subtree(depth + 1, null);
        for (let r = right_start; r < parent.length; r++)
            if (parent[r] === null)
                parent[r] = rank;
    };
    subtree(0, -1);
    assert.equal(next, lines.length);
    return {values, parent};
}

test("the page's shapes: avltree-dot's reading and layout of the program's listings", async () => {
    const {load_layout} = await import(pathToFileURL(path.join(args.site, 'js', 'layout.js')));
    // Under node the runtime would fetch the .wasm by its path; it is handed over.
    const lay_out = await load_layout({wasmBinary: readFileSync(path.join(args.site, 'layout.wasm'))});
    const scripts = ['', 'insert 1\n', 'insert 2\ninsert 1\ninsert 3\ninsert 3\ndelete 1\n',
        make_script(7, 1500).toString('latin1'),
        Array.from({length: 5000}, (_, i) => `insert ${(i * 7919) % 4001 - 2000}`).join('\n') + '\n'];
    for (const script of scripts) {
        const listing = run([args.native], Buffer.from(script + 'list\n', 'latin1')).stdout
            .subarray(run([args.native], Buffer.from(script, 'latin1')).stdout.length);
        const shape = lay_out(listing);
        const tree = parse_listing(listing.toString());
        const trace = `a tree of ${tree.values.length}`;
        assert.deepEqual([...shape.value], tree.values, trace);
        assert.deepEqual([...shape.parent], tree.parent, trace);
        for (let rank = 0; rank < shape.count; rank++) {
            const up = shape.parent[rank];
            assert.equal(shape.depth[rank], up < 0 ? 0 : shape.depth[up] + 1, trace);
            // Each child on its own side, every node within the width.
            if (up >= 0)
                assert.ok(rank < up ? shape.x[rank] < shape.x[up] : shape.x[rank] > shape.x[up], trace);
            assert.ok(shape.x[rank] >= 0 && shape.x[rank] < shape.width, trace);
        }
    }
    // Bytes that are not one whole listing have no shape.
    for (const text of ['', '$', '\t$\n5\n', 'foo: not a command.\n$\n', '$\n$\n', 'Error!\nx.\n\n'])
        assert.equal(lay_out(Buffer.from(text)), null, JSON.stringify(text));
});

// Where find_value_intree stops in a tree: the first node on the search
// path that holds value.
function search_rank(tree, value) {
    let node = tree.parent.indexOf(-1);
    const children = tree.values.map(() => [null, null]);
    tree.parent.forEach((p, rank) => {
        if (p >= 0)
            children[p][rank < p ? 0 : 1] = rank;
    });
    while (node !== null && tree.values[node] !== value)
        node = children[node][value < tree.values[node] ? 0 : 1];
    return node;
}

test('what each step changed agrees with the listings before and after it', async () => {
    const program = await runner.start_program(code);
    const random = make_random(11);
    const listing = async () => parse_listing(bytes_of((await program.send(Buffer.from('list\n'))).output).toString());
    let before = await listing();
    let rotations_seen = {insert: 0, delete: 0};
    for (let step = 0; step < 1500; step++) {
        // Small values: equal values and hits are common.
        const value = random.below(40);
        const kind = random.chance(0.6) ? 'insert' : 'delete';
        program.begin_step();
        await program.send(Buffer.from(`${kind} ${value}\n`), {by_lines: true});
        const told = program.describe_step();
        const after = await listing();
        const trace = `step ${step}: ${kind} ${value}`;
        if (kind === 'delete' && !before.values.includes(value)) {
            assert.deepEqual(told, {changes: 0, last: null}, trace);
            continue;
        }
        assert.equal(told.changes, 1, trace);
        const last = told.last;
        assert.equal(last.kind, kind, trace);
        assert.equal(last.value, value, trace);
        if (kind === 'insert') {
            // The new node goes where the values below it end.
            assert.equal(last.added, before.values.filter((v) => v < value).length, trace);
            assert.equal(after.values[last.added], value, trace);
            assert.ok(last.rotations.length <= 1, trace);
        } else {
            assert.equal(last.removed, search_rank(before, value), trace);
            const expected = before.values.filter((_, rank) => rank !== last.removed);
            assert.deepEqual(after.values, expected, trace);
        }
        for (const rotation of last.rotations) {
            rotations_seen[kind]++;
            const [node, child, gchild] = rotation.ranks;
            assert.equal(after.values[node], rotation.at, trace);
            // What each rotation leaves: child above node, or gchild above
            // both.
            if (rotation.kind === 'single') {
                assert.equal(after.parent[node], child, trace);
            } else {
                assert.equal(after.parent[node], gchild, trace);
                assert.equal(after.parent[child], gchild, trace);
            }
        }
        // Without a rotation an insert only adds a leaf: every other node
        // keeps its parent.
        if (kind === 'insert' && last.rotations.length === 0) {
            const old_rank = (rank) => (rank < last.added ? rank : rank - 1);
            after.parent.forEach((p, rank) => {
                if (rank !== last.added)
                    assert.equal(p === -1 ? -1 : old_rank(p), before.parent[old_rank(rank)], trace);
            });
        }
        before = after;
    }
    assert.ok(rotations_seen.insert > 20 && rotations_seen.delete > 20, JSON.stringify(rotations_seen));
});

test('the history: its lines as sent, and the trees made again equal to those asked for at once', async () => {
    const {History, ask_for_tree} = await import(pathToFileURL(path.join(args.site, 'js', 'history.js')));
    const history = new History(code, 2 ** 31, {budget: 4096});
    const live = await runner.start_program(code);
    const script = make_script(9, 400);
    // A script's block, then typed lines, each a block of its own.
    const blocks = [script.subarray(0, script.lastIndexOf(0x0a) + 1), Buffer.from('insert 5\n'), Buffer.from('\n'),
        Buffer.from('delete 5\n')];
    const trees = [];
    for (const block of blocks) {
        const first = history.add_lines(block);
        for (let index = first; index < history.length; index++) {
            live.begin_step();
            await live.send(history.bytes(index, index + 1), {by_lines: true});
            const tree = await ask_for_tree(live);
            trees.push(tree);
            history.set_tree(index, tree);
        }
    }
    assert.equal(Buffer.from(history.bytes(0, history.length)).toString('latin1'), Buffer.concat(blocks).toString('latin1'));
    assert.equal(history.length, trees.length);
    assert.deepEqual(Buffer.from(history.line(history.length - 3)), Buffer.from('insert 5'));
    assert.deepEqual(Buffer.from(history.line(history.length - 2)), Buffer.from(''));
    // Slices end at a line's end, hold 64 KiB at most unless one line does,
    // and never span two blocks.
    for (let start = 0; start < history.length; start += 37) {
        const end = history.slice_end(start, history.length);
        assert.ok(end > start && history.bytes(start, end).at(-1) === 0x0a);
    }
    // The budget kept few trees; those forgotten are made again alike.
    assert.ok(history.trees.size < trees.length / 4, String(history.trees.size));
    for (let index = 0; index < history.length; index += 23) {
        const again = await history.tree_after(index);
        assert.deepEqual(Buffer.from(again.listing), Buffer.from(trees[index].listing), `step ${index}`);
        assert.deepEqual(again.described, trees[index].described, `step ${index}`);
    }
    // A tree being made again when it is abandoned, or once the history is
    // released, is not made: no program of the history's runs on.
    const forgotten = [...trees.keys()].find((index) => !history.trees.has(index));
    const abandoned = history.tree_after(forgotten);
    history.abandon_replays();
    assert.equal(await abandoned, null);
    history.release();
    assert.equal(await history.tree_after(forgotten), null);
    assert.equal(history.trees.has(forgotten), false);
    assert.equal(history.runs.size, 0);
});

test('the named rotations of small trees', async () => {
    const cases = [
        {name: 'single after inserts', lines: ['insert 1', 'insert 2', 'insert 3'],
            last: {kind: 'insert', value: 3, added: 2, rotations: [{kind: 'single', at: 1, ranks: [0, 1]}]}},
        {name: 'double after inserts', lines: ['insert 3', 'insert 1', 'insert 2'],
            last: {kind: 'insert', value: 2, added: 1, rotations: [{kind: 'double', at: 3, ranks: [2, 0, 1]}]}},
        {name: 'single after a delete', lines: ['insert 2', 'insert 1', 'insert 3', 'insert 4', 'delete 1'],
            last: {kind: 'delete', value: 1, removed: 0, rotations: [{kind: 'single', at: 2, ranks: [0, 1]}]}},
        {name: 'double after a delete', lines: ['insert 2', 'insert 1', 'insert 4', 'insert 3', 'delete 1'],
            last: {kind: 'delete', value: 1, removed: 0, rotations: [{kind: 'double', at: 2, ranks: [0, 2, 1]}]}},
        {name: 'the predecessor moves up', lines: ['insert 2', 'insert 1', 'insert 3', 'delete 2'],
            last: {kind: 'delete', value: 2, removed: 1, rotations: []}},
        {name: 'the last node', lines: ['insert 9', 'delete 9'],
            last: {kind: 'delete', value: 9, removed: 0, rotations: []}},
        // Equal values: the new 5 goes left of both, and the delete takes
        // the first 5 on the search path, the root's.
        {name: 'equal values', lines: ['insert 5', 'insert 5', 'insert 5'],
            last: {kind: 'insert', value: 5, added: 0, rotations: [{kind: 'single', at: 5, ranks: [2, 1]}]}},
        {name: 'an equal value deleted', lines: ['insert 5', 'insert 5', 'insert 5', 'delete 5'],
            last: {kind: 'delete', value: 5, removed: 1, rotations: []}},
    ];
    for (const c of cases) {
        const program = await runner.start_program(code);
        for (const line of c.lines) {
            program.begin_step();
            await program.send(Buffer.from(line + '\n'), {by_lines: true});
        }
        assert.deepEqual(program.describe_step(), {changes: 1, last: {...c.last, unrecorded: 0}}, c.name);
    }
    // A step of several commands tells of the last change and counts all.
    const program = await runner.start_program(code);
    program.begin_step();
    await program.send(Buffer.from('insert 1\ninsert 2\nlist\ninsert 3\ndelete 7\n'));
    const told = program.describe_step();
    assert.equal(told.changes, 3);
    assert.equal(told.last.value, 3);
});

test('a released program stops where it stands and lets go of its memory, whether it waits, runs or has ended', async () => {
    const waiting = await runner.start_program(code);
    await waiting.send(Buffer.from('insert 1\n'));
    const running = await runner.start_program(code);
    const script = Buffer.from('x\n'.repeat(1 << 18));
    const under_way = running.send(script);
    // It sleeps for a turn of the event loop after each 256 KiB of input.
    while (running.output.length === 0)
        await new Promise((resolve) => setTimeout(resolve));
    const ended = await runner.start_program(code);
    await ended.end();
    const memories = [waiting, running, ended].map((program) => new WeakRef(program.module.HEAPU8.buffer));
    for (const program of [waiting, running, ended])
        program.release();
    const {output, ended: how} = await under_way;
    assert.deepEqual(how, {released: true});
    const written = bytes_of(output).length;
    assert.ok(written > 0 && written < 'x: not a command.\n'.length * (1 << 18), String(written));
    await new Promise((resolve) => setTimeout(resolve, 50));
    assert.deepEqual(running.output, []);
    assert.deepEqual(await waiting.send(Buffer.from('list\n')), {output: [], ended: {released: true}});
    assert.equal(waiting.describe_step(), null);
    assert.deepEqual(ended.ended, {status: 0});
    globalThis.gc();
    assert.deepEqual(memories.map((memory) => memory.deref() === undefined), [true, true, true]);
});

test('whether every line a program took ran whole: at a line\'s end, and within a line, short or long', async () => {
    const program = await runner.start_program(code);
    const sent = async (text) => {
        await program.send(Buffer.from(text), {by_lines: true});
        return program.ran_lines_taken();
    };
    assert.equal(program.ran_lines_taken(), true);
    // A line longer than 1023 bytes is read in pieces, each run on its own.
    assert.deepEqual([await sent('insert 1\n'), await sent('insert'), await sent(' 2\n'), await sent(' '.repeat(3000)),
        await sent('list' + ' '.repeat(3000) + '\n')], [true, false, true, false, true]);
    program.release();
});

test('memory that runs out: the failure report, and status 1', async () => {
    const messages = ['insert_value_totree_1: malloc failed.', 'accept_command: malloc failed.',
        'execute_command: malloc failed.', 'Failed to malloc in expand_name.'];
    for (const by_lines of [false, true]) {
        const program = await runner.start_program(code, {memory_limit: runner.smallest_memory_limit});
        let output = [];
        for (let i = 0; program.ended === null; i++) {
            const batch = by_lines ? `insert ${i}\n` : Array.from({length: 10000}, (_, j) => `insert ${j}\n`).join('');
            output.push(...(await program.send(Buffer.from(batch), {by_lines})).output);
        }
        const written = bytes_of(output).toString();
        assert.ok(messages.some((message) => written === `Error!\n${message}\n\n`), JSON.stringify(written));
        assert.deepEqual(program.ended, {status: 1});
        assert.equal(program.describe_step(), null);
        // accept_command allocates before it reads: then every line taken
        // ran, and the program ended between two.
        if (by_lines)
            assert.equal(program.ran_lines_taken(), written === 'Error!\naccept_command: malloc failed.\n\n', written);
    }
});

test('a failed check: the lines listed before it, the report on standard error, and no status', async () => {
    const program = await runner.start_program(code);
    await program.send(Buffer.from('insert 5\ninsert 987654321\n'));
    assert.ok(spoil_stored_height(program.module.HEAP32, 987654321));
    const {output, ended} = await program.send(Buffer.from('list\ninsert 1\n'));
    assert.equal(bytes_of(output, 1).toString(), '\t$\n5\n');
    assert.match(bytes_of(output, 2).toString(),
        /^Assertion failed: node->height == calc_chlnbased_tnheight\(node\), file avltree, line \d+\n$/);
    assert.equal(ended.failure, 'check');
    assert.equal(program.ran_lines_taken(), false);
});

test('standard input answers poll: ready when bytes wait or input has ended', async () => {
    globalThis.__dirname = path.dirname(args.probe);
    const probe = (await import(pathToFileURL(args.probe))).default;
    const probe_code = await runner.compile_program_code(readFileSync(args.probe.replace(/\.mjs$/, '.wasm')));
    const program = await runner.start_program(probe_code, {create: probe, terminal: false});
    // The probe flushes what it says before it reads, so that each step
    // brings all it saw.
    assert.equal(bytes_of(program.startup_output).toString(), 'waiting\n');
    const said = async (step) => bytes_of((await step).output).toString();
    assert.equal(await said(program.send(Buffer.from('a\nb\n'))), 'got a\nready\ngot b\nwaiting\n');
    assert.equal(await said(program.end()), 'end, ready\n');
    assert.deepEqual(program.ended, {status: 0});
});
