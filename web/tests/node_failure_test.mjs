// The program under node when things go wrong: standard streams that can't
// be read or written, a failed consistency check, memory that runs out; and
// what poll says of standard input, which the program asks before it waits.
//
//   node node_failure_test.mjs program=avltree.js native=avltree
//       small_memory=avltree_small_memory.js
//       corrupting=avltree_corrupting.js native_corrupting=avltree_corrupting
//       probe=poll_probe.js native_probe=poll_probe
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {spawn, spawnSync} from 'node:child_process';
import {closeSync, openSync, rmSync, writeFileSync, writeSync} from 'node:fs';
import path from 'node:path';

import {make_script} from './scripts.mjs';
import {assert_same_run, run, scratch_folder, test_arguments} from './support.mjs';

const args = test_arguments();
const on_node = (program) => [process.execPath, program];
const wasm = on_node(args.program);
const native = [args.native];

const work = scratch_folder();

function scratch_file(name, bytes) {
    const file = path.join(work, name);
    writeFileSync(file, bytes);
    return file;
}

// Runs command with the given descriptors as its standard streams
// ('pipe' where none is given).
function run_with(command, stdio) {
    const result = spawnSync(command[0], command.slice(1), {stdio, maxBuffer: 1 << 30});
    if (result.error)
        throw result.error;
    return {stdout: result.stdout ?? Buffer.alloc(0), stderr: result.stderr, status: result.status,
        signal: result.signal};
}

const listing_script = (() => {
    const lines = [];
    for (let i = 0; i < 20000; i++)
        lines.push(`insert ${i}`);
    lines.push('list');
    return scratch_file('listing', lines.join('\n') + '\n');
})();

test('standard streams that fail, as the native program meets them', () => {
    const cases = [
        {name: 'standard input a directory', stdin: () => openSync('/', 'r'), stdout: () => 'pipe'},
        {name: 'standard output a full device', stdin: () => openSync(listing_script, 'r'),
            stdout: () => openSync('/dev/full', 'w')},
    ];
    for (const c of cases) {
        const open = () => [c.stdin(), c.stdout(), 'pipe'];
        const expected = run_with(native, open());
        assert.equal(expected.status, 1, c.name);
        assert_same_run(run_with(wasm, open()), expected, c.name);
    }
});

test('a reader that has gone, with SIGPIPE ignored', () => {
    // Output far beyond what a pipe holds, into a reader that reads nothing.
    const through_gone_reader = (command) => {
        const line = command.map((word) => `'${word}'`).join(' ');
        return run(['bash', '-c', `trap '' PIPE; ${line} < '${listing_script}' | true; exit \${PIPESTATUS[0]}`]);
    };
    const expected = through_gone_reader(native);
    assert.equal(expected.stderr.toString(), 'avltree: write error: Broken pipe\n');
    assert_same_run(through_gone_reader(wasm), expected, 'a gone reader');
});

test('what node does differently', () => {
    // Node ignores SIGPIPE, so a gone reader is a write error even where the
    // native program would end by that signal.
    const gone = run(['bash', '-c', `'${wasm[0]}' '${wasm[1]}' < '${listing_script}' | true; exit \${PIPESTATUS[0]}`]);
    assert.equal(gone.stderr.toString(), 'avltree: write error: Broken pipe\n');
    assert.equal(gone.status, 1);
    // Node opens /dev/null on a standard stream that is closed when it
    // starts: output is lost without an error, and input is empty.
    const closed_output = run(['bash', '-c', `'${wasm[0]}' '${wasm[1]}' < '${listing_script}' >&-`]);
    assert.equal(closed_output.status, 0);
    assert.equal(closed_output.stderr.length, 0);
    const closed_input = run(['bash', '-c', `'${wasm[0]}' '${wasm[1]}' <&-`]);
    assert.equal(closed_input.status, 0);
    assert.equal(closed_input.stdout.length, 0);
});

test('a failed consistency check: the lines listed before it, the report, SIGABRT', () => {
    const scripts = [
        Buffer.from('insert 1\ninsert 2\ninsert 3\nlist\n'),
        Buffer.from('insert 5\nlist\ninsert 3\ninsert 8\ninsert 9\ninsert 10\ninsert 11\nlist\n'),
        make_script(4, 2500),
    ];
    for (const [i, script] of scripts.entries()) {
        const expected = run([args.native_corrupting], script);
        assert.equal(expected.signal, 'SIGABRT', `script ${i}`);
        assert.match(expected.stderr.toString(), /^Assertion failed: /, `script ${i}`);
        assert_same_run(run(on_node(args.corrupting), script), expected, `script ${i}`);
    }
});

