// The page in headless chromium, driven as a reader drives it: from the
// keyboard, the file picker and dropped files, compared with the native
// program's output. One group of cases a run:
//
//   node page_browser_test.mjs group=session|steps|failures|scripts|releases
//       chromium=PATH site=SITE_DIR tests=TESTS_DIR native=avltree
//       examples=DIR artifacts=DIR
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
    // The tests' own layout of a listing, beside the site's files.
    site = await serve(args.site, {'/listing_layout.mjs': path.join(args.tests, 'listing_layout.mjs')});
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

async function open_page(options = {}, address = 'index.html', speed = 'instant') {
    const page = await browser.new_page(options);
    pages.push(page);
    await page.navigate(site.url + address);
    await page.wait_for('window.avltree_page !== undefined');
    await page.evaluate('window.avltree_page.idle()');
    // Each command's result at once, unless the test is of the glides.
    await page.evaluate(`(() => {
        const speed = document.getElementById('speed');
        speed.value = ${JSON.stringify(speed)};
        speed.dispatchEvent(new Event('change'));
    })()`);
    await page.wait_for('window.avltree_page.program() !== null && !window.avltree_page.shown().busy');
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
    await page.evaluate('window.avltree_page.draw_now()');
    return page.evaluate(`[...document.querySelectorAll('#picture .node:not(.ghost)')].map((node) => ({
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

// Downloads go to a folder of the test's own, each file under its
// download's id.
async function allow_downloads() {
    if (downloads !== null)
        return;
    downloads = path.join(work, 'downloads');
    mkdirSync(downloads);
    await browser.send('Browser.setDownloadBehavior',
        {behavior: 'allowAndName', downloadPath: downloads, eventsEnabled: true});
}

// Clicks the download button id and resolves to the file it gives: {name,
// bytes}.
async function download(page, id) {
    await allow_downloads();
    const began = browser.event('Browser.downloadWillBegin', undefined);
    const done = browser.event('Browser.downloadProgress', undefined, (event) => event.state === 'completed');
    await page.evaluate(`document.getElementById(${JSON.stringify(id)}).click()`);
    const [{guid, suggestedFilename}, completed] = await Promise.all([began, done]);
    assert.equal(completed.guid, guid);
    return {name: suggestedFilename, bytes: readFileSync(path.join(downloads, guid))};
}

// The file the download button id offers, {name, bytes}, taken as the page
// hands it to the browser, which then downloads nothing: the browser stops a
// page that starts too many downloads.
async function exported(page, id) {
    const {name, base64} = await page.evaluate(`(async () => {
        const click = HTMLAnchorElement.prototype.click;
        let link = null;
        HTMLAnchorElement.prototype.click = function () {
            link = {name: this.download, href: this.href};
        };
        try {
            document.getElementById(${JSON.stringify(id)}).click();
        } finally {
            HTMLAnchorElement.prototype.click = click;
        }
        const bytes = new Uint8Array(await (await fetch(link.href)).arrayBuffer());
        let text = '';
        for (const byte of bytes)
            text += String.fromCharCode(byte);
        return {name: link.name, base64: btoa(text)};
    })()`);
    return {name, bytes: Buffer.from(base64, 'base64')};
}

// Starts a new session whose program cannot start, its memory refused, and
// waits for the page to say so; the next starts as before.
async function fail_new_session(page) {
    await page.evaluate(`(() => {
        window.test_memory = WebAssembly.Memory;
        WebAssembly.Memory = function () { throw new Error('a test made this memory fail'); };
    })()`);
    await page.evaluate('document.getElementById("new-session").click()');
    await page.wait_for('document.getElementById("status").textContent.startsWith("The program could not be started")');
    await idle(page);
    await page.evaluate('WebAssembly.Memory = window.test_memory');
}

// Clicks each of the download buttons ids in turn; resolves to the names of
// the files each click offered, as the page hands them to the browser.
async function offered_downloads(page, ids) {
    await allow_downloads();
    return page.evaluate(`(() => {
        const offered = [];
        const click = HTMLAnchorElement.prototype.click;
        HTMLAnchorElement.prototype.click = function () {
            if (this.download)
                offered.push(this.download);
            return click.call(this);
        };
        try {
            return ${JSON.stringify(ids)}.map((id) => {
                offered.length = 0;
                document.getElementById(id).click();
                return [...offered];
            });
        } finally {
            HTMLAnchorElement.prototype.click = click;
        }
    })()`);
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
            await page.wait_for(`document.getElementById("line-label").textContent.startsWith(${JSON.stringify(
                count === 0 ? 'Before the first' : `Line ${count} of ${lines.length}`)})`);
            await assert_picture_is(page, listing_after(count), `back to ${count} lines`);
        }
        for (let count = 1; count <= lines.length; count++) {
            await page.evaluate('document.getElementById("line-forward").click()');
            await idle(page);
            await page.wait_for(`document.getElementById("line-label").textContent.startsWith("Line ${count} of")`);
            await assert_picture_is(page, listing_after(count), `forward to ${count} lines`);
        }
        await page.press('Home');
        await page.press('End');
        await idle(page);
        assert.match(await text_of(page, 'line-label'), /^Line 7 of 7: insert 9$/);
    });

    test('a link with the commands in its fragment runs them on load, and the address follows the session', async () => {
        const page = await open_page({}, 'index.html#insert%205%0Alist');
        assert.equal(await text_of(page, 'session'), '\t$\n5\n\t$\n');
        assert.match(await text_of(page, 'line-label'), /^Line 2 of 2: list$/);
        await type_line(page, 'insert 7');
        const address = await page.evaluate('location.href');
        assert.ok(address.endsWith('#insert%205%0Alist%0Ainsert%207'), address);
        // The address reopens the same session, bytes of every kind too.
        await page.evaluate('window.avltree_page.run_line([0x78, 0x01, 0xff, 0x20, 0x09, 0x25])');
        const copied = await open_page({}, (await page.evaluate('location.href')).slice(site.url.length));
        assert.equal(await text_of(copied, 'session'), await text_of(page, 'session'));
        assert.equal(await copied.evaluate('window.avltree_page.shown().lines'), 4);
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
                reached.push(await page.evaluate(`(document.activeElement.tagName === 'SUMMARY' ?
                    document.activeElement.parentElement : document.activeElement).id || document.activeElement.tagName`));
            }
            for (const id of ['run', 'session-menu', 'first-step', 'line-back', 'play', 'speed', 'show-heights',
                'zoom-in', 'zoom-fit', 'downloads', 'picture', 'session'])
                assert.ok(reached.includes(id), `${id} is reached by Tab (${reached.join(' ')})`);
            // Space presses a focused button: the heights appear.
            await page.evaluate('document.getElementById("show-heights").focus()');
            await page.press(' ');
            await page.wait_for('document.querySelectorAll("#picture .height").length === 5');
            // The page fits the width: nothing to scroll sideways.
            assert.ok(await page.evaluate('document.documentElement.scrollWidth <= 360'),
                String(await page.evaluate('document.documentElement.scrollWidth')));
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
        await page.wait_for('window.avltree_page.shown().ended !== null && !window.avltree_page.shown().busy');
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
        assert.equal(await text_of(page, 'line-label'), `Line ${named} of 300004: ${lines[named - 1]}`);
        assert.ok((await text_of(page, 'tree-summary')).startsWith(nodes), await text_of(page, 'tree-summary'));
        assert.match(await text_of(page, 'narration'), /no memory left/);
        await page.screenshot(path.join(args.artifacts, 'out-of-memory.png'));
        // The lines not run stay: in the history, marked, and in the
        // Commands download.
        await page.evaluate('document.getElementById("last-step").click()');
        await page.wait_for('document.getElementById("narration").textContent.startsWith("Not run: the program had ended")');
        assert.equal(await text_of(page, 'line-label'), 'Line 300004 of 300004 (not run): foo');
        assert.ok((await text_of(page, 'tree-summary')).startsWith(nodes));
        assert.ok((await download(page, 'download-commands')).bytes.equals(script));
        // A higher limit runs them all.
        await page.evaluate(`(() => {
            const limit = document.getElementById('memory-limit');
            limit.value = '64';
            limit.dispatchEvent(new Event('change'));
        })()`);
        await page.wait_for('!window.avltree_page.shown().busy && window.avltree_page.shown().lines === 300004', 60000);
        assert.equal(await page.evaluate('window.avltree_page.shown().ended'), null);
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
        assert.equal(await text_of(second, 'line-label'), 'Line 3 of 4: list');
        assert.equal(await text_of(second, 'narration'), 'The program stopped during this line; this is the tree before it.');
        const address = await second.evaluate('location.href');
        assert.ok(address.endsWith('#insert%205%0Ainsert%20987654321%0Alist%0Ainsert%207'), address);
        await second.evaluate('document.getElementById("line-forward").click()');
        await second.wait_for('document.getElementById("line-label").textContent === "Line 4 of 4 (not run): insert 7"');
        await second.wait_for('document.getElementById("narration").textContent === ' +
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
            await page.wait_for('window.avltree_page.shown().ended !== null');
            await idle(page);
            assert.match(await text_of(page, 'status'), /^The input ended: .*exited with status 0/);
            assert.equal(await page.evaluate('document.getElementById("command").disabled'), true);
            // The trees stay to step through.
            await page.evaluate('document.getElementById("line-back").click()');
            await idle(page);
            assert.match(await text_of(page, 'line-label'), /^Before the first/);
            await page.evaluate('document.getElementById("new-session").click()');
            await page.wait_for('!window.avltree_page.shown().busy && !document.getElementById("command").disabled');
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
        await page.wait_for(`window.avltree_page.shown().lines === 9 && !window.avltree_page.shown().busy`);
        assert.equal(await text_of(page, 'session'), native(script).toString());
        await assert_picture_is(page, native(script + 'list\n').subarray(native(script).length), 'after the script');
        // The lines of a script are steps of the history too.
        await page.evaluate('document.getElementById("line-back").click()');
        await idle(page);
        await page.wait_for('document.getElementById("line-label").textContent.startsWith("Line 8 of 9")');
        await assert_picture_is(page, native(script.split('\n').slice(0, 7).join('\n') + '\nlist\n').subarray(
            native(script.split('\n').slice(0, 7).join('\n') + '\n').length), 'line 8 of the script');

        const dropped = 'insert 1\ninsert 2\n';
        await page.evaluate(`(() => {
            const data = new DataTransfer();
            data.items.add(new File([${JSON.stringify(dropped)}], 'dropped.txt'));
            document.body.dispatchEvent(new DragEvent('drop', {dataTransfer: data, bubbles: true, cancelable: true}));
        })()`);
        await page.wait_for('window.avltree_page.shown().lines === 11 && !window.avltree_page.shown().busy');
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
        await page.wait_for('window.avltree_page.shown().lines === 300003 && !window.avltree_page.shown().busy');
        assert.equal(await page.evaluate('document.getElementById("script-note").hidden'), true);
        assert.equal(await text_of(page, 'session'), native(first + second + third, {at_terminal: true}).toString());
        // Once the input has ended, a script is not run.
        await page.evaluate('document.getElementById("end-input").click()');
        await page.wait_for('window.avltree_page.shown().ended !== null && !window.avltree_page.shown().busy');
        await drop([[third, 'fourth.txt']]);
        await page.wait_for('!document.getElementById("script-note").hidden');
        assert.equal(await text_of(page, 'script-note'),
            'Not run: fourth.txt (the program has ended; start a new session to run it).');
        assert.equal(await page.evaluate('window.avltree_page.shown().lines'), 300003);
    });

    test('a line of 10 MiB: cut in the step\'s label, whole in the Commands download', async () => {
        const page = await open_page();
        const line = 'insert 5' + ' '.repeat(10 << 20);
        await page.evaluate(`window.avltree_page.run_line(new TextEncoder().encode("insert 5" + " ".repeat(${10 << 20})))`);
        await idle(page);
        const label = await text_of(page, 'line-label');
        assert.equal(label, `Line 1 of 1: insert 5${' '.repeat(112)}\u2026 (10,485,768 bytes; the Commands download has the whole line)`);
        assert.ok((await download(page, 'download-commands')).bytes.equals(Buffer.from(line + '\n')));
        await assert_picture_is(page, native('insert 5\nlist\n'), 'after the long line');
    });

    test('output longer than the page shows: its end in the transcript, all of it in the download', async () => {
        const page = await open_page();
        const script = 'x\u00e9y\n'.repeat(40000);
        await page.evaluate(`window.avltree_page.run_script(new TextEncoder().encode(${JSON.stringify(script)}))`);
        await idle(page);
        const expected = native(Buffer.from(script).toString('latin1'), {at_terminal: true}).toString();
        const shown_text = await text_of(page, 'session');
        assert.ok(shown_text.length >= 32768 && shown_text.length <= 65536, String(shown_text.length));
        assert.ok(expected.endsWith(shown_text));
        assert.equal(await page.evaluate('document.getElementById("transcript-note").hidden'), false);
        assert.equal((await download(page, 'download-session')).bytes.toString(), expected);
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

    test('every SVG file the page writes is XML, whatever a line holds: what XML does not allow shows as an escape', async () => {
        const page = await open_page();
        await type_line(page, 'insert 5');
        const lines = [
            [0xef, 0xbf, 0xbf],  // U+FFFF
            [0x61, 0xef, 0xbf, 0xbe, 0x62],  // U+FFFE between letters
            [0x78, 0x01, 0x0b, 0x1b, 0x7f, 0x79],  // controls
            [0xed, 0xa0, 0x80, 0x20, 0xed, 0xb0, 0x80],  // surrogates, each alone
            [0xc2, 0x80, 0xc2, 0x9f, 0xff, 0xfe],  // C1 controls, bytes that are no UTF-8
            [0x66, 0x6f, 0x6f, 0xe2, 0x80, 0xae, 0x67, 0x6e, 0x70, 0x2e, 0x65, 0x78, 0x65],  // a right-to-left override
            [...Buffer.from('insert 6 '), 0xef, 0xbf, 0xbf, 0x00, 0xef, 0xbf, 0xbe],
        ];
        const folder = path.join(work, 'svg-files');
        mkdirSync(folder, {recursive: true});
        for (const [index, line] of lines.entries()) {
            await page.evaluate(`window.avltree_page.run_line(${JSON.stringify(line)})`);
            await idle(page);
            for (const id of ['download-picture', 'download-steps']) {
                const {name, bytes} = await exported(page, id);
                writeFileSync(path.join(folder, `${index}-${name}`), bytes);
            }
        }
        // Every file, and every file in each zip, parsed by an XML parser
        // (expat's): the captions' text as it reads.
        const parsed = run(['python3', '-c', 'import io, json, os, sys, zipfile\n' +
            'import xml.etree.ElementTree as xml\n' +
            'folder = sys.argv[1]\n' +
            'files = []\n' +
            'for name in sorted(os.listdir(folder)):\n' +
            '    data = open(os.path.join(folder, name), "rb").read()\n' +
            '    if name.endswith(".zip"):\n' +
            '        archive = zipfile.ZipFile(io.BytesIO(data))\n' +
            '        files += [(name + "/" + inner, archive.read(inner)) for inner in archive.namelist()]\n' +
            '    else:\n' +
            '        files.append((name, data))\n' +
            'out = {}\n' +
            'for name, data in files:\n' +
            '    try:\n' +
            '        root = xml.fromstring(data)\n' +
            '        out[name] = [" ".join("".join(t.itertext()).split()) for t in root.iter("{http://www.w3.org/2000/svg}text")\n' +
            '            if "caption" in t.get("class", "")]\n' +
            '    except xml.ParseError as error:\n' +
            '        out[name] = "not XML: " + str(error)\n' +
            'print(json.dumps(out))\n', folder]);
        assert.equal(parsed.status, 0, parsed.stderr.toString());
        const files = JSON.parse(parsed.stdout.toString());
        // A picture and a step a line, but the insert's four steps.
        assert.equal(Object.keys(files).length, lines.length * 2 + 3, Object.keys(files).join(' '));
        assert.deepEqual(Object.entries(files).filter(([, captions]) => typeof captions === 'string'), []);
        const title = (name) => files[name][0];
        assert.match(title('0-tree.svg'), /^Line 2 of 2: \u2068?<U\+FFFF>\u2069?$/);
        assert.match(title('1-tree.svg'), /: \u2068?a<U\+FFFE>b\u2069?$/);
        assert.match(title('2-tree.svg'), /: \u2068?x\^A\^K\^\[\^\?y\u2069?$/);
        assert.match(title('6-tree.svg'), /: \u2068?insert 6 <U\+FFFF>\^@<U\+FFFE>\u2069?$/);
    });

    test('outside text, a line\'s words, a file\'s name and a note, isolated from the page\'s own sentences, wherever the page shows it, in its printed page and in its SVG files', async () => {
        const page = await open_page();
        await type_line(page, 'insert 5');
        // foo, a right-to-left override, then gnp.exe: "fooexe.png" on the
        // screen.
        const word = 'foo\u202egnp.exe';
        const note = 'A note: \u202eright to left';
        await page.evaluate(`window.avltree_page.run_line(new TextEncoder().encode(${JSON.stringify(word)}))`);
        await idle(page);
        await page.evaluate('document.querySelector("#note-editor summary").click()');
        await page.evaluate(`document.getElementById('note-text').value = ${JSON.stringify(note)}`);
        await page.evaluate('document.querySelector("#note-form button").click()');
        await page.evaluate('document.getElementById("end-input").click()');
        await idle(page);
        await page.evaluate(`(() => {
            const data = new DataTransfer();
            data.items.add(new File(['insert 1\\n'], ${JSON.stringify(word + '.txt')}));
            document.body.dispatchEvent(new DragEvent('drop', {dataTransfer: data, bubbles: true, cancelable: true}));
        })()`);
        await page.wait_for('!document.getElementById("script-note").hidden');
        await page.evaluate('window.print = () => { window.test_printed = true; }');
        await page.evaluate('document.getElementById("print-session").click()');
        await page.wait_for('window.test_printed === true');
        await page.evaluate('window.avltree_page.go_to(1, 0)');
        await idle(page);
        // The session list makes its rows at the next frame.
        await page.wait_for('document.querySelectorAll("#session-list .row").length === 2');
        // Each text that holds the override, wherever the page holds it:
        // the whole of an element of its own, which is isolated.
        const holders = await page.evaluate(`(() => {
            const found = [];
            const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
            for (let text = walker.nextNode(); text !== null; text = walker.nextNode()) {
                if (!text.data.includes('\u202e'))
                    continue;
                const element = text.parentElement;
                found.push({id: element.closest('[id]').id, text: element.textContent,
                    whole: element.childNodes.length === 1, isolated: getComputedStyle(element).unicodeBidi});
            }
            return found;
        })()`);
        const where = holders.map(({id}) => id);
        for (const id of ['line-label', 'step-heading', 'narration', 'steps', 'session-list', 'session', 'script-note',
            'line-note-text', 'printout'])
            assert.ok(where.includes(id), `${id}: ${JSON.stringify(holders)}`);
        for (const holder of holders) {
            assert.ok([word, word + '.txt', note].includes(holder.text), JSON.stringify(holder));
            assert.deepEqual([holder.whole, holder.isolated], [true, 'isolate'], JSON.stringify(holder));
        }
        // The sentence goes on to the right of the word, as it reads; and
        // the program's answer in the transcript.
        for (const id of ['narration', 'session']) {
            const order = await page.evaluate(`(() => {
                const holder = document.getElementById(${JSON.stringify(id)});
                const outside = holder.querySelector('bdi');
                const rest = document.createRange();
                const after = outside.nextSibling;
                rest.setStart(after, 0);
                rest.setEnd(after, after.data.indexOf('not a command'));
                return [outside.getBoundingClientRect().right, rest.getBoundingClientRect().left, after.data.slice(0, 16)];
            })()`);
            assert.ok(order[0] <= order[1] + 0.5, `${id}: ${JSON.stringify(order)}`);
        }
        await page.screenshot(path.join(args.artifacts, 'outside-text.png'));
        // In the picture's SVG file, the word is isolated too.
        const svg = (await exported(page, 'download-picture')).bytes.toString();
        const isolated = await page.evaluate(`(() => {
            const svg = new DOMParser().parseFromString(${JSON.stringify(svg)}, 'image/svg+xml').documentElement;
            document.body.append(svg);
            const found = [...svg.querySelectorAll('text')].filter((text) => text.textContent.includes('\u202e'))
                .map((text) => [...text.childNodes].filter((part) => part.textContent.includes('\u202e'))
                    .map((part) => [part.nodeName, part.nodeName === 'tspan' ? getComputedStyle(part).unicodeBidi : '']));
            svg.remove();
            return found;
        })()`);
        assert.ok(isolated.length >= 2, JSON.stringify(isolated));
        for (const parts of isolated)
            assert.deepEqual(parts, parts.map(() => ['tspan', 'isolate']), JSON.stringify(isolated));
    });

    test('a paragraph separator or an isolate mark in a word ends no isolation: it shows as an escape', async () => {
        const page = await open_page();
        // Each of them, then a right-to-left override, would turn the rest
        // of the page's sentence round.
        const word = 'a\u2029b\u0085c\u2069\u202egnp.exe';
        const shown = 'a<U+2029>b<U+0085>c<U+2069>\u202egnp.exe';
        await page.evaluate(`window.avltree_page.run_line(new TextEncoder().encode(${JSON.stringify(word)}))`);
        await idle(page);
        for (const id of ['step-heading', 'narration', 'steps', 'session-list', 'session']) {
            const seen = await page.evaluate(`(() => {
                const outside = document.getElementById(${JSON.stringify(id)}).querySelector('bdi');
                const after = outside.nextSibling;
                const rest = document.createRange();
                rest.setStart(after, 0);
                rest.setEnd(after, after.data.indexOf('not a command'));
                // Where the word ends, and where the rest starts: on one
                // line, or the next.
                const end = [...outside.getClientRects()].at(-1);
                const start = rest.getClientRects()[0];
                return {word: outside.textContent, end: [end.right, end.top], start: [start.left, start.top]};
            })()`);
            assert.equal(seen.word, shown, id);
            assert.ok(seen.start[1] > seen.end[1] + 1 || seen.start[1] === seen.end[1] && seen.end[0] <= seen.start[0] + 0.5,
                `${id}: ${JSON.stringify(seen)}`);
        }
        // The line, in the session list and under the picture.
        assert.equal(await page.evaluate('document.querySelector("#session-list .row .line").textContent'), shown);
        assert.equal(await page.evaluate('document.querySelector("#line-label bdi").textContent'), shown);
        await page.screenshot(path.join(args.artifacts, 'outside-text-separators.png'));
    });

    test('the transcript isolates a word whose answer comes in pieces, and keeps the program\'s other lines as text', async () => {
        const page = await open_page();
        const parts = await page.evaluate(`(async () => {
            const {Transcript} = await import('./js/transcript.js');
            const [session, note] = [document.createElement('pre'), document.createElement('p')];
            document.body.append(session, note);
            const transcript = new Transcript(session, note);
            for (const piece of ['\\t$\\n5\\n\\t$\\nfo', 'o\\u202egnp', '.exe: not a comm', 'and.\\nlist: not a command.\\n5\\n'])
                transcript.append([{fd: 1, bytes: new TextEncoder().encode(piece)}]);
            transcript.append([{fd: 2, bytes: new TextEncoder().encode('Assertion failed: x: not a command.\\n')}]);
            const shown = [...session.childNodes].map((node) => [node.nodeName, node.textContent]);
            session.remove();
            note.remove();
            return shown;
        })()`);
        assert.deepEqual(parts, [['#text', '\t$\n5\n\t$\n'], ['BDI', 'foo\u202egnp.exe'], ['#text', ': not a command.\n'],
            ['BDI', 'list'], ['#text', ': not a command.\n5\n'], ['SPAN', 'Assertion failed: x: not a command.\n']]);
    });

    test('each download happens once, and none throws, also when no line is shown', async () => {
        const page = await open_page();
        await type_line(page, 'insert 1');
        const all = ['download-steps', 'download-picture', 'download-listing', 'download-session', 'download-commands'];
        assert.deepEqual(await offered_downloads(page, all),
            [['line-1-steps.zip'], ['tree.svg'], ['listing.txt'], ['session.txt'], ['commands.txt']]);
        // A program that cannot start: no line is shown, and the session is
        // empty.
        await fail_new_session(page);
        assert.deepEqual(await offered_downloads(page, all), [[], [], [], ['session.txt'], ['commands.txt']]);
        assert.deepEqual(page.errors, []);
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
        while (!await page.evaluate('!window.avltree_page.shown().busy && window.avltree_page.shown().lines === 100000'))
            answered_while_running ||= await page.evaluate(
                'document.getElementById("status").textContent.startsWith("Running 100,000 lines")');
        assert.ok(answered_while_running);
        await page.evaluate('window.avltree_page.draw_now()');
        assert.match(await text_of(page, 'tree-summary'), /^100,000 nodes, height \d+/);
        const elements = () => page.evaluate('document.getElementsByTagName("*").length');
        assert.ok(await elements() < 3000, `${await elements()} elements`);
        // Zoomed in on the change, the nodes in view are drawn with their
        // values, the new one marked.
        await page.evaluate('document.getElementById("zoom-change").focus()');
        await page.press('Enter');
        await page.evaluate('window.avltree_page.draw_now()');
        assert.deepEqual(marked(await picture(page), 'new'), [Number(lines.at(-1).split(' ')[1])]);
        // And with the keys: zoomed out, then in again.
        await page.evaluate('document.getElementById("picture").focus()');
        await page.press('0');
        await page.evaluate('window.avltree_page.draw_now()');
        // The overview draws the marked nodes only.
        assert.equal(await page.evaluate('window.avltree_page.drawn_nodes()'),
            await page.evaluate('window.avltree_page.marked_nodes()'));
        for (let i = 0; i < 40 && await page.evaluate('window.avltree_page.drawn_nodes() < 10'); i++) {
            await page.press('+');
            await page.evaluate('window.avltree_page.draw_now()');
        }
        const shown = await picture(page);
        assert.ok(shown.length >= 10 && shown.length <= 1500, `${shown.length} nodes drawn`);
        const sorted = shown.map((node) => node.value);
        assert.deepEqual(sorted, [...sorted].sort((a, b) => a - b));
        assert.ok(await elements() < 3000 + 4 * 1500);
        // Six-digit line numbers stay clear of their lines, and the lines
        // line up.
        const rows = await page.evaluate(`[...document.querySelectorAll('#session-list .row')].map((row) => {
            const text = document.createRange();
            text.selectNodeContents(row.querySelector('.number'));
            return {number: text.getBoundingClientRect().right, line: row.querySelector('.line').getBoundingClientRect().left};
        })`);
        assert.deepEqual(rows.filter((row) => row.number > row.line), []);
        const lefts = rows.map((row) => row.line);
        assert.ok(Math.max(...lefts) - Math.min(...lefts) < 0.5, JSON.stringify(rows));
        await page.screenshot(path.join(args.artifacts, 'large-tree.png'));
        // Back one line: the tree is made again by running the lines before.
        await page.evaluate('document.getElementById("line-back").click()');
        await idle(page);
        await page.wait_for('document.getElementById("tree-summary").textContent.startsWith("99,999 nodes")', 60000);
        // Zoomed in, a new leaf far from the nodes in view is brought into
        // view.
        await type_line(page, 'insert -2147483648');
        const drawn = await picture(page);
        assert.deepEqual(marked(drawn, 'new'), [-2147483648]);
        const inside = await page.evaluate(`(() => {
            const node = document.querySelector('#picture .node.new rect.box').getBoundingClientRect();
            const box = document.getElementById('picture').getBoundingClientRect();
            return node.left >= box.left && node.right <= box.right && node.top >= box.top && node.bottom <= box.bottom;
        })()`);
        assert.ok(inside);
        assert.ok(drawn.length > 1 && drawn.length <= 1500, `${drawn.length} nodes drawn`);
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
            await page.wait_for(`document.getElementById("line-label").textContent === ${JSON.stringify(label)} &&
                document.getElementById("tree-summary").textContent.startsWith(${JSON.stringify(
                count === 0 ? 'The tree is empty.' : `${count} node`)})`);
            assert.equal(await page.evaluate('window.avltree_page.listing()'), listings[count].toString(),
                `the tree after ${count} lines`);
        }
        // Each new session drops the last one's program and history.
        for (let session = 0; session < 300; session++) {
            const shown = await page.evaluate(`(async () => {
                const page = window.avltree_page;
                document.getElementById('new-session').click();
                await page.idle();
                await page.run_line(new TextEncoder().encode('insert ${session}'));
                return [document.getElementById('session').textContent,
                    document.getElementById('line-label').textContent, page.listing()];
            })()`);
            assert.deepEqual(shown,
                ['', `Line 1 of 1: insert ${session}`, `\t$\n${session}\n\t$\n`], `session ${session}`);
        }
        // Of the programs started, only those the session holds have memory:
        // its own, and one started ahead for the next replay.
        const held = await page.evaluate('window.avltree_page.programs_held()');
        assert.ok(held <= 2, String(held));
        assert.equal(await page.live_memories(), held);
    });
}

// A tree written as "20(10,30)", "." for no child, as the program lists it.
function listing_of_shape(shape) {
    let at = 0;
    const lines = [];
    const subtree = (depth) => {
        if (shape[at] === '.' || at >= shape.length || shape[at] === ',' || shape[at] === ')') {
            if (shape[at] === '.')
                at++;
            lines.push('\t'.repeat(depth) + '$');
            return;
        }
        const value = /^-?\d+/.exec(shape.slice(at))[0];
        at += value.length;
        if (shape[at] !== '(') {
            lines.push('\t'.repeat(depth + 1) + '$', '\t'.repeat(depth) + value, '\t'.repeat(depth + 1) + '$');
            return;
        }
        at++;
        subtree(depth + 1);
        lines.push('\t'.repeat(depth) + value);
        at++;  // ,
        subtree(depth + 1);
        at++;  // )
    };
    subtree(0);
    return lines.join('\n') + '\n';
}

// Runs lines, typed one by one, in a new session of page.
async function new_session_of(page, lines) {
    await page.evaluate(`(async () => {
        document.getElementById('new-session').click();
        await window.avltree_page.idle();
        for (const line of ${JSON.stringify(lines)})
            await window.avltree_page.run_line(new TextEncoder().encode(line));
        await window.avltree_page.idle();
    })()`);
}

const shown = (page) => page.evaluate('window.avltree_page.shown()');

// Shows step of line at the end of its glide, and waits for it.
async function show_step(page, line, step) {
    await page.evaluate(`window.avltree_page.go_to(${line}, ${step})`);
    await page.evaluate('window.avltree_page.hold_at(1)');
}

if (args.group === 'steps') {
    const inserts = (values) => values.map((value) => `insert ${value}`);
    const insert_kinds = ['search', 'leaf', 'heights', 'unbalanced', 'rotation', 'final'];
    const double_kinds = ['search', 'leaf', 'heights', 'unbalanced', 'rotation', 'rotation', 'final'];
    const cases = [
        {name: 'right-right', lines: inserts([10, 20, 30]), kinds: insert_kinds,
            labels: ['Search for 30\'s place', 'New leaf 30', 'Heights refreshed', '10 out of balance, h3 b+2',
                'Left rotation at 10', 'Done'],
            trees: ['10(.,20)', '10(.,20(.,30))', '10(.,20(.,30))', '10(.,20(.,30))', '20(10,30)', '20(10,30)'],
            pivots: {3: 10, 4: 10}, moved: {4: [20]},
            heights: {2: '30 h1 b0, 20 h2 b+1, 10 h3 b+2'}, note: {3: '10: left 0, right 2: b+2'}},
        {name: 'left-left', lines: inserts([30, 20, 10]), kinds: insert_kinds,
            labels: ['Search for 10\'s place', 'New leaf 10', 'Heights refreshed', '30 out of balance, h3 b-2',
                'Right rotation at 30', 'Done'],
            trees: ['30(20,.)', '30(20(10,.),.)', '30(20(10,.),.)', '30(20(10,.),.)', '20(10,30)', '20(10,30)'],
            pivots: {3: 30, 4: 30}, moved: {4: [20]},
            heights: {2: '10 h1 b0, 20 h2 b-1, 30 h3 b-2'}, note: {3: '30: left 2, right 0: b-2'}},
        // A double rotation in two halves: the tree between them, which the
        // program never holds, is the page's own.
        {name: 'left-right', lines: inserts([30, 10, 20]), kinds: double_kinds,
            labels: ['Search for 20\'s place', 'New leaf 20', 'Heights refreshed', '30 out of balance, h3 b-2',
                'Left rotation at 10', 'Right rotation at 30', 'Done'],
            trees: ['30(10,.)', '30(10(.,20),.)', '30(10(.,20),.)', '30(10(.,20),.)', '30(20(10,.),.)', '20(10,30)',
                '20(10,30)'],
            pivots: {3: 30, 4: 30, 5: 30}, moved: {4: [10, 20], 5: [20]},
            heights: {2: '20 h1 b0, 10 h2 b+1, 30 h3 b-2'}, note: {3: '30: left 2, right 0: b-2'}},
        {name: 'right-left', lines: inserts([10, 30, 20]), kinds: double_kinds,
            labels: ['Search for 20\'s place', 'New leaf 20', 'Heights refreshed', '10 out of balance, h3 b+2',
                'Right rotation at 30', 'Left rotation at 10', 'Done'],
            trees: ['10(.,30)', '10(.,30(20,.))', '10(.,30(20,.))', '10(.,30(20,.))', '10(.,20(.,30))', '20(10,30)',
                '20(10,30)'],
            pivots: {3: 10, 4: 10, 5: 10}, moved: {4: [20, 30], 5: [20]},
            heights: {2: '20 h1 b0, 30 h2 b-1, 10 h3 b+2'}, note: {3: '10: left 0, right 2: b+2'}},
        {name: 'a delete that rotates twice at one node', lines: [...inserts([5, 3, 8, 4]), 'delete 8'],
            kinds: ['search', 'unlinked', 'unbalanced', 'rotation', 'rotation', 'final'],
            labels: ['Search for 8', 'Node 8 unlinked', '5 out of balance, h3 b-2', 'Left rotation at 3',
                'Right rotation at 5', 'Done'],
            trees: ['5(3(.,4),8)', '5(3(.,4),.)', '5(3(.,4),.)', '5(4(3,.),.)', '4(3,5)', '4(3,5)'],
            pivots: {2: 5, 3: 5, 4: 5}, moved: {3: [3, 4], 4: [4]},
            heights: {2: '5 h3 b-2'}, note: {2: '5: left 2, right 0: b-2'}},
        {name: 'a delete that rotates twice', lines: [...inserts([5, 3, 8, 2, 4, 7, 10, 1, 6, 9, 11, 12]), 'delete 4'],
            kinds: ['search', 'unlinked', 'unbalanced', 'rotation', 'unbalanced', 'rotation', 'final'],
            labels: ['Search for 4', 'Node 4 unlinked', '3 out of balance, h3 b-2', 'Right rotation at 3',
                '5 out of balance, h5 b+2', 'Left rotation at 5', 'Done'],
            trees: ['5(3(2(1,.),4),8(7(6,.),10(9,11(.,12))))', '5(3(2(1,.),.),8(7(6,.),10(9,11(.,12))))',
                '5(3(2(1,.),.),8(7(6,.),10(9,11(.,12))))', '5(2(1,3),8(7(6,.),10(9,11(.,12))))',
                '5(2(1,3),8(7(6,.),10(9,11(.,12))))', '8(5(2(1,3),7(6,.)),10(9,11(.,12)))',
                '8(5(2(1,3),7(6,.)),10(9,11(.,12)))'],
            pivots: {2: 3, 3: 3, 4: 5, 5: 5}, moved: {3: [2], 5: [8]},
            heights: {2: '3 h3 b-2', 4: '3 h1 b0, 2 h2 b0, 5 h5 b+2'},
            note: {2: '3: left 2, right 0: b-2', 4: '5: left 2, right 4: b+2'}},
    ];

    // The heights a case shows on the picture, with Heights off, at its
    // balance steps: the nodes on the way back up, each with its height and
    // balance; the node out of balance also shows its two subtrees' heights
    // side by side.
    for (const c of cases)
        c.heights[c.kinds.indexOf('unbalanced')] ??= c.heights[c.kinds.indexOf('heights')];

    test('each case\'s steps: their names, the pivot apart from the nodes moved, and each step\'s tree', async () => {
        const page = await open_page();
        const texts = {};
        for (const c of cases) {
            await new_session_of(page, c.lines);
            const line = c.lines.length - 1;
            const told = await shown(page);
            assert.deepEqual(told.kinds, c.kinds, c.name);
            assert.deepEqual(told.labels, c.labels, c.name);
            texts[c.name] = [];
            for (let step = 0; step < c.kinds.length; step++) {
                await show_step(page, line, step);
                const trace = `${c.name}, step ${step + 1}`;
                await assert_picture_is(page, listing_of_shape(c.trees[step]), trace);
                assert.equal(await page.evaluate('window.avltree_page.listing()'), listing_of_shape(c.trees[step]), trace);
                const nodes = await picture(page);
                assert.deepEqual(marked(nodes, 'pivot'), c.pivots[step] === undefined ? [] : [c.pivots[step]], trace);
                assert.deepEqual(marked(nodes, 'moved').sort((a, b) => a - b), c.moved[step] ?? [], trace);
                const {heights, notes} = await page.evaluate(`(() => {
                    const nodes = [...document.querySelectorAll('#picture .node')];
                    const text = (node, name) => node.querySelector('.' + name)?.textContent;
                    return {heights: nodes.filter((node) => text(node, 'height')).map((node) =>
                        [node.dataset.value, text(node, 'height')]),
                    notes: nodes.filter((node) => text(node, 'note')).map((node) =>
                        node.dataset.value + ': ' + text(node, 'note'))};
                })()`);
                const expected_heights = (c.heights[step] ?? '').split(', ').filter((part) => part !== '');
                assert.deepEqual(heights.map((pair) => pair.join(' ')).sort(), expected_heights.sort(), `${trace}: heights`);
                assert.deepEqual(notes, c.note[step] ? [c.note[step]] : [], `${trace}: the subtrees note`);
                // The step's text is announced, and highlighted in the list.
                texts[c.name].push(await text_of(page, 'narration'));
                assert.equal(await page.evaluate('document.getElementById("narration").getAttribute("aria-live")'),
                    'polite');
                assert.equal(await page.evaluate('document.querySelector("#steps [aria-current]").textContent'),
                    c.labels[step], trace);
                if (c.kinds[step] === 'rotation' || c.kinds[step] === 'unlinked')
                    await page.screenshot(path.join(args.artifacts, `case-${c.name.replaceAll(' ', '-')}-step-${step + 1}.png`));
            }
            // A click on a step of the list goes there.
            await page.evaluate('document.querySelector("#steps [data-step=\'1\']").click()');
            await idle(page);
            assert.equal((await shown(page)).step, 1, c.name);
        }
        writeFileSync(path.join(args.artifacts, 'case-texts.json'), JSON.stringify(texts, null, 2));
    });

    const key = (page) => page.evaluate('[...document.querySelectorAll("#step-marks li")].map((item) => item.textContent)');

    test('the key at a two-child delete names each node by its role and the value it held when the command began', async () => {
        const page = await open_page();
        await new_session_of(page, [...inserts([5, 3, 8, 2, 4, 7, 10, 1, 6, 9, 11, 12]), 'delete 5']);
        const told = await shown(page);
        assert.deepEqual(told.kinds.slice(0, 3), ['search', 'predecessor', 'unlinked']);
        const keys = [];
        for (const step of [0, 1, 2]) {
            await show_step(page, 12, step);
            keys.push(await key(page));
        }
        assert.deepEqual(keys, [
            ['5: the value found'],
            ['5 (now 4): the value found', '4 (now 5): the predecessor, whose value moves up'],
            ['4 (now 5): unlinked, leaving the tree'],
        ]);
        await show_step(page, 12, 1);
        await page.screenshot(path.join(args.artifacts, 'two-child-delete-key.png'));
    });

    test('equal values are told apart in the text as in the picture', async () => {
        const page = await open_page();
        await new_session_of(page, inserts([10, 10, 10]));
        const told = await shown(page);
        assert.deepEqual(told.labels.slice(3, 5), ['The third 10 out of balance, h3 b-2', 'Right rotation at the third 10']);
        await show_step(page, 2, 4);
        assert.equal(await text_of(page, 'narration'), 'Right rotation at the third 10: its left child the second 10 ' +
            'moves up into its place, and the third 10 becomes the second 10\'s right child. The second 10 is the new root.');
        // The picture numbers them alike.
        const nodes = await page.evaluate(`[...document.querySelectorAll('#picture .node')].map((node) =>
            [node.querySelector('.copy').textContent, [...node.classList].filter((name) => name !== 'node').join(' ')])`);
        assert.deepEqual(nodes.sort(), [['#1', ''], ['#2', 'moved'], ['#3', 'pivot']]);
        assert.deepEqual(await key(page), ['the third 10: out of balance: the rotation turns about it',
            'the second 10: moved by the rotation']);
    });

    // The positions of the picture's nodes, by value, as drawn now: the
    // centre of each node's box on the screen, and its element's id.
    const positions = (page) => page.evaluate(`(() => {
        window.avltree_page.draw_now();
        const at = {};
        for (const node of document.querySelectorAll('#picture .node:not(.ghost)')) {
            const box = node.querySelector('rect.box').getBoundingClientRect();
            at[node.dataset.value] = {x: box.x + box.width / 2, y: box.y + box.height / 2, id: node.dataset.id};
        }
        return at;
    })()`);

    // avltree-dot's layout of listing, by value: {x, depth}.
    const layout_of = (page, listing) => page.evaluate(`(async () => {
        const {load_layout} = await import('/listing_layout.mjs');
        window.test_lay_out ??= await load_layout((await import('/layout.js')).default);
        const shape = window.test_lay_out(new TextEncoder().encode(${JSON.stringify(listing)}));
        const at = {};
        for (let rank = 0; rank < shape.count; rank++)
            at[shape.value[rank]] = {x: shape.x[rank], depth: shape.depth[rank]};
        return at;
    })()`);

    // Whether the drawn positions are the layout's, up to a scale and a
    // shift on each axis (the view's).
    function assert_laid_out(drawn, layout, what) {
        const values = Object.keys(layout);
        assert.deepEqual(Object.keys(drawn).sort(), [...values].sort(), `${what}: the nodes`);
        for (const [axis, from] of [['x', 'x'], ['y', 'depth']]) {
            const apart = values.filter((v) => layout[v][from] !== layout[values[0]][from]);
            const [a, b] = [values[0], apart[0]];
            const scale = (drawn[b][axis] - drawn[a][axis]) / (layout[b][from] - layout[a][from]);
            assert.ok(scale > 0, `${what}: ${axis} grows with the layout's`);
            for (const v of values)
                assert.ok(Math.abs(drawn[v][axis] - drawn[a][axis] - scale * (layout[v][from] - layout[a][from])) < 0.6,
                    `${what}: ${axis} of ${v}`);
        }
    }

    // For each case, each of its rotations: the glide into its step from
    // the step before, begun; visit(c, line, step) reads it.
    async function each_rotation_glide(page, visit) {
        for (const c of cases) {
            await new_session_of(page, c.lines);
            const line = c.lines.length - 1;
            for (let step = 1; step < c.kinds.length; step++) {
                if (c.kinds[step] !== 'rotation')
                    continue;
                await show_step(page, line, step - 1);
                await page.evaluate(`window.avltree_page.go_to(${line}, ${step})`);
                await visit(c, line, step);
            }
        }
    }

    test('a glide starts at the last step\'s layout and ends at this one\'s, each node itself all the way', async () => {
        const page = await open_page({}, 'index.html', 'normal');
        await each_rotation_glide(page, async (c, line, rotation) => {
            const trace = `${c.name}, step ${rotation + 1}`;
            const at = [];
            for (const t of [0, 0.5, 1]) {
                await page.evaluate(`window.avltree_page.hold_at(${t})`);
                at.push(await positions(page));
            }
            const [start, middle, end] = at;
            assert_laid_out(start, await layout_of(page, listing_of_shape(c.trees[rotation - 1])), `${trace} at 0`);
            assert_laid_out(end, await layout_of(page, listing_of_shape(c.trees[rotation])), `${trace} at 1`);
            let moved = 0;
            for (const value of Object.keys(end)) {
                assert.equal(start[value].id, end[value].id, `${trace}: ${value} is one element`);
                assert.equal(middle[value].id, end[value].id, `${trace}: ${value} is one element midway`);
                moved += Math.hypot(end[value].x - start[value].x, end[value].y - start[value].y) > 5 ? 1 : 0;
            }
            assert.ok(moved > 0, trace);
            // The glide was to take time; a test's frame needs none.
            assert.equal((await shown(page)).glide_ms, 700);
        });
    });

    // The picture as drawn now: each node's box, by value, and the edges,
    // as segments between two points, in the picture's own pixels.
    const drawing = (page) => page.evaluate(`(() => {
        window.avltree_page.draw_now();
        const svg = document.querySelector('#picture svg').getBoundingClientRect();
        const boxes = {};
        for (const node of document.querySelectorAll('#picture .node:not(.ghost)')) {
            const {left, top, right, bottom} = node.querySelector('rect.box').getBoundingClientRect();
            boxes[node.dataset.value] = {left: left - svg.left, top: top - svg.top, right: right - svg.left,
                bottom: bottom - svg.top};
        }
        const edges = [];
        for (const path of document.querySelectorAll('#picture path.edge'))
            for (const [, x1, y1, x2, y2] of path.getAttribute('d').matchAll(/M([-\\d.]+) ([-\\d.]+)L([-\\d.]+) ([-\\d.]+)/g))
                edges.push({from: [x1, y1].map(Number), to: [x2, y2].map(Number), opacity: Number(path.getAttribute('opacity'))});
        return {boxes, edges};
    })()`);

    // The parent of each value of a tree written as listing_of_shape takes
    // it, by value (the root's is null).
    const parents_of_shape = (shape) => {
        const parents = {};
        const stack = [];
        let value = '';
        for (const c of shape + ' ') {
            if (/[-\d]/.test(c)) {
                value += c;
                continue;
            }
            if (value !== '') {
                parents[value] = stack.at(-1) ?? null;
                stack.push(value);
                value = '';
                if (c !== '(')
                    stack.pop();
            }
            if (c === ')')
                stack.pop();
        }
        return parents;
    };

    test('each rotation\'s glide, at every tenth of its time: no node box over another, every edge drawn from the node it will hang from', async () => {
        const page = await open_page({}, 'index.html', 'slow');
        await each_rotation_glide(page, async (c, line, step) => {
            const parents = parents_of_shape(c.trees[step]);
            for (let tenth = 0; tenth <= 10; tenth++) {
                const trace = `${c.name}, step ${step + 1}, at ${tenth / 10}`;
                await page.evaluate(`window.avltree_page.hold_at(${tenth / 10})`);
                const {boxes, edges} = await drawing(page);
                const values = Object.keys(boxes);
                assert.deepEqual(values.sort(), Object.keys(parents).sort(), trace);
                for (let i = 0; i < values.length; i++) {
                    for (let j = i + 1; j < values.length; j++) {
                        const [a, b] = [boxes[values[i]], boxes[values[j]]];
                        assert.ok(a.right <= b.left + 0.5 || b.right <= a.left + 0.5 || a.bottom <= b.top + 0.5 ||
                            b.bottom <= a.top + 0.5, `${trace}: ${values[i]} and ${values[j]} overlap`);
                    }
                }
                // The edges are the next tree's, whole, between the nodes'
                // centres where they are now.
                const centre = (value) => [(boxes[value].left + boxes[value].right) / 2,
                    (boxes[value].top + boxes[value].bottom) / 2];
                const near = (p, q) => Math.hypot(p[0] - q[0], p[1] - q[1]) < 1;
                const wanted = values.filter((value) => parents[value] !== null);
                assert.equal(edges.length, wanted.length, `${trace}: the edges`);
                for (const value of wanted) {
                    assert.ok(edges.some((edge) => edge.opacity === 1 && near(edge.from, centre(parents[value])) &&
                        near(edge.to, centre(value))), `${trace}: ${value} hangs from ${parents[value]}`);
                }
            }
        });
    });

    test('a point of the picture names the node whose box holds it, as a click on a node needs', async () => {
        const page = await open_page();
        await new_session_of(page, inserts([20, 10, 30, 5]));
        for (const zoom of [false, true]) {
            if (zoom)
                await page.evaluate('document.getElementById("zoom-in").click()');
            const found = await page.evaluate(`(() => {
                window.avltree_page.draw_now();
                const picture = document.getElementById('picture').getBoundingClientRect();
                return [...document.querySelectorAll('#picture .node')].map((node) => {
                    const box = node.querySelector('rect.box').getBoundingClientRect();
                    const at = (x, y) => window.avltree_page.node_at(x - picture.left, y - picture.top);
                    return [node.dataset.id, at(box.left + 2, box.top + box.height / 2),
                        at(box.right - 2, box.bottom - 2), at(box.left - 3, box.top - 3)];
                });
            })()`);
            assert.equal(found.length, 4);
            for (const [id, left, corner, outside] of found)
                assert.deepEqual([left, corner, outside], [Number(id), Number(id), -1], `node ${id}, zoomed ${zoom}`);
        }
    });

    test('Play at instant: the line\'s last step, then the next line\'s; at the session\'s last it says so', async () => {
        const page = await open_page();
        await new_session_of(page, inserts([10, 20, 30]));
        await page.evaluate('window.avltree_page.go_to(1, 0)');
        const played = [];
        for (let press = 0; press < 3; press++) {
            await page.evaluate('document.getElementById("play").click()');
            await idle(page);
            const {line, step, playing} = await shown(page);
            played.push([line, step, playing, await page.evaluate('document.getElementById("player-note").hidden')]);
        }
        assert.deepEqual(played, [[1, 3, false, true], [2, 5, false, true], [2, 5, false, false]]);
        assert.equal(await text_of(page, 'player-note'), 'This is the last step of the last line. At the speed ' +
            'instant, Play shows each line\'s last step at once; choose a slower speed to watch the steps.');
        assert.equal(await page.evaluate('document.getElementById("player-note").getAttribute("role")'), 'status');
        // The next step shown takes the note away.
        await page.evaluate('document.getElementById("first-step").click()');
        await idle(page);
        assert.equal(await page.evaluate('document.getElementById("player-note").hidden'), true);
    });

    test('with reduced motion the nodes do not glide, but the steps still play', async () => {
        const page = await open_page({reduced_motion: true}, 'index.html', 'fast');
        const c = cases[0];
        await new_session_of(page, c.lines);
        let told = await shown(page);
        assert.equal(told.glide_ms, 0);
        assert.equal(told.playing, true);
        // Every frame is a step's own layout, at once.
        for (let seen = told.step; seen < 3; seen = told.step) {
            await page.wait_for(`window.avltree_page.shown().step > ${seen}`, 10000);
            told = await shown(page);
            assert_laid_out(await positions(page), await layout_of(page, listing_of_shape(c.trees[told.step])),
                `step ${told.step}`);
        }
    });

    test('the keys: Space plays and pauses, the arrows step, Page Up and Page Down work from the command box', async () => {
        const page = await open_page({}, 'index.html', 'slow');
        await new_session_of(page, inserts([10, 20, 30]));
        await page.evaluate('window.avltree_page.go_to(2, 3)');
        await page.evaluate('document.getElementById("picture").focus()');
        await page.press('ArrowRight');
        await idle(page);
        assert.equal((await shown(page)).step, 4);
        await page.press('ArrowLeft');
        await page.press('ArrowLeft');
        await idle(page);
        assert.equal((await shown(page)).step, 2);
        await page.press(' ');
        assert.equal((await shown(page)).playing, true);
        await page.press(' ');
        assert.equal((await shown(page)).playing, false);
        // Across lines: back from the first step goes to the line before.
        await page.evaluate('window.avltree_page.go_to(2, 0)');
        await page.press('ArrowLeft');
        await idle(page);
        assert.deepEqual([(await shown(page)).line, (await shown(page)).step], [1, 3]);
        // In the command box the arrows and Space are the box's own; Page Up
        // and Page Down go through the lines.
        await page.evaluate('document.getElementById("command").focus()');
        await page.press(' ');
        await page.press('ArrowLeft');
        assert.equal(await page.evaluate('document.getElementById("command").value'), ' ');
        assert.deepEqual([(await shown(page)).line, (await shown(page)).step, (await shown(page)).playing], [1, 3, false]);
        await page.press('PageUp');
        await idle(page);
        assert.equal((await shown(page)).line, 0);
        await page.press('PageDown');
        await page.press('PageDown');
        await idle(page);
        assert.equal((await shown(page)).line, 2);
        await page.evaluate('document.activeElement.blur()');
        await page.press('Home');
        await idle(page);
        assert.equal((await shown(page)).line, -1);
        await page.press('End');
        await idle(page);
        assert.deepEqual([(await shown(page)).line, (await shown(page)).step], [2, 5]);
    });

    const twenty = inserts([50, 20, 80, 10, 30, 70, 90, 5, 15, 25, 35, 60, 75, 85, 95, 1, 7, 12, 17, 22]);

    test('the tree first: after a command, the tree is whole on the first screen, at 360×740 and 1280×800', async () => {
        // 20 nodes, and 5 with heights on, whose boxes are tall for their
        // width: the fit is bound by the picture's height.
        for (const [width, height, lines, heights] of [[360, 740, twenty, false], [1280, 800, twenty, false],
            [360, 740, twenty.slice(0, 5), true], [1280, 800, twenty.slice(0, 5), true]]) {
            const page = await open_page({width, height});
            if (heights)
                await page.evaluate('document.getElementById("show-heights").click()');
            for (const line of lines)
                await type_line(page, line);
            const boxes = await page.evaluate(`(() => {
                window.avltree_page.draw_now();
                const box = (element) => {
                    const {left, top, right, bottom} = element.getBoundingClientRect();
                    return {left, top, right, bottom};
                };
                return {scrolled: window.scrollY, picture: box(document.getElementById('picture')),
                    nodes: [...document.querySelectorAll('#picture .node rect.box')].map(box)};
            })()`);
            const trace = `${width}×${height}${heights ? ', heights on' : ''}`;
            assert.equal(boxes.scrolled, 0, trace);
            assert.equal(boxes.nodes.length, lines.length, trace);
            const inside = (inner, outer) => inner.left >= outer.left && inner.top >= outer.top &&
                inner.right <= outer.right && inner.bottom <= outer.bottom;
            assert.ok(inside(boxes.picture, {left: 0, top: 0, right: width, bottom: height}), trace);
            for (const node of boxes.nodes)
                assert.ok(inside(node, boxes.picture), `${trace}: ${JSON.stringify(node)}`);
            await page.screenshot(path.join(args.artifacts,
                `first-screen-${width}x${height}${heights ? '-heights' : ''}.png`));
        }
    });

    test('with heights on, no label overlaps another, and no edge crosses one, at every readable size', async () => {
        const page = await open_page();
        const random = make_random(30);
        // Some values twice, for copy numbers.
        const values = Array.from({length: 30}, () => random.below(24) * 37 - 400);
        await new_session_of(page, inserts(values));
        await page.evaluate('document.getElementById("show-heights").click()');
        // Each label is drawn at the size its box was made for, as the SVG
        // files draw it.
        await page.evaluate('window.avltree_page.draw_now()');
        assert.deepEqual(await page.evaluate(`[...new Set([...document.querySelectorAll('#picture .node text')]
            .map((text) => text.getAttribute('class') + ' ' + getComputedStyle(text).fontSize))].sort()`),
        ['copy 10px', 'height 10px', 'value 13px']);
        for (const zoom of [1, 1.5, 1.5, 1 / 3, 1 / 1.5, 1 / 1.5]) {
            await page.evaluate(`(() => {
                const picture = document.getElementById('picture');
                if (${zoom} !== 1)
                    document.getElementById(${zoom > 1 ? '"zoom-in"' : '"zoom-out"'}).click();
            })()`);
            const drawn = await page.evaluate(`(() => {
                window.avltree_page.draw_now();
                const rect = (element) => {
                    const {left, top, right, bottom} = element.getBoundingClientRect();
                    return {left, top, right, bottom};
                };
                const nodes = [...document.querySelectorAll('#picture .node')].map((node) => ({
                    box: rect(node.querySelector('rect.box')), labels: [...node.querySelectorAll('text')].map(rect),
                    value: node.dataset.value}));
                const segments = [];
                for (const path of document.querySelectorAll('#picture path.edge'))
                    for (const [, x1, y1, x2, y2] of path.getAttribute('d').matchAll(/M([-\\d.]+) ([-\\d.]+)L([-\\d.]+) ([-\\d.]+)/g))
                        segments.push([x1, y1, x2, y2].map(Number));
                const svg = document.querySelector('#picture svg').getBoundingClientRect();
                return {nodes, segments, origin: [svg.left, svg.top]};
            })()`);
            if (drawn.nodes.length < 30)
                continue;  // the overview: values too small to read
            const {nodes, segments, origin} = drawn;
            const overlap = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
            for (const node of nodes)
                for (const label of node.labels)
                    assert.ok(label.left >= node.box.left - 0.5 && label.right <= node.box.right + 0.5 &&
                        label.top >= node.box.top - 0.5 && label.bottom <= node.box.bottom + 0.5,
                    `zoom ${zoom}: a label of ${node.value} inside its box`);
            for (let i = 0; i < nodes.length; i++)
                for (let j = i + 1; j < nodes.length; j++)
                    for (const a of nodes[i].labels)
                        for (const b of nodes[j].labels)
                            assert.ok(!overlap(a, b), `zoom ${zoom}: labels of ${nodes[i].value} and ${nodes[j].value}`);
            // An edge runs from its parent's centre to its child's; it may
            // cross only their boxes.
            const centre = (box) => [(box.left + box.right) / 2 - origin[0], (box.top + box.bottom) / 2 - origin[1]];
            for (const [x1, y1, x2, y2] of segments) {
                for (const node of nodes) {
                    const [cx, cy] = centre(node.box);
                    if (Math.hypot(cx - x1, cy - y1) < 1 || Math.hypot(cx - x2, cy - y2) < 1)
                        continue;
                    for (const label of node.labels) {
                        const box = {left: label.left - origin[0], right: label.right - origin[0],
                            top: label.top - origin[1], bottom: label.bottom - origin[1]};
                        assert.ok(!segment_crosses(x1, y1, x2, y2, box), `zoom ${zoom}: an edge across ${node.value}`);
                    }
                }
            }
        }
        await page.evaluate('document.getElementById("zoom-fit").click()');
        await page.evaluate('window.avltree_page.draw_now()');
        await page.screenshot(path.join(args.artifacts, 'heights-30-nodes.png'));
    });

    test('a run that throws, and a program that cannot start, leave the controls usable', async () => {
        const page = await open_page();
        await type_line(page, 'insert 1');
        await page.evaluate(`(() => {
            const program = window.avltree_page.program();
            program.send = () => { throw new Error('a test made this send fail'); };
        })()`);
        await page.evaluate('window.avltree_page.run_line(new TextEncoder().encode("insert 2"))');
        await idle(page);
        assert.match(await text_of(page, 'status'), /^The lines could not be run: a test made this send fail/);
        assert.equal(await page.evaluate('document.getElementById("command").disabled'), false);
        assert.equal(await page.evaluate('document.getElementById("new-session").disabled'), false);
        await fail_new_session(page);
        assert.equal(await page.evaluate('document.getElementById("new-session").disabled'), false);
        await page.evaluate('document.getElementById("new-session").click()');
        await page.wait_for('!document.getElementById("command").disabled');
        await type_line(page, 'insert 3');
        await assert_picture_is(page, native('insert 3\nlist\n'), 'after the new session');
    });

    test('the session as a list, each line with its outcome; a click goes there; New session keeps the old one for Back', async () => {
        const page = await open_page();
        for (const line of ['insert 10', 'insert 20', 'insert 30', 'foo', 'delete 20', 'delete 7', 'list'])
            await type_line(page, line);
        const rows = () => page.evaluate(`[...document.querySelectorAll('#session-list .row')]
            .sort((a, b) => a.dataset.line - b.dataset.line)
            .map((row) => [...row.children].map((part) => part.textContent).join(' | '))`);
        assert.deepEqual(await rows(), ['1 | insert 10 | added 10', '2 | insert 20 | added 20',
            '3 | insert 30 | added 30, left rotation at 10', '4 | foo | foo: not a command', '5 | delete 20 | removed 20',
            '6 | delete 7 | 7 is not in the tree', '7 | list | listed the tree']);
        await page.evaluate('document.querySelector("#session-list .row[data-line=\'1\']").click()');
        await idle(page);
        assert.equal(await text_of(page, 'line-label'), 'Line 2 of 7: insert 20');
        await assert_picture_is(page, native('insert 10\ninsert 20\nlist\n').subarray(0), 'line 2 chosen');
        // A script's lines get their outcomes once the page is idle.
        await page.evaluate('window.avltree_page.run_script(new TextEncoder().encode("insert 1\\ninsert 2\\nbar\\n"))');
        await page.wait_for(`[...document.querySelectorAll('#session-list .outcome')].every((o) => o.textContent !== '')`);
        assert.deepEqual((await rows()).slice(7), ['8 | insert 1 | added 1', '9 | insert 2 | added 2',
            '10 | bar | bar: not a command']);
        const old = await page.evaluate('location.href');
        await page.evaluate('document.getElementById("new-session").click()');
        await idle(page);
        assert.equal((await shown(page)).lines, 0);
        assert.ok(!(await page.evaluate('location.href')).includes('#'));
        await page.evaluate('history.back()');
        await page.wait_for('window.avltree_page.shown().lines === 10 && !window.avltree_page.shown().busy');
        await idle(page);
        assert.equal(await page.evaluate('location.href'), old);
        assert.equal(await text_of(page, 'session'), native('insert 10\ninsert 20\ninsert 30\nfoo\ndelete 20\ndelete 7\n' +
            'list\ninsert 1\ninsert 2\nbar\n').toString());
    });

    test('the help: the colours, the controls, and the four cases drawn from the program\'s trees', async () => {
        const page = await open_page();
        await page.evaluate('document.getElementById("help-button").click()');
        // A picture before each case's rotations, and one after each
        // rotation, a double rotation's two halves each.
        await page.wait_for('document.querySelectorAll("#help-cases figure img").length === 10');
        assert.deepEqual(await page.evaluate('[...document.querySelectorAll("#help-cases figure")].map((f) => ' +
            'f.querySelectorAll("img").length)'), [2, 2, 3, 3]);
        assert.equal(await page.evaluate('document.getElementById("help").open'), true);
        assert.deepEqual(await page.evaluate('[...document.querySelectorAll("#help-cases figcaption")].map((c) => c.textContent)'), [
            'Left-left: insert 30, 20, 10. Right rotation at 30.', 'Right-right: insert 10, 20, 30. Left rotation at 10.',
            'Left-right: insert 30, 10, 20. Left rotation at 10, then right rotation at 30.',
            'Right-left: insert 10, 30, 20. Right rotation at 30, then left rotation at 10.']);
        // Each picture is an SVG of the page's own drawing: the pivot ringed.
        const pictures = await page.evaluate('[...document.querySelectorAll("#help-cases img")].map((image) => ' +
            'decodeURIComponent(image.src.slice(image.src.indexOf(",") + 1)))');
        for (const svg of pictures)
            assert.match(svg, /^<svg xmlns="http:\/\/www.w3.org\/2000\/svg".*class="node pivot"/s);
        // The double rotations' trees between their halves: each node's
        // value, top to bottom.
        const levels = (svg) => [...svg.matchAll(/data-value="(\d+)" transform="translate\([\d.]+ ([\d.]+)\)"/g)]
            .sort((a, b) => a[2] - b[2]).map((m) => Number(m[1]));
        assert.deepEqual([pictures[5], pictures[8]].map(levels), [[30, 20, 10], [10, 20, 30]]);
        assert.ok(await page.evaluate('document.querySelectorAll("#help-colours li").length') >= 8);
        await page.screenshot(path.join(args.artifacts, 'help.png'));
        assert.equal(await page.evaluate('document.querySelector("a[href=\'manual.html\']") !== null'), true);
        // The cases' own session holds no program once they are drawn.
        assert.equal(await page.live_memories(), await page.evaluate('window.avltree_page.programs_held()'));
    });

    test('a line\'s steps download as one numbered SVG picture a step', async () => {
        const page = await open_page();
        await new_session_of(page, cases[3].lines);
        const {name, bytes} = await download(page, 'download-steps');
        assert.equal(name, 'line-3-steps.zip');
        const listed = run(['python3', '-c', 'import io, sys, zipfile\n' +
            'archive = zipfile.ZipFile(io.BytesIO(sys.stdin.buffer.read()))\n' +
            'assert archive.testzip() is None\n' +
            'for name in archive.namelist(): print(name, archive.read(name).decode()[:60].replace("\\n", " "))'], bytes);
        assert.equal(listed.status, 0, listed.stderr.toString());
        const files = listed.stdout.toString().trim().split('\n');
        assert.deepEqual(files.map((line) => line.split(' ')[0]), cases[3].kinds.map((_, k) => `step-0${k + 1}.svg`));
        for (const line of files)
            assert.match(line, / <svg xmlns="http:\/\/www.w3.org\/2000\/svg"/);
    });
}

