// What the node tests share: their arguments, running a program over pipes,
// and comparing two runs byte for byte.
import {spawnSync} from 'node:child_process';
import assert from 'node:assert/strict';
import {closeSync, mkdtempSync, openSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import path from 'node:path';

/// The test's arguments, given as name=value after the script's path.
export function test_arguments() {
    const args = {};
    for (const arg of process.argv.slice(2)) {
        const at = arg.indexOf('=');
        args[arg.slice(0, at)] = arg.slice(at + 1);
    }
    return args;
}

/// A folder for the test's files, removed when the test process ends.
export function scratch_folder() {
    const folder = mkdtempSync(path.join(tmpdir(), 'avltree-test-'));
    process.on('exit', () => rmSync(folder, {recursive: true, force: true}));
    return folder;
}

let input_folder = null;

/// Runs command (an array: program and arguments) with input (bytes, or
/// nothing) on standard input, from a file, so that a program that stops
/// reading early leaves no writer behind; with through_pipe, from a pipe
/// that cat fills. Returns its stdout and stderr as Buffers and its status,
/// or the signal that ended it.
export function run(command, input = Buffer.alloc(0), {through_pipe = false} = {}) {
    input_folder ??= scratch_folder();
    const file = path.join(input_folder, 'input');
    writeFileSync(file, input);
    let result;
    if (through_pipe) {
        const line = command.map((word) => `'${word}'`).join(' ');
        result = spawnSync('bash', ['-c', `cat '${file}' | ${line}`], {maxBuffer: 1 << 30});
    } else {
        const stdin = openSync(file, 'r');
        result = spawnSync(command[0], command.slice(1), {stdio: [stdin, 'pipe', 'pipe'], maxBuffer: 1 << 30});
        closeSync(stdin);
    }
    if (result.error)
        throw result.error;
    return {stdout: result.stdout, stderr: result.stderr, status: result.status, signal: result.signal};
}

/// Where two byte strings first differ, as "byte N (line L): ..." with a
/// little of each side, or null when they are equal.
export function first_difference(actual, expected) {
    if (actual.equals(expected))
        return null;
    let i = 0;
    while (i < actual.length && i < expected.length && actual[i] === expected[i])
        i++;
    let line = 1;
    for (let j = 0; j < i; j++)
        if (expected[j] === 0x0a)
            line++;
    const show = (bytes) => JSON.stringify(bytes.subarray(Math.max(0, i - 20), i + 40).toString('latin1'));
    return `byte ${i} (line ${line}) of ${actual.length} against ${expected.length}: ${show(actual)} against ${show(expected)}`;
}

/// Asserts that two runs wrote the same bytes to each stream and ended the
/// same way.
export function assert_same_run(actual, expected, what) {
    assert.equal(first_difference(actual.stdout, expected.stdout), null, `${what}: standard output`);
    assert.equal(first_difference(actual.stderr, expected.stderr), null, `${what}: standard error`);
    assert.equal(actual.status, expected.status, `${what}: exit status`);
    assert.equal(actual.signal, expected.signal, `${what}: signal`);
}