test('memory that runs out: the failure report and status 1', () => {
    // The small-memory build holds some hundred thousand nodes. Whichever
    // allocation fails first names itself in the one message.
    const messages = ['insert_value_totree_1: malloc failed.', 'accept_command: malloc failed.',
        'execute_command: malloc failed.', 'Failed to malloc in expand_name.'];
    const head = 'insert 7\ninsert 3\nlist\n';
    const lines = [head];
    for (let i = 0; i < 1500000; i++)
        lines.push(`insert ${i}\n`);
    const script = scratch_file('many-inserts', lines.join(''));
    const result = run_with(on_node(args.small_memory), [openSync(script, 'r'), 'pipe', 'pipe']);
    const listed = run(native, Buffer.from(head)).stdout.toString();
    const output = result.stdout.toString();
    assert.ok(output.startsWith(listed + 'Error!\n'), JSON.stringify(output.slice(0, 200)));
    assert.ok(messages.map((message) => `${message}\n\n`).includes(output.slice(listed.length + 7)),
        JSON.stringify(output.slice(listed.length)));
    assert.equal(result.stderr.length, 0);
    assert.equal(result.status, 1);
});

// Runs command with its standard input a FIFO, and takes steps: each step
// writes its input (null: closes the FIFO) once all that command wrote
// ends with the step's text. Resolves to all it wrote and its status.
async function converse(command, steps) {
    const fifo = path.join(work, 'fifo');
    rmSync(fifo, {force: true});
    assert.equal(spawnSync('mkfifo', [fifo]).status, 0);
    const line = command.map((word) => `'${word}'`).join(' ');
    const child = spawn('sh', ['-c', `exec ${line} < '${fifo}'`], {stdio: ['ignore', 'pipe', 'inherit']});
    const writer = openSync(fifo, 'w');
    let seen = '';
    const take_steps = () => {
        while (steps.length > 0 && seen.endsWith(steps[0][0])) {
            const input = steps.shift()[1];
            if (input === null)
                closeSync(writer);
            else
                writeSync(writer, input);
        }
    };
    const ended = new Promise((resolve) => child.on('close', (status) => resolve({seen, status})));
    child.stdout.on('data', (data) => {
        seen += data.toString();
        take_steps();
    });
    take_steps();
    return ended;
}

test('through a pipe, the answers go out before the rest of a line across the input buffer\'s edge is waited for',
    {timeout: 120000}, async () => {
        // One write: commands, blank lines and a list, up to 96 bytes short of
        // 64 KiB, then a word whose newline has not come. The program's input
        // buffer ends inside the word, and the pipe holds the word's rest.
        const head = 'insert 2\ninsert 1\ninsert 3\ndelete 9\n';
        const commands = head + '\n'.repeat(65536 - 96 - head.length - 5) + 'list\n' + 'w'.repeat(196);
        const steps = () => [['', commands], ['\t\t$\n\t1\n\t\t$\n2\n\t\t$\n\t3\n\t\t$\n', null]];
        const expected = await converse(native, steps());
        assert.equal(expected.status, 0);
        assert.deepEqual(await converse(wasm, steps()), expected);
    });

function talk_to_probe(command) {
    return converse(command, [['waiting, 0 at hand\n', 'a\nb\n'],
        ['got a\nready, 2 at hand\ngot b\nwaiting, 0 at hand\n', null]]).then(({seen}) => seen);
}

test('through a pipe, each answer arrives before the program waits for the next line', async () => {
    // Each step's input is written only once the answers to the last one
    // have come.
    const steps = () => [['', 'insert 2\nlist\n'], ['\t$\n2\n\t$\n', 'insert 1\nfoo\n'],
        ['foo: not a command.\n', 'list\n'], ['\t\t$\n\t1\n\t\t$\n2\n\t$\n', null]];
    const expected = await converse(native, steps());
    assert.equal(expected.status, 0);
    assert.deepEqual(await converse(wasm, steps()), expected);
});

test('poll and FIONREAD on standard input: ready when bytes wait or input has ended, and the bytes at hand', async () => {
    const transcript = 'waiting, 0 at hand\ngot a\nready, 2 at hand\ngot b\nwaiting, 0 at hand\nend, ready, 0 at hand\n';
    assert.equal(await talk_to_probe([args.native_probe]), transcript, 'native');
    assert.equal(await talk_to_probe(on_node(args.probe)), transcript, 'under node');
    // A file is ready at every look, at its end too. Linux counts the bytes
    // up to its end; under node a file's count is as many as any read asks
    // for, since a read of it never waits either way.
    const file = scratch_file('two-lines', 'a\nb\n');
    const from_file = (counts) => `ready, ${counts[0]} at hand\ngot a\nready, ${counts[1]} at hand\ngot b\n` +
        `ready, ${counts[2]} at hand\nend, ready, ${counts[2]} at hand\n`;
    const all = 2 ** 31 - 1;
    for (const [command, counts] of [[[args.native_probe], [4, 2, 0]], [on_node(args.probe), [all, all, all]]]) {
        const result = run_with(command, [openSync(file, 'r'), 'pipe', 'inherit']);
        assert.equal(result.stdout.toString(), from_file(counts), command.join(' '));
    }
});