// Whether the segment from (x1, y1) to (x2, y2) passes through box.
function segment_crosses(x1, y1, x2, y2, box) {
    // Clipped to the box, one axis after the other (Liang and Barsky).
    let low = 0;
    let high = 1;
    for (const [p, q] of [[x1 - x2, x1 - box.left], [x2 - x1, box.right - x1], [y1 - y2, y1 - box.top],
        [y2 - y1, box.bottom - y1]]) {
        if (p === 0) {
            if (q < 0)
                return false;
        } else {
            const r = q / p;
            if (p < 0)
                low = Math.max(low, r);
            else
                high = Math.min(high, r);
        }
    }
    return low < high;
}

if (args.group === 'practice') {
    // The centre of the box of the node id, or of the element the selector
    // finds, in the page's CSS pixels.
    const centre_of = (page, selector) => page.evaluate(`(() => {
        window.avltree_page.draw_now();
        const box = document.querySelector(${JSON.stringify(selector)}).getBoundingClientRect();
        return [box.left + box.width / 2, box.top + box.height / 2];
    })()`);
    const node_selector = (id) => `#picture .node[data-id="${id}"] rect.box`;
    const practice = (page) => page.evaluate('window.avltree_page.practice()');

    // The keys that take the cursor from the root of tree to id.
    function keys_to(tree, id) {
        const keys = [];
        for (let at = tree.root; at !== id; at = tree.value[id] > tree.value[at] ||
            tree.value[id] === tree.value[at] && !below(tree, tree.left[at], id) ? tree.right[at] : tree.left[at])
            keys.push(tree.value[id] > tree.value[at] || tree.value[id] === tree.value[at] &&
                !below(tree, tree.left[at], id) ? 'ArrowRight' : 'ArrowLeft');
        return keys;
    }
    const below = (tree, top, id) => top >= 0 && (top === id || below(tree, tree.left[top], id) ||
        below(tree, tree.right[top], id));

    // Another node of tree than id, or -1 when it has no other.
    const other_node = (tree, id) => (id !== tree.root ? tree.root : Math.max(tree.left[id], tree.right[id]));

    // Answers question, right or wrong, by a click on the picture and the
    // panel's buttons, or by the keys; whether the answer given is right
    // (a question with no wrong answer to give is answered right).
    async function answer(page, question, {right, by}) {
        const {wants, tree} = question;
        const expected = question.answer;
        let chosen = {...expected};
        if (!right) {
            if (wants === 'case') {
                chosen.case = ['left-left', 'left-right', 'right-right', 'right-left'].find((c) => c !== expected.case);
            } else if (wants === 'rotation') {
                chosen.direction = expected.direction === 'left' ? 'right' : 'left';
            } else {
                const other = expected.node < 0 ? tree.root : wants === 'node or none' ? -1 :
                    other_node(tree, expected.node);
                if (other >= 0 || wants === 'node or none')
                    chosen = {node: other};
            }
        }
        const digits = {'left-left': '1', 'left-right': '2', 'right-right': '3', 'right-left': '4'};
        if (by === 'click') {
            const click = async (selector) => page.click_at(...await centre_of(page, selector));
            if (wants === 'case')
                await click(`#practice-choices [data-case="${chosen.case}"]`);
            else if (chosen.node < 0)
                await click('#practice-choices [data-answer="none"]');
            else
                await click(node_selector(chosen.node));
            if (wants === 'rotation')
                await click(`#practice-choices [data-direction="${chosen.direction}"]`);
        } else {
            await page.evaluate('document.getElementById("picture").focus()');
            if (wants === 'case') {
                await page.press(digits[chosen.case]);
            } else if (chosen.node < 0) {
                await page.press('n');
            } else {
                for (const key of keys_to(tree, chosen.node))
                    await page.press(key);
                assert.equal((await practice(page)).cursor, chosen.node);
                await page.press('Enter');
            }
            if (wants === 'rotation')
                await page.press(chosen.direction === 'left' ? 'l' : 'r');
        }
        await idle(page);
        return JSON.stringify(chosen) === JSON.stringify(expected);
    }

    const lines = ['insert 30', 'insert 10', 'insert 20', 'insert 40', 'delete 99', 'delete 20'];

    test('each question of practice mode, answered right and wrong, by a click and by the keys', async () => {
        const answered = new Set();
        for (const right of [true, false]) {
            for (const by of ['click', 'key']) {
                const page = await open_page({}, 'index.html?practise');
                const trace = `${right ? 'right' : 'wrong'}, by ${by}`;
                let asked = 0;
                let scored = 0;
                let shots = 0;
                for (const [line, text] of lines.entries()) {
                    await type_line(page, text);
                    for (;;) {
                        const {question} = await practice(page);
                        const told = await shown(page);
                        if (question === null) {
                            if (told.step === told.kinds.length - 1)
                                break;
                            await page.evaluate('document.getElementById("step-forward").click()');
                            await idle(page);
                            continue;
                        }
                        const where = `${trace}, line ${line + 1}, ${question.kind} before step ${question.step + 1}`;
                        assert.equal(told.line, line, where);
                        // Asked before its step: the narration is the
                        // question, and the steps' labels from it on are
                        // not listed.
                        assert.equal(await page.evaluate('document.getElementById("practice-answer").hidden'), false);
                        assert.match(await text_of(page, 'step-heading'), /(: f|^F)irst, a question$/, where);
                        const labels = await page.evaluate('[...document.querySelectorAll("#steps button")]' +
                            '.map((button) => button.textContent)');
                        assert.deepEqual(labels.slice(question.step), labels.slice(question.step).map(() => 'not yet shown'),
                            where);
                        // Pictures of insert 20's first three questions, and
                        // of the second one answered wrong.
                        const pictured = by === 'click' && !right && line === 2 && shots < 3;
                        if (pictured)
                            await page.screenshot(path.join(args.artifacts, `practice-question-${++shots}.png`));
                        const was_right = await answer(page, question, {right, by});
                        answered.add(`${question.kind} ${was_right ? 'right' : 'wrong'} ${by}`);
                        asked++;
                        scored += was_right ? 1 : 0;
                        // The step it asked about shows, and the answer is
                        // told, in a live region.
                        const revealed = await shown(page);
                        assert.deepEqual([revealed.line, revealed.step, (await practice(page)).question],
                            [line, question.step, null], where);
                        const feedback = await text_of(page, 'practice-feedback');
                        assert.equal(await page.evaluate('document.getElementById("practice-feedback").getAttribute("role")'),
                            'status');
                        if (was_right) {
                            assert.match(feedback, /^Right: /, where);
                        } else if (revealed.kinds[question.step] !== 'final') {
                            // Why is the step's own text, which shows now.
                            assert.match(feedback, /^Not quite: you chose [^.]*\.$/, where);
                        } else {
                            // No step has words for it: the feedback says.
                            assert.match(feedback, /^Not quite: you chose [^.]*\. .* no (more )?rotations? (is|are) needed\.$/,
                                where);
                        }
                        if (pictured && shots === 2)
                            await page.screenshot(path.join(args.artifacts, 'practice-question-2-answered-wrong.png'));
                    }
                }
                // 14 questions over the lines; the score, and once the
                // input has ended, the summary.
                assert.equal(asked, 14, trace);
                assert.deepEqual([(await practice(page)).asked, (await practice(page)).right], [asked, scored], trace);
                assert.equal(await text_of(page, 'practice-score'), `Practice: ${scored} of ${asked} right.`);
                assert.equal(await page.evaluate('document.getElementById("practice-summary").hidden'), true);
                await page.evaluate('document.getElementById("command").focus()');
                await page.press('d', 2);
                await page.wait_for('!document.getElementById("practice-summary").hidden');
                assert.match(await text_of(page, 'practice-summary'),
                    new RegExp(`^The end of the session\\. You answered ${scored} of ${asked} questions right: `));
                // The program's bytes are the lines typed.
                assert.equal(await text_of(page, 'session'), native(lines.join('\n') + '\n').toString());
            }
        }
        for (const kind of ['place', 'unbalanced', 'case', 'rotation', 'found', 'predecessor'])
            for (const result of ['right', 'wrong'])
                for (const by of ['click', 'key'])
                    assert.ok(answered.has(`${kind} ${result} ${by}`), `${kind} answered ${result} by ${by}`);
    });

    test('a link opens in practice mode; the switch puts it in the address and takes it out', async () => {
        const page = await open_page({}, 'index.html?practise#insert%2030%0Ainsert%2010%0Ainsert%2020');
        assert.equal(await page.evaluate('document.getElementById("practise").checked'), true);
        // The exercise starts at its first line: the first question waits
        // on line 2.
        assert.deepEqual((await shown(page)).line, 0);
        await page.evaluate('document.getElementById("step-forward").click()');
        for (let k = 0; k < 4 && (await practice(page)).question === null; k++) {
            await page.evaluate('document.getElementById("step-forward").click()');
            await idle(page);
        }
        const {question} = await practice(page);
        assert.deepEqual([(await shown(page)).line, question.kind], [1, 'place']);
        // An exercise's summary comes at its last step.
        await page.press('Enter');
        await page.evaluate('window.avltree_page.go_to(2, "last")');
        await idle(page);
        assert.match(await text_of(page, 'practice-summary'), /^The end of the session\. You answered 1 of 1 /);
        await page.evaluate('window.avltree_page.go_to(1, 0)');
        await idle(page);
        await page.evaluate('document.getElementById("practise").click()');
        await idle(page);
        // Off, the question goes, and its step shows.
        assert.equal((await practice(page)).question, null);
        assert.equal((await shown(page)).step, 0);
        assert.ok(!(await page.evaluate('location.search')).includes('practise'));
        await page.evaluate('document.getElementById("practise").click()');
        assert.equal(await page.evaluate('location.search'), '?practise');
        assert.ok((await page.evaluate('location.hash')).startsWith('#insert%2030'));
    });

    test('the keys\' cursor on the picture, said in a live region', async () => {
        const page = await open_page({}, 'index.html?practise');
        for (const line of ['insert 20', 'insert 10', 'insert 30'])
            await page.evaluate(`window.avltree_page.run_script(new TextEncoder().encode(${JSON.stringify(line + '\n')}))`);
        await idle(page);
        await type_line(page, 'insert 5');
        assert.equal((await practice(page)).question.kind, 'place');
        assert.equal(await page.evaluate('document.getElementById("practice-cursor").getAttribute("aria-live")'), 'polite');
        const said = [];
        for (const key of [null, 'ArrowLeft', 'ArrowLeft', 'ArrowUp', 'ArrowRight', 'ArrowUp', 'ArrowUp']) {
            if (key)
                await page.press(key);
            said.push(await text_of(page, 'practice-cursor'));
        }
        assert.deepEqual(said, ['On 20, the root.', 'On 10, the left child of 20.', '10 has no left child.',
            'On 20, the root.', 'On 30, the right child of 20.', 'On 20, the root.', '20 has no parent.']);
        // The cursor is drawn on its node.
        assert.equal(await page.evaluate('document.querySelector("#picture .node.cursor").dataset.value'), '20');
        // Escape shows the step, unanswered.
        await page.press('Escape');
        await idle(page);
        assert.deepEqual([(await practice(page)).question, (await practice(page)).asked, (await shown(page)).step],
            [null, 0, 0]);
    });

    test('where the picture shows part of a small tree, the keys\' cursor brings each node it goes to into view', async () => {
        // A window as short as a laptop's zoomed to 200%: fifteen nodes,
        // drawn at a readable size, do not fit it.
        const page = await open_page({width: 640, height: 360}, 'index.html?practise');
        const values = [80, 40, 120, 20, 60, 100, 140, 10, 30, 50, 70, 90, 110, 130, 150];
        await page.evaluate(`window.avltree_page.run_script(new TextEncoder().encode(${
            JSON.stringify(values.map((value) => `insert ${value}\n`).join(''))}))`);
        await idle(page);
        await type_line(page, 'insert 155');
        assert.equal((await practice(page)).question.kind, 'place');
        await page.evaluate('document.getElementById("picture").focus()');
        // Whether the cursor's node stands whole in the picture; and how
        // many of the tree's nodes do.
        const seen = () => page.evaluate(`(() => {
            window.avltree_page.draw_now();
            const box = (element) => element.getBoundingClientRect();
            const inside = (inner, outer) => inner.left >= outer.left - 0.5 && inner.top >= outer.top - 0.5 &&
                inner.right <= outer.right + 0.5 && inner.bottom <= outer.bottom + 0.5;
            const picture = box(document.getElementById('picture'));
            const cursor = document.querySelector('#picture .node.cursor rect.box');
            return {cursor: cursor !== null && inside(box(cursor), picture), whole: [...document.querySelectorAll(
                '#picture .node rect.box')].filter((node) => inside(box(node), picture)).length};
        })()`);
        assert.ok((await seen()).whole < values.length, 'the picture shows the whole tree');
        // Down the left side, up again, and down the right.
        const keys = [null, 'ArrowLeft', 'ArrowLeft', 'ArrowLeft', 'ArrowUp', 'ArrowUp', 'ArrowUp', 'ArrowRight',
            'ArrowRight', 'ArrowRight'];
        for (const [at, key] of keys.entries()) {
            if (key)
                await page.press(key);
            assert.ok((await seen()).cursor, `after ${at} keys: ${await text_of(page, 'practice-cursor')}`);
        }
        assert.match(await text_of(page, 'practice-cursor'), /^On 150, /);
    });
}

