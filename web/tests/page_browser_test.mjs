// The page in headless chromium, driven as a reader drives it: from the
// keyboard, the file picker and dropped files, compared with the native
// program's output. One group of cases a run:
//
//   node page_browser_test.mjs group=session|failures|scripts|releases chromium=PATH
//       site=SITE_DIR native=avltree examples=DIR artifacts=DIR
//
// Screenshots and the browser's log go to artifacts.
import {test, before, after} from 'node:test';
import assert from 'node:assert/strict';
import {mkdirSync, readFileSync, readdirSync, writeFileSync} from 'node:fs';
import path from 'node:path';

import {launch, serve} from './browser.mjs';
import {spoil_stored_height} from './corrupt_heap.mjs';
import {make_random} from './scripts.mjs';
import {run, scratch_folder, test_arguments} from './support.mjs';

const args = test_arguments();
mkdirSync(args.artifacts, {recursive: true});
const work = scratch_folder();
let site;
let browser;

before(async () => {
    site = await serve(args.site);
    browser = await launch({executable: args.chromium, log_file: path.join(args.artifacts, `browser-${args.group}.log`)});
});

const pages = [];

after(async () => {
    await browser?.close();
    site?.close();
    // No page threw an exception anywhere.
    assert.deepEqual(pages.flatMap((page) => page.errors), []);
});

// The native program's output for script (text), through pipes, or with
// standard output a terminal, as the page's is, without newline translation.
function native(script, {at_terminal = false} = {}) {
    const bytes = Buffer.from(script, 'latin1');
    if (!at_terminal)
        return run([args.native], bytes).stdout;
    const input = path.join(work, 'input');
    writeFileSync(input, bytes);
    return run(['script', '-qec', `stty -opost; '${args.native}' < '${input}'`, '/dev/null']).stdout;
}

const values_of_listing = (listing) =>
    listing.toString().split('\n').map((line) => line.trim()).filter((text) => text !== '' && text !== '$').map(Number);

async function open_page(options = {}, address = 'index.html') {
    const page = await browser.new_page(options);
    pages.push(page);
    await page.navigate(site.url + address);
    await page.wait_for('window.avltree_page !== undefined');
    await page.evaluate('window.avltree_page.idle()');
    await page.wait_for('window.avltree_page.state.program !== null && window.avltree_page.state.busy === 0');
    return page;
}

const idle = (page) => page.evaluate('window.avltree_page.idle()');
const text_of = (page, id) => page.evaluate(`document.getElementById(${JSON.stringify(id)}).textContent`);

// Types line into the command box and presses Enter, as a reader would.
async function type_line(page, line) {
    await page.evaluate('document.getElementById("command").focus()');
    await page.type(line);
    await page.press('Enter');
    await page.wait_for('document.getElementById("command").value === ""');
    await idle(page);
}

// What the picture shows: its nodes in in-order, each with its value, its
// marks, and its depth (from where it is drawn).
async function picture(page) {
    await page.evaluate('window.avltree_page.view.draw_now()');
    return page.evaluate(`[...document.querySelectorAll('#picture .node')].map((node) => ({
        rank: Number(node.dataset.rank), value: Number(node.dataset.value),
        text: node.querySelector('.value').textContent,
        marks: [...node.classList].filter((name) => name !== 'node'),
        y: node.transform.baseVal.consolidate().matrix.f,
    })).sort((a, b) => a.rank - b.rank)`);
}

// The listing's lines with depths, for the picture's depths.
function depths_of_listing(listing) {
    return listing.toString().split('\n').filter((line) => line !== '' && !line.endsWith('$'))
        .map((line) => line.length - line.replace(/^\t*/, '').length);
}

async function assert_picture_is(page, listing, what) {
    const nodes = await picture(page);
    assert.deepEqual(nodes.map((node) => node.value), values_of_listing(listing), `${what}: values`);
    assert.deepEqual(nodes.map((node) => node.text), values_of_listing(listing).map(String), `${what}: labels`);
    const depths = depths_of_listing(listing);
    if (nodes.length > 0) {
        // The drawing's levels are the listing's depths.
        const level = nodes.find((node, i) => depths[i] === 1)?.y - nodes.find((node, i) => depths[i] === 0).y;
        nodes.forEach((node, i) => {
            if (!Number.isNaN(level))
                assert.ok(Math.abs(node.y - nodes.find((n, j) => depths[j] === 0).y - depths[i] * level) < 0.5,
                    `${what}: depth of rank ${i}`);
        });
    }
}

