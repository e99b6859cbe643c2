// The page's check of a student's program (answer_check.cpp, in the site's
// layout module) against avltree-diff itself: for each program, given the
// output it writes for the check's input, the page says byte for byte what
// avltree-diff says of it, the report on standard output or the failure on
// standard error, and finds the same line.
//
//   node check_test.mjs site=SITE_DIR native=avltree diff=avltree-diff
//       faulty=FAULTY_DIR
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import {createRequire} from 'node:module';
import {chmodSync, mkdirSync, readFileSync, writeFileSync} from 'node:fs';
import path from 'node:path';
import {pathToFileURL} from 'node:url';

import {run, scratch_folder, test_arguments} from './support.mjs';

const args = test_arguments();
// The runtime's node branch uses these, which an ES module lacks.
globalThis.require = createRequire(import.meta.url);
globalThis.__dirname = args.site;
const {default: create_layout} = await import(pathToFileURL(path.join(args.site, 'layout.js')));
const module = await create_layout({wasmBinary: readFileSync(path.join(args.site, 'layout.wasm'))});

const work = scratch_folder();
// The names the page gives: avltree-diff gives the same to a script called
// "the session" and a program called "your program", found on the PATH.
const script_name = 'the session';
const their_name = 'your program';
const bin = path.join(work, 'bin');
mkdirSync(bin);

function copy_in(bytes) {
    const at = module._malloc(Math.max(1, bytes.length));
    module.HEAPU8.set(bytes, at);
    return at;
}
const text_out = () => Buffer.from(module.HEAPU8.slice(module._check_text(), module._check_text() + module._check_text_size()));
const c_string = (text) => copy_in(Buffer.from(`${text}\0`));

function check_script(script) {
    assert.equal(module._make_check_script(copy_in(script), script.length), 1);
    return text_out();
}

// What the page finds, given the outputs: {found, line, kind, text}.
function page_check(script, ours, theirs) {
    const found = module._check_answers(copy_in(script), script.length, copy_in(ours), ours.length, 0, copy_in(theirs),
        theirs.length, c_string(script_name), c_string(their_name));
    return {found, line: module._check_line(), kind: module._check_kind(), text: text_out().toString('latin1')};
}

// A program as a shell command line, installed as "your program".
function install(command) {
    const file = path.join(bin, their_name);
    writeFileSync(file, `#!/bin/sh\n${command}\n`);
    chmodSync(file, 0o755);
}

const faulty = (name) => `exec '${path.join(args.faulty, `faulty_${name}`)}'`;
const stand_in = (...words) => `exec '${path.join(args.faulty, 'stand_in')}' ${words.map((word) => `'${word}'`).join(' ')}`;

const mixed = 'insert 50\ninsert 30\ninsert 70\ninsert 20\ninsert 40\ninsert 35\ninsert 50\nhello\ndelete 30\n' +
    'insert 80\ndelete 70\ninsert 10\ninsert 5\nlist\n';
const equal_values = 'insert 5\ninsert 3\ninsert 5\ninsert 9\ninsert 5\ninsert 1\ndelete 5\n';
const ascending = Array.from({length: 12}, (_, i) => `insert ${i + 1}\n`).join('');

// Each program, the script, and where avltree-diff finds it parts (0: it
// agrees) and the kind of difference of the trees there (tree_diff.h's
// DifferenceKind; -1: no trees compared).
const cases = [
    {what: 'avltree itself', program: `exec '${args.native}'`, script: mixed, line: 0, kind: -1},
    {what: 'equal values placed on the right', program: faulty('equal_right'), script: equal_values, line: 5, kind: 5},
    {what: 'a height not refreshed after a rotation', program: faulty('forgotten_height'), script: ascending,
        line: 6, kind: 4},
    {what: "a two-child delete taking the successor's value", program: faulty('successor_delete'), script: mixed,
        line: 9, kind: 3},
    {what: 'a lone right subtree lost on unlinking', program: faulty('lost_subtree'), script: mixed, line: 11, kind: 1},
    {what: 'a double rotation that hangs the subtrees wrongly', program: faulty('wrong_double_rotation'),
        script: mixed, line: 6, kind: 3},
    {what: 'an answer of its own to an unknown word', program: faulty('own_message'), script: mixed, line: 8, kind: -1},
    {what: 'a control byte for each empty subtree', program: faulty('binary_output'), script: mixed, line: 1,
        kind: -1},
    {what: 'an answer at the end of its input', program: faulty('answer_at_end'), script: mixed, line: 14, kind: 0},
    {what: 'an answer at the end of the input of one line', program: faulty('answer_at_end'), script: 'insert 1\n',
        line: 1, kind: 0},
    {what: "another value in the first line's tree", program: `'${args.native}' | sed 's/^50$/51/'`, script: mixed,
        line: 1, kind: 3},
    {what: "output that stops after an answer to a word with a control byte, quoted as it came",
        program: `'${args.native}' | head -c 20`, script: 'a\x01b\n', line: 1, kind: -1},
    {what: 'output that is no listing at all', program: stand_in('unended', 'hello'), script: mixed, line: 1,
        kind: -1},
    {what: 'nothing written', program: stand_in('record', '/dev/null'), script: mixed, line: 1, kind: -1},
    {what: 'the output cut short in a listing', program: `'${args.native}' | head -c 40`, script: mixed, line: 3,
        kind: -1, cut: true},
];