if (args.group === 'lessons') {
    // Unzips a zip's bytes: {name: text} for each file in it, and for each
    // SVG file, whether an XML parser takes it, its title and its key.
    function unzipped(bytes) {
        const listed = run(['python3', '-c', 'import io, json, sys, zipfile\n' +
            'import xml.etree.ElementTree as xml\n' +
            'archive = zipfile.ZipFile(io.BytesIO(sys.stdin.buffer.read()))\n' +
            'svg = "{http://www.w3.org/2000/svg}"\n' +
            'out = {}\n' +
            'for name in archive.namelist():\n' +
            '    root = xml.fromstring(archive.read(name))\n' +
            '    title = root.find(svg + "title")\n' +
            '    keys = [" ".join(g.get("class").split()[2:]) for g in root.iter(svg + "g") if g.get("class", "").startswith("key ")]\n' +
            '    out[name] = {"title": title.text if title is not None else None, "keys": keys}\n' +
            'print(json.dumps(out))\n'], bytes);
        assert.equal(listed.status, 0, listed.stderr.toString());
        return JSON.parse(listed.stdout.toString());
    }

    const lines = ['insert 30', 'insert 10', 'insert 20'];
    const note = 'Which case is this? <b>Not bold</b> & \u202eright to left\nA second line.';

    // A page with the lines typed, and text written as line 2's note in
    // the note editor, at that line's first step.
    async function page_with_note(text) {
        const page = await open_page();
        for (const line of lines)
            await type_line(page, line);
        await page.evaluate('window.avltree_page.go_to(1, 0)');
        await idle(page);
        assert.equal(await page.evaluate('document.getElementById("line-note").hidden'), true);
        await page.evaluate('document.querySelector("#note-editor summary").click()');
        await page.evaluate('document.getElementById("note-text").focus()');
        await page.type(text);
        await page.evaluate('document.querySelector("#note-form button").click()');
        return page;
    }

    test('a note on a line: shown with its steps as text, kept in the address and the lesson, never sent to the program', async () => {
        const page = await page_with_note(note);
        const shown_note = (of = page) => of.evaluate(`(() => {
            const text = document.getElementById('line-note-text');
            return {hidden: document.getElementById('line-note').hidden, text: text.textContent,
                elements: text.children.length, isolated: getComputedStyle(text).unicodeBidi};
        })()`);
        assert.deepEqual(await shown_note(), {hidden: false, text: note, elements: 0, isolated: 'isolate'});
        // With each of the line's steps, and only with its own.
        await page.evaluate('window.avltree_page.go_to(1, "last")');
        await idle(page);
        assert.equal((await shown_note()).text, note);
        await page.evaluate('window.avltree_page.go_to(2, 0)');
        await idle(page);
        assert.equal((await shown_note()).hidden, true);
        await page.evaluate('window.avltree_page.go_to(1, 0)');
        await idle(page);
        await page.screenshot(path.join(args.artifacts, 'note.png'));
        // The program's input is the lines typed: what it wrote, and the
        // Commands download.
        const script = lines.join('\n') + '\n';
        assert.equal(await text_of(page, 'session'), native(script).toString());
        assert.equal((await exported(page, 'download-commands')).bytes.toString(), script);
        // In the address, as the page's, beside the lines.
        const address = await page.evaluate('location.href');
        assert.equal(new URL(address).searchParams.get('note2'), note);
        assert.ok(address.endsWith('#insert%2030%0Ainsert%2010%0Ainsert%2020'), address);
        const copied = await open_page({}, address.slice(site.url.length));
        await copied.evaluate('window.avltree_page.go_to(1, 0)');
        await idle(copied);
        assert.equal((await shown_note(copied)).text, note);
        assert.equal(await text_of(copied, 'session'), native(script).toString());
        // And in the lesson file, which a new session reads back.
        const lesson = (await exported(page, 'download-lesson')).bytes;
        assert.equal(lesson.toString(), 'avltree lesson\n> insert 30\n> insert 10\n= Which case is this? <b>Not bold</b> ' +
            '& \u202eright to left\n= A second line.\n> insert 20\n');
        const file = path.join(work, 'lesson.txt');
        writeFileSync(file, Buffer.concat([lesson, Buffer.from('# a comment, and a line of bytes a text box cannot hold\n> x'),
            Buffer.from([0xff, 0x01]), Buffer.from('\n')]));
        const reader = await open_page();
        await reader.set_files('#script-file', [file]);
        await reader.wait_for('window.avltree_page.shown().lines === 4 && !window.avltree_page.shown().busy');
        await reader.evaluate('window.avltree_page.go_to(1, 0)');
        await idle(reader);
        assert.equal(await text_of(reader, 'line-note-text'), note);
        assert.equal(await text_of(reader, 'session'), native(script + 'x\xff\x01\n', {at_terminal: true}).toString());
    });

    test('every line\'s steps in one download, each SVG file with its title and a key to its colours', async () => {
        const page = await open_page();
        for (const line of [...lines, 'delete 30', 'list'])
            await type_line(page, line);
        const {name, bytes} = await download(page, 'download-all-steps');
        assert.equal(name, 'every-line-steps.zip');
        const files = unzipped(bytes);
        const counts = [4, 4, 7, 3, 1];
        assert.deepEqual(Object.keys(files), counts.flatMap((count, line) =>
            Array.from({length: count}, (_, step) => `line-00${line + 1}/step-0${step + 1}.svg`)));
        // The line is outside text, isolated in the title too.
        assert.equal(files['line-003/step-05.svg'].title,
            'Line 3 of 5: \u2068insert 20\u2069. Step 5 of 7: Left rotation at 10');
        // The key names the marks the picture has, strongest first, or a
        // plain node.
        assert.deepEqual(files['line-003/step-05.svg'].keys, ['pivot', 'moved']);
        assert.deepEqual(files['line-004/step-02.svg'].keys, ['unlinked ghost']);
        assert.deepEqual(files['line-005/step-01.svg'].keys, ['']);
        // The picture shown, too.
        await page.evaluate('window.avltree_page.go_to(2, 3)');
        await idle(page);
        const picture_file = (await exported(page, 'download-picture')).bytes.toString();
        assert.match(picture_file, /<title>Line 3 of 5: \u2068insert 20\u2069<\/title>/);
        assert.match(picture_file, /class="key node pivot"/);
    });

    test('the page as one file, avltree.html, opened from disk: the four cases run, the manual opens, nothing comes from elsewhere', async () => {
        const page = await browser.new_page();
        pages.push(page);
        const address = `file://${args.single_page}`;
        await page.navigate(address);
        await page.wait_for('window.avltree_page !== undefined');
        await idle(page);
        await page.evaluate(`(() => {
            const speed = document.getElementById('speed');
            speed.value = 'instant';
            speed.dispatchEvent(new Event('change'));
        })()`);
        for (const values of [[30, 20, 10], [10, 20, 30], [30, 10, 20], [10, 30, 20]]) {
            await new_session_of(page, values.map((value) => `insert ${value}`));
            const listing = '\t\t$\n\t10\n\t\t$\n20\n\t\t$\n\t30\n\t\t$\n';
            assert.equal(await page.evaluate('window.avltree_page.listing()'), listing, values.join(' '));
            await assert_picture_is(page, Buffer.from(listing), values.join(' '));
            const {kinds} = await shown(page);
            assert.equal(kinds.filter((kind) => kind === 'rotation').length, values[2] === 20 ? 2 : 1, values.join(' '));
        }
        await type_line(page, 'list');
        assert.equal(await text_of(page, 'session'), '\t\t$\n\t10\n\t\t$\n20\n\t\t$\n\t30\n\t\t$\n');
        await page.screenshot(path.join(args.artifacts, 'one-file.png'));
        // The help draws the cases with the program, and the manual is the
        // page's own.
        await page.evaluate('document.getElementById("help-button").click()');
        await page.wait_for('document.querySelectorAll("#help-cases figure img").length === 10');
        const manual = await page.evaluate('fetch(document.querySelector("#top nav a").href).then((r) => r.text())');
        assert.match(manual, /avltree\s+-\s+keep\s+a\s+balanced\s+binary\s+search\s+tree/);
        assert.deepEqual(page.requests.filter((url) => url !== address && !/^(blob|data):/.test(url)), []);
        assert.deepEqual(page.errors, []);
    });

    test('the printed page: the session as numbered pictures with their texts, and as a worksheet, the answers hidden', async () => {
        const page = await page_with_note('Where does it go?');
        await page.evaluate('window.print = () => { window.test_printed = (window.test_printed ?? 0) + 1; }');
        const printed = async (id, count) => {
            await page.evaluate(`document.getElementById(${JSON.stringify(id)}).click()`);
            await page.wait_for(`window.test_printed === ${count}`);
            await page.send('Emulation.setEmulatedMedia', {media: 'print'});
            const seen = await page.evaluate(`(() => {
                const shows = (element) => getComputedStyle(element).display !== 'none' &&
                    (element.parentElement === null || shows(element.parentElement));
                const figures = [...document.querySelectorAll('#printout figure')];
                return {main: shows(document.querySelector('main')), printout: shows(document.getElementById('printout')),
                    shown: figures.filter(shows).map((figure) => figure.querySelector('b').textContent.trim() + ' ' +
                        figure.className),
                    notes: [...document.querySelectorAll('#printout .print-note')].map((p) => p.textContent),
                    loaded: [...document.querySelectorAll('#printout img')].every((image) => image.complete &&
                        image.naturalWidth > 0)};
            })()`);
            await page.screenshot(path.join(args.artifacts, `${id}.png`));
            await page.send('Emulation.setEmulatedMedia', {media: ''});
            return seen;
        };
        const session = await printed('print-session', 1);
        assert.deepEqual([session.main, session.printout, session.loaded], [false, true, true]);
        assert.deepEqual(session.shown, ['1.1', '1.2', '1.3', '1.4', '2.1', '2.2', '2.3', '2.4', '3.1', '3.2', '3.3', '3.4',
            '3.5', '3.6', '3.7'].map((number) => `${number} print-step${number.startsWith('1.') ? '' : ' answer'}`));
        assert.deepEqual(session.notes, ['Note: Where does it go?']);
        // The worksheet: in place of the steps of a line that asks, its
        // questions, each on the picture it is asked on.
        const worksheet = await printed('print-worksheet', 2);
        assert.deepEqual(worksheet.shown, ['1.1 print-step', '1.2 print-step', '1.3 print-step', '1.4 print-step',
            '2.1 print-question', '3.1 print-question', '3.3 print-question', '3.4 print-question',
            '3.5 print-question', '3.6 print-question']);
    });
}