const marked = (nodes, mark) => nodes.filter((node) => node.marks.includes(mark)).map((node) => node.value);

// The native program's listings after each of lines: listings[k] is that
// of the tree after the first k lines.
function native_listings(lines) {
    const separator = 'avltree_test_separator';
    const script = [separator, 'list', separator, ...lines.flatMap((line) => [line, separator, 'list', separator])];
    // What each line wrote, then the listing after it.
    const pieces = native(script.join('\n') + '\n').toString('latin1').split(`${separator}: not a command.\n`);
    return pieces.filter((_, i) => i % 2 === 1).map((listing) => Buffer.from(listing, 'latin1'));
}

let downloads = null;

// Clicks the download button id and resolves to the file it gives: {name,
// bytes}.
async function download(page, id) {
    if (downloads === null) {
        downloads = path.join(work, 'downloads');
        mkdirSync(downloads);
        // Each file is saved under its download's id.
        await browser.send('Browser.setDownloadBehavior',
            {behavior: 'allowAndName', downloadPath: downloads, eventsEnabled: true});
    }
    const began = browser.event('Browser.downloadWillBegin', undefined);
    const done = browser.event('Browser.downloadProgress', undefined, (event) => event.state === 'completed');
    await page.evaluate(`document.getElementById(${JSON.stringify(id)}).click()`);
    const [{guid, suggestedFilename}, completed] = await Promise.all([began, done]);
    assert.equal(completed.guid, guid);
    return {name: suggestedFilename, bytes: readFileSync(path.join(downloads, guid))};
}

