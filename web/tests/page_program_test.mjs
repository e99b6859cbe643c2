// The page's build of the program, driven under node through the page's own
// runner (site/js/run.js): what it writes equals the native program's output
// whether it is sent a line at a time or a script at once; what step_watch
// tells of each step agrees with the listings before and after it; memory
// that runs out and a failed check end it as they end the native program;
// a released program lets go of its memory; its standard input answers
// poll truthfully; and the command table it reads lines by.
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
import {load_layout} from './listing_layout.mjs';
import {make_script} from './scripts.mjs';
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
    const {default: create_layout} = await import(pathToFileURL(path.join(args.site, 'layout.js')));
    // Under node the runtime would fetch the .wasm by its path; it is handed over.
    const lay_out = await load_layout(create_layout, {wasmBinary: readFileSync(path.join(args.site, 'layout.wasm'))});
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
        const output = [];
        for (let i = 0; program.ended === null; i++) {
            const batch = by_lines ? `insert ${i}\n` : Array.from({length: 10000}, (_, j) => `insert ${j}\n`).join('');
            output.push(...(await program.send(Buffer.from(batch), {by_lines})).output);
        }
        const written = bytes_of(output).toString();
        assert.ok(messages.some((message) => written === `Error!\n${message}\n\n`), JSON.stringify(written));
        assert.deepEqual(program.ended, {status: 1});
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

test('the command table: each row\'s word and rule, and the row a line\'s word names', async () => {
    const program = await runner.start_program(code);
    const module = program.module;
    const string_at = (at) => Buffer.from(module.HEAPU8.subarray(at, module.HEAPU8.indexOf(0, at))).toString();
    const rows = [];
    for (let row = 0; row < module._command_table_size(); row++)
        rows.push([string_at(module._command_table_word(row)), module._command_table_rule(row)]);
    assert.deepEqual(rows, [['list', 0], ['insert', 1], ['delete', 1]]);
    assert.equal(module._command_table_word(rows.length), 0);
    assert.equal(module._command_table_rule(-1), -1);
    const read = (line) => {
        module.HEAPU8.set(Buffer.from(line), module._command_line_text());
        const at = module._read_command_line(line.length) >> 2;
        return [module.HEAP32[at + 8], module.HEAP32[at + 9]];
    };
    assert.deepEqual(['list 3', ' delete 7', 'insert', 'lists', ''].map(read), [[0, 0], [2, 1], [1, 1], [-1, 0], [-1, 0]]);
    program.release();
});

test('standard input answers poll and FIONREAD: ready when bytes wait or input has ended, and the bytes queued', async () => {
    globalThis.__dirname = path.dirname(args.probe);
    const probe = (await import(pathToFileURL(args.probe))).default;
    const probe_code = await runner.compile_program_code(readFileSync(args.probe.replace(/\.mjs$/, '.wasm')));
    const program = await runner.start_program(probe_code, {create: probe, terminal: false});
    // The probe flushes what it says before it reads, so that each step
    // brings all it saw.
    assert.equal(bytes_of(program.startup_output).toString(), 'waiting, 0 at hand\n');
    const said = async (step) => bytes_of((await step).output).toString();
    assert.equal(await said(program.send(Buffer.from('a\nb\n'))),
        'got a\nready, 2 at hand\ngot b\nwaiting, 0 at hand\n');
    assert.equal(await said(program.end()), 'end, ready, 0 at hand\n');
    assert.deepEqual(program.ended, {status: 0});
});