if (args.group === 'sizes') {
    const exercise = 'index.html#insert%2030%0Ainsert%2010%0Ainsert%2020';

    // A page as a browser zoomed by zoom shows it on a window width by
    // height pixels: the CSS pixels fewer, each one zoom device pixels
    // wide; or a phone's, with touch.
    async function page_at({width, height, zoom = 1, phone = false, dark = false}, address = exercise) {
        const page = await browser.new_page({width, height, dark});
        pages.push(page);
        const [css_width, css_height] = [Math.round(width / zoom), Math.round(height / zoom)];
        await page.send('Emulation.setDeviceMetricsOverride',
            {width: css_width, height: css_height, deviceScaleFactor: zoom, mobile: phone});
        if (phone)
            await page.send('Emulation.setTouchEmulationEnabled', {enabled: true, maxTouchPoints: 5});
        await page.navigate(site.url + address);
        await page.wait_for('window.avltree_page !== undefined');
        await idle(page);
        return page;
    }

    // The picture's value labels, each one's size in device pixels, and
    // where the picture, its nodes and the step's text stand.
    const measured = (page) => page.evaluate(`(() => {
        window.avltree_page.draw_now();
        const box = (element) => {
            const {left, top, right, bottom} = element.getBoundingClientRect();
            return {left, top, right, bottom};
        };
        const text = document.getElementById('narration');
        return {
            labels: [...document.querySelectorAll('#picture .node .value')].map((label) =>
                parseFloat(getComputedStyle(label).fontSize) * label.getScreenCTM().a * devicePixelRatio),
            // Each node's box, and whether the step marks it.
            nodes: [...document.querySelectorAll('#picture .node')].map((node) => ({
                ...box(node.querySelector('rect.box')), marked: node.classList.length > 1})),
            picture: box(document.getElementById('picture')), text: box(text),
            // What its panel shows of the step's text, which scrolls.
            panel: box(text.closest('section')),
            line_height: parseFloat(getComputedStyle(text).lineHeight),
            window: {left: 0, top: 0, right: innerWidth, bottom: innerHeight}, scrolled: scrollY,
        };
    })()`);
    const inside = (inner, outer) => inner.left >= outer.left - 0.5 && inner.top >= outer.top - 0.5 &&
        inner.right <= outer.right + 0.5 && inner.bottom <= outer.bottom + 0.5;

    // How much of the first screen, in square CSS pixels, the picture
    // covers, and the page's controls: the header, the command box's
    // section, the player's bar, the line's label and the session.
    const first_screen = (page) => page.evaluate(`(() => {
        const area = (id) => {
            const {left, top, right, bottom} = document.getElementById(id).getBoundingClientRect();
            return Math.max(0, Math.min(right, innerWidth) - Math.max(left, 0)) *
                Math.max(0, Math.min(bottom, innerHeight) - Math.max(top, 0));
        };
        return {picture: area('picture'),
            controls: ['top', 'commands', 'player-bar', 'line-label', 'session-panel'].reduce((sum, id) => sum + area(id), 0)};
    })()`);

    // The four rotation cases, each a line from the empty tree, every step
    // of whose last line is measured.
    const rotation_cases = [[30, 20, 10], [30, 10, 20], [10, 20, 30], [10, 30, 20]];

    // Shows in page each step of the last line of each rotation case in
    // turn, and calls look(seen, trace, step, last) with what is measured.
    async function measure_rotation_cases(page, look) {
        for (const values of rotation_cases) {
            await new_session_of(page, values.map((value) => `insert ${value}`));
            await page.evaluate('window.avltree_page.go_to(2, 0)');
            const count = (await shown(page)).kinds.length;
            for (let step = 0; step < count; step++) {
                await show_step(page, 2, step);
                await look(await measured(page), `${values.join(' ')}, step ${step + 1}`, step, step === count - 1);
            }
        }
    }

    test('zoomed to 150% and 200% at 1280×720: at every step of the four rotation cases the labels 28 pixels at least, the marked nodes in the picture, the step text on the first screen', async () => {
        // The smallest label at each step, in device pixels, by zoom; those
        // of each case's last step.
        const sizes = {};
        const last_sizes = {};
        for (const zoom of [1, 1.5, 2]) {
            const page = await page_at({width: 1280, height: 720, zoom});
            sizes[zoom] = [];
            last_sizes[zoom] = [];
            await measure_rotation_cases(page, async (seen, step_trace, step, last) => {
                const trace = `at ${zoom * 100}%, ${step_trace}`;
                assert.equal(seen.scrolled, 0, trace);
                assert.ok(inside(seen.picture, seen.window), trace);
                assert.ok(inside(seen.text, seen.window) && inside(seen.text, seen.panel),
                    `${trace}: the step's text at ${JSON.stringify(seen.text)}, in ${JSON.stringify(seen.panel)}`);
                // Unzoomed, the whole tree; zoomed, where the tree no longer
                // fits with labels that large, the nodes the step marks.
                if (zoom === 1)
                    assert.equal(seen.nodes.length, step < 1 ? 2 : 3, trace);
                for (const node of seen.nodes)
                    if (zoom === 1 || node.marked)
                        assert.ok(inside(node, seen.picture), `${trace}: ${JSON.stringify(node)}`);
                const smallest = Math.min(...seen.labels);
                if (zoom > 1)
                    assert.ok(smallest >= 28, `${trace}: labels ${smallest.toFixed(1)} pixels`);
                sizes[zoom].push(Number(smallest.toFixed(1)));
                if (last)
                    last_sizes[zoom].push(smallest);
                // The double rotation's steps, pictured.
                if (zoom > 1 && step_trace.startsWith('30 10 20'))
                    await page.screenshot(path.join(args.artifacts, `zoom-${zoom * 100}-step-${step + 1}.png`));
            });
            await page.screenshot(path.join(args.artifacts, `zoom-${zoom * 100}.png`));
            // Zoomed, the picture is the larger part of the first screen.
            const covered = await first_screen(page);
            if (zoom > 1)
                assert.ok(covered.picture > covered.controls, `at ${zoom * 100}%: the picture ${covered.picture} square ` +
                    `pixels, the controls ${covered.controls}`);
        }
        writeFileSync(path.join(args.artifacts, 'zoom-label-sizes.json'), JSON.stringify(sizes, null, 2));
        // The tree each case ends with, two levels: zoomed, larger than
        // unzoomed.
        for (const zoom of [1.5, 2])
            last_sizes[zoom].forEach((size, k) => assert.ok(size > last_sizes[1][k], `${zoom * 100}%: ${JSON.stringify(last_sizes)}`));
    });

    test('a subtrees note wider than its tree stands whole in the picture where the picture\'s width bounds the fit', async () => {
        // A narrow window, and tall: the picture's width bounds the fit of
        // 30 20 10's three levels, whose note is wider than them.
        const page = await page_at({width: 260, height: 1200}, 'index.html#insert%2030%0Ainsert%2020%0Ainsert%2010');
        await page.evaluate('window.avltree_page.go_to(2, 0)');
        const step = (await shown(page)).kinds.indexOf('unbalanced');
        await show_step(page, 2, step);
        const seen = await page.evaluate(`(() => {
            window.avltree_page.draw_now();
            const box = (element) => {
                const {left, top, right, bottom} = element.getBoundingClientRect();
                return {left, top, right, bottom};
            };
            const picture = document.getElementById('picture');
            const nodes = [...picture.querySelectorAll('.node rect.box')].map(box);
            return {picture: box(picture), note: box(picture.querySelector('.note-box')),
                text: picture.querySelector('text.note').textContent,
                tree: {left: Math.min(...nodes.map((node) => node.left)), right: Math.max(...nodes.map((node) => node.right))}};
        })()`);
        assert.equal(seen.text, 'left 2, right 0: b-2');
        assert.ok(seen.note.right - seen.note.left > seen.tree.right - seen.tree.left, JSON.stringify(seen));
        assert.ok(inside(seen.note, seen.picture), JSON.stringify(seen));
        await page.screenshot(path.join(args.artifacts, 'subtrees-note-narrow.png'));
    });

    test('on a phone, 360×740: every control 44 pixels each way, the tree and three lines of the step text on the first screen', async () => {
        const page = await page_at({width: 360, height: 740, phone: true});
        const small = await page.evaluate(`(() => {
            const controls = document.querySelectorAll('button, a[href], input, select, summary, textarea, [tabindex]');
            const small = [];
            for (const control of controls) {
                if (!control.checkVisibility() || control.closest('dialog, details:not([open]) > :not(summary)'))
                    continue;
                // A check box is pressed through its label.
                const target = control.type === 'checkbox' ? control.closest('label') : control;
                const {width, height} = target.getBoundingClientRect();
                if (width < 44 || height < 44)
                    small.push(\`\${control.id || control.tagName} \${width.toFixed(1)}×\${height.toFixed(1)}\`);
            }
            return small;
        })()`);
        assert.deepEqual(small, []);
        await page.screenshot(path.join(args.artifacts, 'phone-360x740.png'));
        await measure_rotation_cases(page, (seen, trace) => {
            assert.equal(seen.scrolled, 0, trace);
            assert.ok(inside(seen.picture, seen.window), `${trace}: the picture`);
            for (const node of seen.nodes)
                assert.ok(inside(node, seen.picture), `${trace}: a node`);
            const lines = (Math.min(seen.text.bottom, seen.window.bottom) - seen.text.top) / seen.line_height;
            const all = (seen.text.bottom - seen.text.top) / seen.line_height;
            assert.ok(lines >= Math.min(3, all) - 0.05, `${trace}: ${lines.toFixed(2)} of ${all.toFixed(2)} lines`);
        });
    });

    test('Tab goes in the order the eye does, at 1280×720, at 200% and on a phone', async () => {
        for (const size of [{width: 1280, height: 720}, {width: 1280, height: 720, zoom: 2},
            {width: 360, height: 740, phone: true}]) {
            const page = await page_at(size);
            await page.evaluate('document.activeElement.blur()');
            const reached = [];
            for (let k = 0; k < 60; k++) {
                await page.press('Tab');
                const at = await page.evaluate(`(() => {
                    const focused = document.activeElement;
                    if (focused === document.body)
                        return null;
                    // Where it stands: an item of a list that scrolls,
                    // where its list does, for the eye goes down the list;
                    // in the page, the controls and the panels, which
                    // scroll to show it, where it stands in what they hold.
                    const list = focused.closest('#steps, #session-list');
                    const box = (list ?? focused).getBoundingClientRect();
                    let [left, top] = [box.left + scrollX, box.top + box.height / 2 + scrollY];
                    for (const scroller of document.querySelectorAll('#player-bar, #side, #narration-panel, #session-panel')) {
                        if (scroller.contains(focused)) {
                            left += scroller.scrollLeft;
                            top += scroller.scrollTop;
                        }
                    }
                    // The header, then the left column, then the right:
                    // one column, on a phone.
                    const two = getComputedStyle(document.querySelector('main')).gridTemplateColumns.split(' ').length > 1;
                    const column = focused.closest('#top') ? 0 : two && focused.closest('#narration-panel, #session-panel') ?
                        2 : 1;
                    return {name: focused.id || focused.textContent.trim().slice(0, 20) || focused.tagName, left, top,
                        column, list: list?.id ?? null};
                })()`);
                // Out of the page, or round to the start again.
                if (at === null || reached.length > 0 && at.name === reached[0].name && at.top === reached[0].top)
                    break;
                reached.push(at);
            }
            const trace = JSON.stringify(size);
            assert.ok(reached.length > 20, `${trace}: ${reached.length} reached`);
            for (let k = 1; k < reached.length; k++) {
                const [a, b] = [reached[k - 1], reached[k]];
                // Down the column, or along a row (their middles less than
                // a line apart) to the right.
                const next = b.column > a.column || b.column === a.column && (b.top > a.top + 12 ||
                    Math.abs(b.top - a.top) <= 12 && b.left > a.left) || a.list !== null && a.list === b.list;
                assert.ok(next, `${trace}: ${a.name} (${a.left.toFixed(0)}, ${a.top.toFixed(0)}) then ${b.name} ` +
                    `(${b.left.toFixed(0)}, ${b.top.toFixed(0)})`);
            }
        }
    });

    // The texts of the page, and of the picture, whose contrast with what
    // is behind them is below 4.5:1: [text, ratio].
    const low_contrast = (page) => page.evaluate(`(() => {
        const rgba = (colour) => {
            const [r, g, b, a = 1] = colour.match(/[\\d.]+/g).map(Number);
            return [r, g, b, a];
        };
        const over = ([r, g, b, a], [r2, g2, b2]) => [r * a + r2 * (1 - a), g * a + g2 * (1 - a), b * a + b2 * (1 - a)];
        const luminance = (rgb) => {
            const [r, g, b] = rgb.map((c) => c / 255).map((c) => (c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4));
            return 0.2126 * r + 0.7152 * g + 0.0722 * b;
        };
        const ratio = (a, b) => {
            const [light, dark] = [luminance(a), luminance(b)].sort((x, y) => y - x);
            return (light + 0.05) / (dark + 0.05);
        };
        // What is behind element: the fill of its node's box, or the first
        // background that is not transparent.
        const behind = (element) => {
            if (element instanceof SVGElement) {
                const box = element.parentElement.querySelector(element.classList.contains('note') ? 'rect.note-box' :
                    'rect.box');
                if (box)
                    return over(rgba(getComputedStyle(box).fill), behind(element.closest('#picture')));
            }
            const layers = [];
            for (let at = element; at; at = at.parentElement) {
                const colour = rgba(getComputedStyle(at).backgroundColor);
                if (colour[3] > 0)
                    layers.push(colour);
                if (colour[3] === 1)
                    break;
            }
            return layers.reduceRight((below, layer) => over(layer, below), [255, 255, 255]);
        };
        const low = [];
        const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
        for (let text = walker.nextNode(); text !== null; text = walker.nextNode()) {
            const element = text.parentElement;
            if (text.data.trim() === '' || !element.checkVisibility({checkOpacity: true, visibilityProperty: true}) ||
                element.closest('#printout, dialog:not([open]), option'))
                continue;
            const style = getComputedStyle(element);
            const colour = rgba(element instanceof SVGElement ? style.fill : style.color);
            // A box made lighter (opacity: a node unlinked, a control that
            // is off) shows the page through the text and what is behind
            // it alike.
            let opacity = 1;
            for (let at = element; at !== null; at = at.parentElement)
                opacity *= Number(getComputedStyle(at).opacity);
            const page = rgba(getComputedStyle(document.body).backgroundColor);
            const back = over([...behind(element), opacity], page);
            const found = ratio(over([...over(colour, behind(element)), opacity], page), back);
            if (found < 4.5)
                low.push([text.data.trim().slice(0, 40), Number(found.toFixed(2))]);
        }
        // The command box's placeholder.
        const box = document.getElementById('command');
        const placeholder = ratio(rgba(getComputedStyle(box, '::placeholder').color), behind(box));
        if (placeholder < 4.5)
            low.push(['the placeholder', Number(placeholder.toFixed(2))]);
        return low;
    })()`);

    test('every text 4.5:1 against what is behind it, in the light and the dark scheme', async () => {
        for (const dark of [false, true]) {
            const page = await page_at({width: 1280, height: 900, dark},
                'index.html?practise#insert%2010%0Ainsert%2010%0Ainsert%2010%0Ainsert%205%0Ainsert%203%0Afoo%0Adelete%2010');
            await page.evaluate('document.getElementById("show-heights").click()');
            await page.evaluate('document.querySelector("#note-editor summary").click()');
            const low = [];
            // Every step of every line, the questions of the first line
            // that asks, answered wrong, the program's answers, a note.
            for (let line = 0; line < 7; line++) {
                await page.evaluate(`window.avltree_page.go_to(${line}, 0)`);
                await idle(page);
                const count = (await shown(page)).kinds.length;
                for (let step = 0; step < count; step++) {
                    await show_step(page, line, step);
                    low.push(...(await low_contrast(page)).map((found) => [line + 1, step + 1, ...found]));
                }
            }
            await page.evaluate('window.avltree_page.go_to(1, 0, true)');
            await page.evaluate('window.avltree_page.go_to(0, "last")');
            await idle(page);
            await page.evaluate('document.getElementById("step-forward").click()');
            await idle(page);
            low.push(...(await low_contrast(page)).map((found) => ['a question', ...found]));
            await page.press('n');
            await idle(page);
            low.push(...(await low_contrast(page)).map((found) => ['an answer', ...found]));
            assert.deepEqual(low, [], dark ? 'dark' : 'light');
            await page.screenshot(path.join(args.artifacts, `contrast-${dark ? 'dark' : 'light'}.png`));
        }
    });
}