test("the page's check says what avltree-diff says of each program's output", () => {
    const script_file = path.join(work, script_name);
    for (const c of cases) {
        const script = Buffer.from(c.script);
        const input = check_script(script);
        install(c.program);
        const ours = run([args.native], input).stdout;
        const theirs = run([path.join(bin, their_name)], input).stdout;
        const page = page_check(script, ours, theirs);
        writeFileSync(script_file, script);
        const diff = spawnSync(args.diff, [script_name, '--', their_name],
            {cwd: work, env: {...process.env, PATH: `${bin}:${process.env.PATH}`}});
        assert.ok(diff.status === 0 || diff.status === 1 || diff.status === 2, c.what);
        assert.equal(page.found, diff.status, c.what);
        const expected = diff.status === 2 ? diff.stderr.toString('latin1').replace(/^avltree-diff: /, '') :
            diff.stdout.toString('latin1');
        // avltree-diff's report comes from a run of its own that lists only
        // before and after the line, so a cut falls elsewhere in what it quotes.
        const unquoted = (text) => (c.cut ? text.replace(/^ {8}.*\n/gm, '') : text);
        assert.equal(unquoted(page.text), unquoted(expected), c.what);
        assert.equal(page.line, c.line, c.what);
        assert.equal(page.kind, c.kind, c.what);
    }
});

test('the check input: the script with a list after every line that ends', () => {
    for (const [script, input] of [['', ''], ['insert 1\n', 'insert 1\nlist\n'],
        ['insert 1\r\nfoo\nlist\n', 'insert 1\r\nlist\nfoo\nlist\nlist\nlist\n'], ['insert 1\ninsert 2', 'insert 1\nlist\ninsert 2']])
        assert.equal(check_script(Buffer.from(script)).toString(), input, JSON.stringify(script));
});

test("the trees after the line found, each node's differing and the parting node", () => {
    const script = Buffer.from(mixed);
    const input = check_script(script);
    const ours = run([args.native], input).stdout;
    const theirs = run([path.join(args.faulty, 'faulty_lost_subtree')], input).stdout;
    const page = page_check(script, ours, theirs);
    assert.equal(page.line, 11);
    const tree = (side) => {
        const count = module._check_tree_size(side);
        const ints = (pointer) => [...module.HEAP32.slice(pointer >> 2, (pointer >> 2) + count)];
        return {values: ints(module._check_tree_values(side)), lefts: ints(module._check_tree_lefts(side)),
            rights: ints(module._check_tree_rights(side)), root: module._check_tree_root(side),
            differs: [...module.HEAPU8.slice(module._check_tree_differs(side), module._check_tree_differs(side) + count)],
            parting: module._check_tree_parting(side)};
    };
    // After "delete 70": ours keeps 80, its lone right child, where 70 was;
    // theirs loses it.
    const here = tree(0);
    const there = tree(1);
    // 40 at the root, 20 left of it with 35 right of 20, the second 50
    // right of 40 with the first left of it and, in ours, 80 right of it.
    assert.deepEqual(here.values, [20, 35, 40, 50, 50, 80]);
    assert.deepEqual([here.root, here.lefts, here.rights], [2, [-1, -1, 0, -1, 3, -1], [1, -1, 4, -1, 5, -1]]);
    assert.deepEqual(there.values, [20, 35, 40, 50, 50]);
    assert.deepEqual([there.root, there.lefts, there.rights], [2, [-1, -1, 0, -1, 3], [1, -1, 4, -1, -1]]);
    assert.equal(here.values[here.parting], 80);
    // Where they part: right of the root, and right again.
    assert.deepEqual([...module.HEAPU8.slice(module._check_path(), module._check_path() + module._check_path_size())],
        [1, 1]);
    assert.equal(there.parting, -1);
    assert.deepEqual(here.differs.map((differs, node) => (differs ? here.values[node] : null)).filter((v) => v !== null),
        [80]);
    assert.ok(there.differs.every((differs) => !differs));
});

test('when avltree itself fails, the check says so, as avltree-diff does', () => {
    const script = Buffer.from(mixed);
    const input = check_script(script);
    const ours = run([args.native], input).stdout;
    const found = module._check_answers(copy_in(script), script.length, copy_in(ours), ours.length, 1, copy_in(ours),
        ours.length, c_string(script_name), c_string(their_name));
    assert.equal(found, 3);
    assert.equal(text_out().toString(), 'avltree exited with status 1\n');
});

test("a session whose listings would hold more values than avltree-diff lists after every line gets no check input", () => {
    // 200 inserts and then m lines of no command: their listings hold
    // 200 * 201 / 2 + 200 m values, and avltree-diff lists after every line
    // while that is at most 1,000,000 + 100 (200 + m), up to m = 9,999.
    const inserts = Array.from({length: 200}, (_, i) => `insert ${i}\n`).join('');
    for (const [m, made] of [[9999, 1], [10000, 0]]) {
        const script = Buffer.from(inserts + 'x\n'.repeat(m));
        assert.equal(module._make_check_script(copy_in(script), script.length), made, `${m} lines`);
        assert.equal(module._check_text_size(), made === 1 ? script.length + 5 * (200 + m) : 0, `${m} lines`);
    }
});
