// The program under node writes what the native program writes, byte for
// byte, and ends with the same status: on the example scripts, on seeded
// random scripts, and at a terminal.
//
//   node node_output_test.mjs program=avltree.js native=avltree examples=DIR
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import {readdirSync, readFileSync, writeFileSync} from 'node:fs';
import path from 'node:path';

import {make_script} from './scripts.mjs';
import {assert_same_run, run, scratch_folder, test_arguments} from './support.mjs';

const args = test_arguments();
const wasm = [process.execPath, args.program];
const native = [args.native];

test('the example scripts', () => {
    const names = readdirSync(args.examples).filter((name) => name.endsWith('.txt'));
    assert.ok(names.length > 0);
    for (const name of names) {
        const script = readFileSync(path.join(args.examples, name));
        assert_same_run(run(wasm, script), run(native, script), name);
    }
});

test('seeded random scripts, from files and through pipes', () => {
    for (let seed = 1; seed <= 8; seed++) {
        const script = make_script(seed, 2500);
        const through_pipe = seed % 2 === 0;
        const expected = run(native, script, {through_pipe});
        // The scripts reach every part of the command loop.
        assert.ok(expected.stdout.includes('not a command.'), `seed ${seed}`);
        assert_same_run(run(wasm, script, {through_pipe}), expected, `seed ${seed}`);
    }
});

test('input in one block, output in many', () => {
    // Enough listings that output fills the program's buffer many times.
    const lines = [];
    for (let i = 0; i < 3000; i++)
        lines.push(`insert ${(i * 7919) % 3001}`, i % 300 === 0 ? 'list' : 'delete 5');
    lines.push('list');
    const script = Buffer.from(lines.join('\n') + '\n');
    assert_same_run(run(wasm, script), run(native, script), 'the long listing script');
});

test('at a terminal', () => {
    // Standard output a pseudo-terminal: unknown words' control bytes are
    // shown in caret notation, and each answer is flushed as it is made.
    const input = path.join(scratch_folder(), 'input');
    writeFileSync(input, Buffer.from('x\x01y\ninsert 2\n\x1b[A\nlist\ninsert\x7f 3\nlist\n', 'latin1'));
    const at_terminal = (command) => {
        const line = command.map((word) => `'${word}'`).join(' ') + ` < '${input}'`;
        return run(['script', '-qec', line, '/dev/null']);
    };
    const expected = at_terminal(native);
    assert.ok(expected.stdout.includes('x^Ay: not a command.'));
    assert_same_run(at_terminal(wasm), expected, 'output at a terminal');
});

// Runs command with its standard input a pseudo-terminal on which typed was
// typed before it started, and its standard output a pipe. Its output and
// status; status 124 when it had not ended within a minute.
function run_typed_ahead(command, typed) {
    const harness = [
        'import os, subprocess, sys',
        'main_end, terminal = os.openpty()',
        'os.write(main_end, sys.stdin.buffer.read())',
        'program = subprocess.Popen(sys.argv[1:], stdin=terminal, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)',
        'os.close(terminal)',
        'try:',
        '    out, _ = program.communicate(timeout=60)',
        'except subprocess.TimeoutExpired:',
        '    program.kill()',
        '    sys.exit(124)',
        'sys.stdout.buffer.write(out)',
        'sys.exit(program.returncode)',
    ].join('\n');
    const result = spawnSync('python3', ['-c', harness, ...command], {input: typed});
    if (result.error)
        throw result.error;
    return {stdout: result.stdout.toString(), status: result.status};
}

test('at a terminal, an end of input typed ahead ends the run', () => {
    // The terminal hands over a line a read, and an end of input (^D at the
    // start of a line) as a read of nothing, once: the look ahead that asks
    // whether the next read would wait may be the read that takes it.
    const typed = Buffer.from('insert 1\nlist\n\x04');
    const expected = run_typed_ahead(native, typed);
    assert.deepEqual(expected, {stdout: '\t$\n1\n\t$\n', status: 0});
    assert.deepEqual(run_typed_ahead(wasm, typed), expected);
});

// Runs command with its standard output a socket that keeps each write as a
// packet of its own, so that they can be told apart, and its standard input
// a pipe fed input whose writer stays until the output ends with last (or
// from a file, with from_file). Its output and the size of each write.
function run_counting_writes(command, input, {last = '', from_file = false} = {}) {
    const harness = [
        'import os, socket, subprocess, sys',
        'ours, theirs = socket.socketpair(socket.AF_UNIX, socket.SOCK_SEQPACKET)',
        'script, last, from_file = sys.stdin.buffer.read(), sys.argv[1].encode(), sys.argv[2] == "1"',
        'if from_file:',
        '    stdin = open(sys.argv[3], "rb")',
        'else:',
        '    stdin, writer = os.pipe()',
        '    os.write(writer, script)',
        'program = subprocess.Popen(sys.argv[4:], stdin=stdin, stdout=theirs)',
        'theirs.close()',
        'out, writes = b"", []',
        'while True:',
        '    if not from_file and out.endswith(last) and len(out) > 0:',
        '        os.close(writer)',
        '        from_file = True',
        '    packet = ours.recv(1 << 20)',
        '    if not packet:',
        '        break',
        '    out, writes = out + packet, writes + [len(packet)]',
        'program.wait()',
        'sys.stdout.write(" ".join(map(str, writes)) + "\\n")',
        'sys.stdout.buffer.write(out)',
    ].join('\n');
    const file = path.join(scratch_folder(), 'input');
    writeFileSync(file, input);
    const result = spawnSync('python3', ['-c', harness, last, from_file ? '1' : '0', file, ...command],
        {input, maxBuffer: 1 << 30});
    if (result.error)
        throw result.error;
    const text = result.stdout.toString();
    const newline = text.indexOf('\n');
    return {writes: text.slice(0, newline).split(' ').map(Number), stdout: text.slice(newline + 1)};
}

test('output goes out in full blocks, and before the program waits', () => {
    // From a file, whose reads never wait: only when the buffer is full, and
    // at the end. musl hands a full buffer and the end of the line that
    // overflowed it on apart, and node writes each.
    const lines = 'bogus 1\n'.repeat(40000);
    const answers = 'bogus: not a command.\n'.repeat(40000);
    const from_file = run_counting_writes(wasm, lines, {from_file: true});
    assert.equal(from_file.stdout, answers);
    const full = 65536 - 64;
    const early = from_file.writes.slice(0, -1).filter(
        (size, i, writes) => size < full && !(i > 0 && writes[i - 1] >= full && size < 22));
    assert.deepEqual(early, [], `writes of ${from_file.writes.join(', ')} bytes`);
    // Commands that came together are answered together, when the program
    // is about to wait.
    const listings = '$\n$\n$\n';
    assert.deepEqual(run_counting_writes(wasm, 'list\nlist\nlist\n', {last: listings}),
        {writes: [listings.length], stdout: listings});
});