if (args.group === 'check') {
    // A session, its commands with a list after every line downloaded, and
    // what each of avltree-diff's faulty programs (tests/faulty) writes for
    // them dropped on the check: the page reads the line where it parts and
    // the kind of difference, and goes to that line's steps.
    const script = 'insert 50\ninsert 30\ninsert 70\ninsert 20\ninsert 40\ninsert 35\ninsert 50\nhello\ndelete 30\n' +
        'insert 80\ndelete 70\ninsert 10\ninsert 5\nlist\n';
    const check_input = script.split('\n').slice(0, -1).map((line) => `${line}\nlist\n`).join('');

    // Drops bytes on the check as the file name, checks it, and resolves to
    // what the page says: {found, line, kind, outcome, report}.
    async function check_dropped(page, bytes, name) {
        await page.evaluate(`(() => {
            const data = new DataTransfer();
            data.items.add(new File([Uint8Array.from(${JSON.stringify([...bytes])})], ${JSON.stringify(name)}));
            document.getElementById('check-box').dispatchEvent(new DragEvent('drop', {dataTransfer: data, bubbles: true,
                cancelable: true}));
        })()`);
        await page.wait_for(`document.getElementById('check-chosen').textContent.startsWith(${JSON.stringify(name)})`);
        return check(page);
    }

    async function check(page) {
        await page.evaluate('document.getElementById("check-run").click()');
        await page.wait_for('document.getElementById("check-outcome").dataset.found !== ""');
        await idle(page);
        return page.evaluate(`(() => {
            const outcome = document.getElementById('check-outcome');
            return {...outcome.dataset, outcome: outcome.textContent,
                report: document.getElementById('check-report').textContent,
                marked: [...document.querySelectorAll('#check-trees svg')].map((svg) =>
                    [svg.dataset.side, [...svg.querySelectorAll('.parting')].map((node) =>
                        (node.dataset.value === undefined ? 'empty' : Number(node.dataset.value))),
                        [...svg.querySelectorAll('.differs')].map((node) => Number(node.dataset.value))])};
        })()`);
    }

    // The page with the script run, its check open; with one_file, the page
    // as one file, opened from disk.
    async function session_page(one_file = false) {
        let page;
        if (one_file) {
            page = await browser.new_page();
            pages.push(page);
            await page.navigate(`file://${args.single_page}`);
            await page.wait_for('window.avltree_page !== undefined');
            await page.wait_for('window.avltree_page.program() !== null && !window.avltree_page.shown().busy');
        } else {
            page = await open_page();
        }
        await page.evaluate(`window.avltree_page.run_script(${JSON.stringify([...Buffer.from(script)])})`);
        await idle(page);
        await page.evaluate('document.getElementById("check-box").open = true');
        return page;
    }

    test("three faulty programs' outputs dropped on the check: the line, the kind, both trees and the line's steps", async () => {
        const page = await session_page();
        const {name, bytes} = await download(page, 'check-script');
        assert.equal(name, 'avltree-check.txt');
        assert.equal(bytes.toString(), check_input);
        // The session is left as it was: the drop ran no script.
        const cases = [
            {program: 'lost_subtree', line: 11, kind: 'subtree_missing', marked: [['here', [80], [80]], ['there', ['empty'], []]],
                says: 'A subtree missing: their tree holds 5 values, ours 6.'},
            {program: 'successor_delete', line: 9, kind: 'value_elsewhere',
                says: 'A value in another place, at root, left: 20 here, 35 there.'},
            {program: 'own_message', line: 8, kind: '',
                says: 'Output that is not part of a listing: your program wrote a line that avltree never writes'},
        ];
        for (const c of cases) {
            const output = run([path.join(args.faulty, `faulty_${c.program}`)], bytes).stdout;
            const found = await check_dropped(page, output, `${c.program}.txt`);
            assert.equal(found.found, 'parted', c.program);
            assert.equal(found.line, String(c.line), c.program);
            assert.equal(found.kind, c.kind, c.program);
            assert.equal(found.outcome, `Your program parts from avltree after line ${c.line}.`, c.program);
            assert.ok(found.report.startsWith(`your program parts from avltree on the session, after line ${c.line}:\n` +
                `    ${script.split('\n')[c.line - 1]}\n\n${c.says}`), found.report);
            if (c.marked)
                assert.deepEqual(found.marked, c.marked, c.program);
            const at = await page.evaluate('window.avltree_page.shown()');
            assert.equal(at.lines, 14, c.program);
            assert.equal(at.line, c.line - 1, c.program);
            if (c.program === 'lost_subtree') {
                await page.screenshot(path.join(args.artifacts, 'check-lost-subtree.png'));
                await page.evaluate('document.getElementById("check-report").scrollIntoView({block: "end"})');
                await page.screenshot(path.join(args.artifacts, 'check-lost-subtree-report.png'));
            }
        }
    });

    test("output pasted: the program's own agrees; words that are no listing get avltree-diff's answer", async () => {
        const page = await session_page();
        const paste = async (text) => {
            await page.evaluate(`(() => {
                const box = document.getElementById('check-output');
                box.value = ${JSON.stringify(text)};
                box.dispatchEvent(new Event('input'));
            })()`);
            return check(page);
        };
        const agreed = await paste(native(check_input).toString());
        assert.equal(agreed.found, 'agree');
        assert.equal(agreed.outcome, 'Your program agrees with avltree on every line.');
        assert.equal(agreed.report, 'your program agrees with avltree on every line of the session (14 lines).\n' +
            'Compared after every line.\n');
        const words = await paste('Segmentation fault\n');
        assert.equal(words.found, 'parted');
        assert.equal(words.line, '1');
        assert.equal(words.report, 'your program parts from avltree on the session, after line 1:\n    insert 50\n\n' +
            'Output that is not part of a listing: your program wrote a line that avltree never writes (neither a ' +
            'listing\'s line nor an answer that avltree gives):\n        Segmentation fault\n\nCompared after every line.\n');
        const nothing = await paste('');
        assert.equal(nothing.found, 'stopped');
        assert.equal(nothing.outcome, 'Your program\'s output stops before its answer to line 1 is whole.');
        assert.equal(nothing.report, 'your program ended before it had answered every line, after line 1:\n    insert 50\n');
        // A session too large to list after every line is not checked, as
        // the page says.
        const many = Array.from({length: 2000}, (_, i) => `insert ${i}`).join('\n') + '\n';
        await page.evaluate(`window.avltree_page.run_script(${JSON.stringify([...Buffer.from(many)])})`);
        await idle(page);
        const large = await check(page);
        assert.equal(large.found, 'large');
        // The last check's report goes with it.
        assert.equal(await page.evaluate('document.getElementById("check-report").hidden'), true);
        assert.ok(large.outcome.startsWith('The session\'s trees are too large to list after every line'));
    });

    test('the check in the page as one file, opened from disk', async () => {
        const page = await session_page(true);
        const output = run([path.join(args.faulty, 'faulty_lost_subtree')], Buffer.from(check_input)).stdout;
        const found = await check_dropped(page, output, 'output.txt');
        assert.equal(found.found, 'parted');
        assert.equal(found.line, '11');
        assert.equal(found.kind, 'subtree_missing');
    });
}