if (args.group === 'session') {
    test('a typed session: the transcript is the native output, the picture the listing', async () => {
        const page = await open_page();
        const script = readFileSync(path.join(args.examples, 'session.txt'), 'latin1')
            .split('\n').filter((line, i, all) => i < all.length - 1 || line !== '');
        for (const line of script)
            await type_line(page, line);
        const expected = native(script.join('\n') + '\n');
        assert.equal(await text_of(page, 'session'), expected.toString());
        await assert_picture_is(page, native(script.join('\n') + '\nlist\n').subarray(expected.length), 'after the session');
        await page.screenshot(path.join(args.artifacts, 'session.png'));
        assert.deepEqual(page.errors, []);
    });

    test('the marks and the name of a rotation, after an insert and after a delete', async () => {
        const page = await open_page();
        for (const line of ['insert 1', 'insert 2', 'insert 3'])
            await type_line(page, line);
        let nodes = await picture(page);
        assert.match(await text_of(page, 'change'), /single rotation at 1\b/);
        assert.deepEqual(marked(nodes, 'added'), [3]);
        assert.deepEqual(marked(nodes, 'rotated'), [1, 2]);
        await page.screenshot(path.join(args.artifacts, 'rotation-after-insert.png'));

        // 4 goes right of 3; deleting 1 leaves 2 out of balance, its right
        // child 3 leaning right: a single rotation at 2.
        for (const line of ['insert 4', 'delete 1'])
            await type_line(page, line);
        nodes = await picture(page);
        assert.match(await text_of(page, 'change'), /^Removed 1\b.*single rotation at 2\b/);
        assert.deepEqual(marked(nodes, 'rotated'), [2, 3]);
        assert.deepEqual(marked(nodes, 'added'), []);
        await page.evaluate('document.getElementById("show-before").click()');
        await idle(page);
        await page.wait_for('document.getElementById("change").textContent.startsWith("The tree before")');
        nodes = await picture(page);
        assert.deepEqual(nodes.map((node) => node.value), [1, 2, 3, 4]);
        assert.deepEqual(marked(nodes, 'removed'), [1]);

        // A double rotation after a delete, and equal values told apart.
        const second = await open_page();
        for (const line of ['insert 2', 'insert 1', 'insert 4', 'insert 3', 'delete 1', 'insert 3', 'insert 3'])
            await type_line(second, line);
        nodes = await picture(second);
        assert.deepEqual(nodes.map((node) => node.value), [2, 3, 3, 3, 4]);
        const copies = await second.evaluate(`[...document.querySelectorAll('#picture .node')]
            .map((node) => node.querySelector('.copy')?.textContent ?? '')`);
        assert.deepEqual(copies.sort(), ['', '', '#1', '#2', '#3']);
        await second.evaluate('document.getElementById("step-back").click()');
        await idle(second);
        await second.evaluate('document.getElementById("step-back").click()');
        await idle(second);
        assert.match(await text_of(second, 'change'), /^Removed 1\b.*double rotation at 2 \(moved 2, 4, 3\)/);
        assert.deepEqual(marked(await picture(second), 'rotated'), [2, 3, 4]);
    });

    test('history: back and forward through the trees of every line, by button and by key', async () => {
        const page = await open_page();
        const lines = ['insert 5', 'insert 3', 'insert 8', 'insert 1', 'delete 5', 'list', 'insert 9'];
        for (const line of lines)
            await type_line(page, line);
        const listing_after = (count) => {
            const script = lines.slice(0, count).join('\n') + '\n';
            return native(script + 'list\n').subarray(native(script).length);
        };
        await page.evaluate('document.getElementById("picture").focus()');
        for (let count = lines.length - 1; count >= 0; count--) {
            await page.press('PageUp');
            await idle(page);
            await page.wait_for(`document.getElementById("step-label").textContent.startsWith(${JSON.stringify(
                count === 0 ? 'Before the first' : `Line ${count} of ${lines.length}`)})`);
            await assert_picture_is(page, listing_after(count), `back to ${count} lines`);
        }
        for (let count = 1; count <= lines.length; count++) {
            await page.evaluate('document.getElementById("step-forward").click()');
            await idle(page);
            await page.wait_for(`document.getElementById("step-label").textContent.startsWith("Line ${count} of")`);
            await assert_picture_is(page, listing_after(count), `forward to ${count} lines`);
        }
        await page.press('Home');
        await page.press('End');
        await idle(page);
        assert.match(await text_of(page, 'step-label'), /^Line 7 of 7: insert 9$/);
    });

    test('a link with the commands in its fragment runs them on load, and the address follows the session', async () => {
        const page = await open_page({}, 'index.html#insert%205%0Alist');
        assert.equal(await text_of(page, 'session'), '\t$\n5\n\t$\n');
        assert.match(await text_of(page, 'step-label'), /^Line 2 of 2: list$/);
        await type_line(page, 'insert 7');
        const address = await page.evaluate('location.href');
        assert.ok(address.endsWith('#insert%205%0Alist%0Ainsert%207'), address);
        // The address reopens the same session, bytes of every kind too.
        await page.evaluate('window.avltree_page.run_line([0x78, 0x01, 0xff, 0x20, 0x09, 0x25])');
        const copied = await open_page({}, (await page.evaluate('location.href')).slice(site.url.length));
        assert.equal(await text_of(copied, 'session'), await text_of(page, 'session'));
        assert.equal(await copied.evaluate('window.avltree_page.state.history.length'), 4);
        await assert_picture_is(copied, native('insert 5\ninsert 7\nlist\n'), 'the copied session');
    });

    test('as at a console: caret notation for control bytes, lines in pieces of 1023', async () => {
        const page = await open_page();
        const long_line = 'insert 5' + ' '.repeat(1015) + 'list' + ' '.repeat(80);
        await type_line(page, long_line);
        await page.evaluate('window.avltree_page.run_line([0x78, 0x01, 0x79])');
        await page.evaluate('window.avltree_page.run_line([0x1b, 0x5b, 0x41])');
        await type_line(page, 'Insert\t5');
        const expected = native(`${long_line}\nx\x01y\n\x1b[A\nInsert\t5\n`, {at_terminal: true});
        const session = await text_of(page, 'session');
        assert.equal(session, expected.toString());
        assert.ok(session.includes('x^Ay: not a command.\n^[[A: not a command.\n'));
    });

    test('an earlier line recalled with the arrow keys runs as the bytes it was', async () => {
        const page = await open_page();
        await page.evaluate('window.avltree_page.run_script(new TextEncoder().encode("insert 5\\r\\nlist\\r\\n"))');
        await idle(page);
        await page.evaluate('window.avltree_page.run_line([0x78, 0xff])');
        await page.evaluate('document.getElementById("command").focus()');
        // Shown in caret notation, as the program shows it.
        await page.press('ArrowUp');
        await page.press('ArrowUp');
        assert.equal(await page.evaluate('document.getElementById("command").value'), 'list^M');
        await page.press('Enter');
        await idle(page);
        await page.press('ArrowUp');
        await page.press('ArrowUp');
        assert.equal(await page.evaluate('document.getElementById("command").value'), 'x\ufffd');
        await page.press('Enter');
        await idle(page);
        assert.equal(await text_of(page, 'session'),
            native('insert 5\r\nlist\r\nx\xff\nlist\r\nx\xff\n', {at_terminal: true}).toString());
        const address = await page.evaluate('location.href');
        assert.ok(address.endsWith('#insert%205%0D%0Alist%0D%0Ax%FF%0Alist%0D%0Ax%FF'), address);
        // Edited, the line is the text in the box.
        await page.press('ArrowUp');
        await page.type('1');
        await page.press('Enter');
        await idle(page);
        assert.match(await text_of(page, 'session'), /x\ufffd1: not a command\.\n$/);
    });

    test('zoomed to the change while the tree is empty, the picture shows the next tree', async () => {
        const page = await open_page();
        await page.evaluate('document.getElementById("zoom-change").click()');
        await type_line(page, 'insert 5');
        await assert_picture_is(page, native('insert 5\nlist\n'), 'after zooming on the empty tree');
        // And zoomed to the change after the last node goes.
        await type_line(page, 'delete 5');
        await page.evaluate('document.getElementById("zoom-change").click()');
        await type_line(page, 'insert 6');
        await assert_picture_is(page, native('insert 6\nlist\n'), 'after zooming on the emptied tree');
    });

    test('from the keyboard alone, at 360 pixels wide, in light and dark', async () => {
        for (const dark of [false, true]) {
            const page = await open_page({width: 360, height: 780, dark});
            // The command box has the focus from the start.
            assert.equal(await page.evaluate('document.activeElement.id'), 'command');
            for (const line of ['insert 20', 'insert 10', 'insert 30', 'insert 5', 'insert 1']) {
                await page.type(line);
                await page.press('Enter');
                await page.wait_for('document.getElementById("command").value === ""');
                await idle(page);
            }
            await page.press('ArrowUp');
            assert.equal(await page.evaluate('document.getElementById("command").value'), 'insert 1');
            await page.evaluate('document.getElementById("command").value = ""');
            // Every control is reached with Tab, in the page's order.
            const reached = [];
            for (let i = 0; i < 40; i++) {
                await page.press('Tab');
                reached.push(await page.evaluate('document.activeElement.id || document.activeElement.tagName'));
            }
            for (const id of ['run', 'load-script', 'end-input', 'new-session', 'memory-limit', 'download-session',
                'download-picture', 'step-back', 'show-heights', 'show-before', 'zoom-in', 'zoom-fit', 'picture',
                'session'])
                assert.ok(reached.includes(id), `${id} is reached by Tab (${reached.join(' ')})`);
            // Space presses a focused button: the heights appear.
            await page.evaluate('document.getElementById("show-heights").focus()');
            await page.press(' ');
            await page.wait_for('document.querySelectorAll("#picture .height").length === 5');
            // The page fits the width: nothing to scroll sideways.
            assert.ok(await page.evaluate('document.documentElement.scrollWidth <= 360'),
                String(await page.evaluate('document.documentElement.scrollWidth')));
            await page.evaluate('document.getElementById("tree").scrollIntoView()');
            await page.screenshot(path.join(args.artifacts, `narrow-${dark ? 'dark' : 'light'}.png`));
            // The colour scheme is the reader's.
            const background = await page.evaluate('getComputedStyle(document.body).backgroundColor');
            assert.equal(background, dark ? 'rgb(21, 24, 29)' : 'rgb(255, 255, 255)');
        }
    });
}

if (args.group === 'failures') {
    test('memory that runs out: the report, the line it ended in, the lines after it kept for a higher limit', async () => {
        const page = await open_page({}, 'index.html?memory=4');
        const lines = ['insert 1', 'list', ...Array.from({length: 300000}, (_, i) => `insert ${i}`), 'list', 'foo'];
        const script = Buffer.from(lines.join('\n') + '\n');
        const file = path.join(work, 'many-inserts.txt');
        writeFileSync(file, script);
        await page.set_files('#script-file', [file]);
        await page.wait_for('window.avltree_page.state.program.ended !== null && window.avltree_page.state.busy === 0');
        const session = await text_of(page, 'session');
        const report = /^\t\$\n1\n\t\$\nError!\n(.*)\n\n$/.exec(session)?.[1];
        assert.match(report, /^[a-z_1]+: malloc failed\.$|^Failed to malloc in expand_name\.$/, session);
        assert.equal(await page.evaluate('document.getElementById("status").className'), 'failure');
        assert.equal(await page.evaluate('document.getElementById("command").disabled'), true);
        // accept_command allocates before it reads a line: then the program
        // ended after the last line it read, which ran whole. Any other
        // report comes from within the line it was reading or running.
        const between = report === 'accept_command: malloc failed.';
        const status = await text_of(page, 'status');
        const place = /^Memory ran out \(the limit is 4 MiB\) (during|after) line ([\d,]+): the program wrote its failure report.* Lines ([\d,]+) to 300,004 were not run\. Choose a higher limit/.exec(status);
        assert.ok(place, status);
        const number = (text) => Number(text.replaceAll(',', ''));
        assert.equal(place[1], between ? 'after' : 'during', status);
        const named = number(place[2]);
        const lines_run = between ? named : named - 1;
        assert.equal(number(place[3]), lines_run + (between ? 1 : 2), status);
        assert.ok(lines_run > 10000 && lines_run < 300000, status);
        // Shown: the last line that ran and its tree, or the line the program
        // ended in and the tree before it. Each line that ran but the list
        // inserted a node.
        const nodes = `${(lines_run - 1).toLocaleString('en')} nodes`;
        assert.equal(await text_of(page, 'step-label'), `Line ${named} of 300004: ${lines[named - 1]}`);
        assert.ok((await text_of(page, 'tree-summary')).startsWith(nodes), await text_of(page, 'tree-summary'));
        assert.match(await text_of(page, 'change'),
            between ? new RegExp(`^Added ${lines[named - 1].split(' ')[1]};`) : /^The program ended during this line/);
        await page.screenshot(path.join(args.artifacts, 'out-of-memory.png'));
        // The lines not run stay: in the history, marked, and in the
        // Commands download.
        await page.evaluate('document.getElementById("last-step").click()');
        await page.wait_for('document.getElementById("change").textContent.startsWith("Not run: the program had ended")');
        assert.equal(await text_of(page, 'step-label'), 'Line 300004 of 300004 (not run): foo');
        assert.ok((await text_of(page, 'tree-summary')).startsWith(nodes));
        assert.ok((await download(page, 'download-commands')).bytes.equals(script));
        // A higher limit runs them all.
        await page.evaluate(`(() => {
            const limit = document.getElementById('memory-limit');
            limit.value = '64';
            limit.dispatchEvent(new Event('change'));
        })()`);
        await page.wait_for('window.avltree_page.state.busy === 0 && window.avltree_page.state.history.length === 300004', 60000);
        assert.equal(await page.evaluate('window.avltree_page.state.program.ended'), null);
        assert.ok((await text_of(page, 'session')).endsWith('foo: not a command.\n'));
        assert.match(await text_of(page, 'tree-summary'), /^300,001 nodes/);
    });

    test('a failed check: the report on standard error, the state said plainly', async () => {
        const page = await open_page();
        await type_line(page, 'insert 5');
        await type_line(page, 'insert 987654321');
        const spoiled = await page.evaluate(
            `(${spoil_stored_height.toString()})(window.avltree_page.program().module.HEAP32, 987654321)`);
        assert.equal(spoiled, true);
        await type_line(page, 'list');
        const session = await text_of(page, 'session');
        assert.match(session, /\t\$\n5\nAssertion failed: node->height == calc_chlnbased_tnheight\(node\), file avltree, line \d+\n$/);
        assert.equal(await page.evaluate('document.querySelector("#session .stderr").textContent.startsWith("Assertion failed")'), true);
        assert.match(await text_of(page, 'status'), /^A consistency check failed during line 3:/);
        assert.equal(await page.evaluate('document.getElementById("status").getAttribute("role")'), 'alert');
        await page.screenshot(path.join(args.artifacts, 'failed-check.png'));

        // In a script, the lines after the one that failed stay, marked,
        // in the history and in the address.
        const second = await open_page();
        await type_line(second, 'insert 5');
        await type_line(second, 'insert 987654321');
        assert.ok(await second.evaluate(
            `(${spoil_stored_height.toString()})(window.avltree_page.program().module.HEAP32, 987654321)`));
        await second.evaluate('window.avltree_page.run_script(new TextEncoder().encode("list\\ninsert 7\\n"))');
        await idle(second);
        assert.match(await text_of(second, 'status'), /^A consistency check failed during line 3: .* Line 4 was not run\./);
        assert.equal(await text_of(second, 'step-label'), 'Line 3 of 4: list');
        assert.equal(await text_of(second, 'change'), 'The program stopped during this line; this is the tree before it.');
        const address = await second.evaluate('location.href');
        assert.ok(address.endsWith('#insert%205%0Ainsert%20987654321%0Alist%0Ainsert%207'), address);
        await second.evaluate('document.getElementById("step-forward").click()');
        await second.wait_for('document.getElementById("step-label").textContent === "Line 4 of 4 (not run): insert 7"');
        await second.wait_for('document.getElementById("change").textContent === ' +
            '"Not run: the program had stopped during line 3. This is the tree after line 2, the last that ran."');
    });

    test('the end of input: by the button, and by Ctrl-D on an empty line', async () => {
        for (const by_key of [false, true]) {
            const page = await open_page();
            await type_line(page, 'insert 5');
            if (by_key) {
                await page.evaluate('document.getElementById("command").focus()');
                await page.press('d', 2);
            } else {
                await page.evaluate('document.getElementById("end-input").click()');
            }
            await page.wait_for('window.avltree_page.state.program.ended !== null');
            await idle(page);
            assert.match(await text_of(page, 'status'), /^The input ended: .*exited with status 0/);
            assert.equal(await page.evaluate('document.getElementById("command").disabled'), true);
            // The trees stay to step through.
            await page.evaluate('document.getElementById("step-back").click()');
            await idle(page);
            assert.match(await text_of(page, 'step-label'), /^Before the first/);
            await page.evaluate('document.getElementById("new-session").click()');
            await page.wait_for('window.avltree_page.state.busy === 0 && !document.getElementById("command").disabled');
            assert.equal(await text_of(page, 'session'), '');
        }
    });
}

if (args.group === 'scripts') {
    test('a script from the file picker and one dropped on the page', async () => {
        const page = await open_page();
        const script = 'insert 8\ninsert 4\ninsert 12\ninsert 2\nlist\ndelete 8\nlist\nfoo\ninsert 6\n';
        const file = path.join(work, 'script.txt');
        writeFileSync(file, script);
        await page.set_files('#script-file', [file]);
        await page.wait_for(`window.avltree_page.state.history.length === 9 && window.avltree_page.state.busy === 0`);
        assert.equal(await text_of(page, 'session'), native(script).toString());
        await assert_picture_is(page, native(script + 'list\n').subarray(native(script).length), 'after the script');
        // The lines of a script are steps of the history too.
        await page.evaluate('document.getElementById("step-back").click()');
        await idle(page);
        await page.wait_for('document.getElementById("step-label").textContent.startsWith("Line 8 of 9")');
        await assert_picture_is(page, native(script.split('\n').slice(0, 7).join('\n') + '\nlist\n').subarray(
            native(script.split('\n').slice(0, 7).join('\n') + '\n').length), 'line 8 of the script');

        const dropped = 'insert 1\ninsert 2\n';
        await page.evaluate(`(() => {
            const data = new DataTransfer();
            data.items.add(new File([${JSON.stringify(dropped)}], 'dropped.txt'));
            document.body.dispatchEvent(new DragEvent('drop', {dataTransfer: data, bubbles: true, cancelable: true}));
        })()`);
        await page.wait_for('window.avltree_page.state.history.length === 11 && window.avltree_page.state.busy === 0');
        assert.equal(await text_of(page, 'session'), native(script + dropped).toString());
    });

    test('scripts dropped while one runs wait for it, in order; one dropped after the end is refused, and the page says so', async () => {
        const page = await open_page();
        const first = Array.from({length: 300000}, (_, i) => `insert ${(i * 7919) % 300007}`).join('\n') + '\n';
        const second = 'delete 7919\nx\n';
        const third = 'insert -1\n';
        // Drops files, [[text, name]...], on the page at once.
        const drop = (files) => page.evaluate(`(() => {
            const data = new DataTransfer();
            for (const [text, name] of ${JSON.stringify(files)})
                data.items.add(new File([text], name));
            document.body.dispatchEvent(new DragEvent('drop', {dataTransfer: data, bubbles: true, cancelable: true}));
        })()`);
        await drop([[first, 'first.txt']]);
        await page.wait_for('document.getElementById("status").textContent.startsWith("Running 300,000 lines")');
        await drop([[second, 'second.txt'], [third, 'third.txt']]);
        await page.wait_for('!document.getElementById("script-note").hidden');
        assert.equal(await text_of(page, 'script-note'),
            'Waiting to run once the lines running now are done: second.txt, third.txt.');
        await page.wait_for('window.avltree_page.state.history.length === 300003 && window.avltree_page.state.busy === 0');
        assert.equal(await page.evaluate('document.getElementById("script-note").hidden'), true);
        assert.equal(await text_of(page, 'session'), native(first + second + third, {at_terminal: true}).toString());
        // Once the input has ended, a script is not run.
        await page.evaluate('document.getElementById("end-input").click()');
        await page.wait_for('window.avltree_page.state.program.ended !== null && window.avltree_page.state.busy === 0');
        await drop([[third, 'fourth.txt']]);
        await page.wait_for('!document.getElementById("script-note").hidden');
        assert.equal(await text_of(page, 'script-note'),
            'Not run: fourth.txt (the program has ended; start a new session to run it).');
        assert.equal(await page.evaluate('window.avltree_page.state.history.length'), 300003);
    });

    test('a line of 10 MiB: cut in the step\'s label, whole in the Commands download', async () => {
        const page = await open_page();
        const line = 'insert 5' + ' '.repeat(10 << 20);
        await page.evaluate(`window.avltree_page.run_line(new TextEncoder().encode("insert 5" + " ".repeat(${10 << 20})))`);
        await idle(page);
        const label = await text_of(page, 'step-label');
        assert.equal(label, `Line 1 of 1: insert 5${' '.repeat(112)}\u2026 (10,485,768 bytes; the Commands download has the whole line)`);
        assert.ok((await download(page, 'download-commands')).bytes.equals(Buffer.from(line + '\n')));
        await assert_picture_is(page, native('insert 5\nlist\n'), 'after the long line');
    });

    test('downloads: the session, the listing, the picture and the commands', async () => {
        const page = await open_page();
        const lines = ['insert 3', 'insert 1', 'x\u00e9', 'insert 2', 'list'];
        for (const line of lines)
            await type_line(page, line);
        const files = {};
        for (const id of ['download-session', 'download-listing', 'download-picture', 'download-commands']) {
            const {name, bytes} = await download(page, id);
            files[name] = bytes;
        }
        assert.deepEqual(Object.keys(files), ['session.txt', 'listing.txt', 'tree.svg', 'commands.txt']);
        const script = Buffer.from(lines.join('\n') + '\n');
        assert.deepEqual(files['session.txt'], run([args.native], script).stdout);
        const listing = run([args.native], Buffer.concat([script, Buffer.from('list\n')])).stdout
            .subarray(run([args.native], script).stdout.length);
        assert.deepEqual(files['listing.txt'], listing);
        assert.deepEqual(files['commands.txt'], script);
        const svg = files['tree.svg'].toString();
        assert.ok(svg.startsWith('<svg xmlns="http://www.w3.org/2000/svg"'));
        assert.deepEqual([...svg.matchAll(/data-value="(-?\d+)"/g)].map((m) => Number(m[1])), [1, 2, 3]);
    });

    test('a large tree: 100,000 random inserts, an overview that zooms, never 100,000 elements', async () => {
        const page = await open_page();
        const random = make_random(5);
        const lines = Array.from({length: 100000}, () => `insert ${(random.below(4294967296) | 0)}`);
        const file = path.join(work, 'random.txt');
        writeFileSync(file, lines.join('\n') + '\n');
        await page.set_files('#script-file', [file]);
        // The page answers while the script runs: the program sleeps for a
        // turn of the event loop every so often.
        let answered_while_running = false;
        while (!await page.evaluate('window.avltree_page.state.busy === 0 && window.avltree_page.state.history.length === 100000'))
            answered_while_running ||= await page.evaluate(
                'document.getElementById("status").textContent.startsWith("Running 100,000 lines")');
        assert.ok(answered_while_running);
        await page.evaluate('window.avltree_page.view.draw_now()');
        assert.match(await text_of(page, 'tree-summary'), /^100,000 nodes, height \d+/);
        const elements = () => page.evaluate('document.getElementsByTagName("*").length');
        assert.ok(await elements() < 3000, `${await elements()} elements`);
        // Zoomed in on the change, the nodes in view are drawn with their
        // values, the new one marked.
        await page.evaluate('document.getElementById("zoom-change").focus()');
        await page.press('Enter');
        await page.evaluate('window.avltree_page.view.draw_now()');
        assert.deepEqual(marked(await picture(page), 'added'), [Number(lines.at(-1).split(' ')[1])]);
        // And with the keys: zoomed out, then in again.
        await page.evaluate('document.getElementById("picture").focus()');
        await page.press('0');
        await page.evaluate('window.avltree_page.view.draw_now()');
        // The overview draws the marked nodes only.
        assert.equal(await page.evaluate('window.avltree_page.view.drawn_nodes()'),
            await page.evaluate('window.avltree_page.state.marks.size'));
        for (let i = 0; i < 40 && await page.evaluate('window.avltree_page.view.drawn_nodes() < 10'); i++) {
            await page.press('+');
            await page.evaluate('window.avltree_page.view.draw_now()');
        }
        const shown = await picture(page);
        assert.ok(shown.length >= 10 && shown.length <= 1500, `${shown.length} nodes drawn`);
        const sorted = shown.map((node) => node.value);
        assert.deepEqual(sorted, [...sorted].sort((a, b) => a - b));
        assert.ok(await elements() < 3000 + 4 * 1500);
        await page.screenshot(path.join(args.artifacts, 'large-tree.png'));
        // Back one line: the tree is made again by running the lines before.
        await page.evaluate('document.getElementById("step-back").click()');
        await idle(page);
        await page.wait_for('document.getElementById("tree-summary").textContent.startsWith("99,999 nodes")', 60000);
    });

    test('offline: everything the page loads comes from its own folder', async () => {
        const page = await open_page({}, 'index.html#insert%201');
        await page.evaluate('fetch("manual.html").then((response) => response.ok)');
        const outside = page.requests.filter((url) => !url.startsWith(site.url) && !url.startsWith('blob:') &&
            !url.startsWith('data:'));
        assert.deepEqual(outside, []);
        for (const request of site.requests)
            assert.ok(readdirSync(path.join(args.site, path.dirname(request))).includes(path.basename(request) || 'index.html'), request);
        const manual = await (await fetch(site.url + 'manual.html')).text();
        assert.match(manual, /avltree\s+-\s+keep\s+a\s+balanced\s+binary\s+search\s+tree/);
        assert.equal(await page.evaluate('document.querySelector("a[href=\'manual.html\']") !== null'), true);
    });
}

if (args.group === 'releases') {
    test('the programs the page no longer needs are released: 300 steps back, then 300 new sessions, in one tab', async () => {
        const page = await open_page();
        const lines = Array.from({length: 300}, (_, i) => `insert ${i}`);
        const listings = native_listings(lines);
        await page.evaluate(`window.avltree_page.run_script(new TextEncoder().encode(${JSON.stringify(lines.join('\n'))}))`);
        await idle(page);
        // Each step back makes its tree again in a program of its own.
        await page.evaluate('document.getElementById("picture").focus()');
        for (let count = lines.length - 1; count >= 0; count--) {
            await page.press('PageUp');
            const label = count === 0 ? 'Before the first of 300 lines' : `Line ${count} of 300: ${lines[count - 1]}`;
            await page.wait_for(`document.getElementById("step-label").textContent === ${JSON.stringify(label)} &&
                document.getElementById("tree-summary").textContent.startsWith(${JSON.stringify(
                count === 0 ? 'The tree is empty.' : `${count} node`)})`);
            const shown = await page.evaluate('Array.from(window.avltree_page.state.listing)');
            assert.deepEqual(Buffer.from(shown), listings[count], `the tree after ${count} lines`);
        }
        // Each new session drops the last one's program and history.
        for (let session = 0; session < 300; session++) {
            const shown = await page.evaluate(`(async () => {
                const page = window.avltree_page;
                document.getElementById('new-session').click();
                await page.idle();
                await page.run_line(new TextEncoder().encode('insert ${session}'));
                return [document.getElementById('session').textContent,
                    document.getElementById('step-label').textContent, Array.from(page.state.listing)];
            })()`);
            assert.deepEqual([shown[0], shown[1], Buffer.from(shown[2]).toString()],
                ['', `Line 1 of 1: insert ${session}`, `\t$\n${session}\n\t$\n`], `session ${session}`);
        }
        // Of the 601 programs started, only the session's own holds memory.
        assert.equal(await page.live_memories(), 1);
    });
}
