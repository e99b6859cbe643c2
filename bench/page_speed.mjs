// Times the web page in headless chromium against the native program, by
// chromium's own clock: the timestamps of its trace, from an input event's
// (the Event Timing entry the browser makes of a key press) or the start of
// a script's run to the presentation of the first frame drawn after the
// page's last change (its final picture painted).
//
//   node bench/page_speed.mjs [--values N] [--rounds R] [--tree T]
//       [--typed K] [--back B] [--glide G] [--native PATH] [--site DIR]
//       [--chromium PATH]
//
// Defaults: 100,000 values, 5 rounds, a tree of as many values but at most
// 100,000, 20 lines typed, 10 steps back, a tree of 1,000 nodes for the
// glides, build/release/avltree, build/wasm/site (cmake --workflow --preset
// wasm builds it), chromium.
//
// For each round, in turn: the native program, N random inserts and a list
// (make_workload.py random), its output to a file; then, in chromium, a
// fresh instance of the page's program sent the whole script at once, timed
// in the page from the send until the program waits for more; then the page
// itself, the script run through its own path for scripts, from the start
// of the run to its final picture presented.
//
// Then, in a new session, the page runs a script of T random inserts (one
// line each, so that the session is T lines long), and B times, at the first
// step of a line of the script, ← is pressed: a step back into the line
// before, whose steps the page makes again, timed from the key to its last
// step's picture presented (from the last line back, a line further back
// each time). Then, on that tree, K lines are typed at the instant speed,
// each timed from the Enter key to its final picture presented: inserts of
// new values and deletes of values in the tree, in turn. The reader waits
// half a second between keys, as a reader would.
//
// Last, in a new session of G random inserts, the picture glides through
// the steps of lines that rotate, first with the whole tree in view, then
// zoomed to the change: the frames the page draws during each glide, a
// second, and what a frame takes to draw.
//
// Prints the medians, and the first figures' ratios to native. With
// --values 1000000, the first figure is that of a million random inserts to
// the picture.
import {spawnSync} from 'node:child_process';
import {closeSync, mkdtempSync, openSync, rmSync, statSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

import {launch, serve} from '../web/tests/browser.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.dirname(here);
const options = {values: 100000, rounds: 5, tree: 0, typed: 20, back: 10, glide: 1000,
    native: path.join(root, 'build/release/avltree'), site: path.join(root, 'build/wasm/site'), chromium: 'chromium'};
for (let i = 2; i < process.argv.length; i += 2) {
    const name = process.argv[i].replace(/^--/, '');
    if (!(name in options))
        throw new Error(`unknown option ${process.argv[i]}`);
    options[name] = typeof options[name] === 'number' ? Number(process.argv[i + 1]) : process.argv[i + 1];
}

options.tree ||= Math.min(options.values, 100000);

const work = mkdtempSync(path.join(tmpdir(), 'avltree-page-speed-'));
process.on('exit', () => rmSync(work, {recursive: true, force: true}));

// A random workload's script, in a file of the work folder.
function make_script(name, values, seed) {
    const made = spawnSync('python3', [path.join(here, 'make_workload.py'), 'random', '--values', String(values),
        '--seed', String(seed)], {maxBuffer: 1 << 30});
    if (made.status !== 0)
        throw new Error(made.stderr.toString());
    const file = path.join(work, name);
    writeFileSync(file, made.stdout);
    return file;
}
const script = make_script('script.txt', options.values, 1);
const tree_script = make_script('tree.txt', options.tree, 2);
const glide_script = make_script('glide.txt', options.glide, 3);

function time_native() {
    const input = openSync(script, 'r');
    const output = openSync(path.join(work, 'native-output'), 'w');
    const start = process.hrtime.bigint();
    const result = spawnSync(options.native, [], {stdio: [input, output, 'inherit']});
    const seconds = Number(process.hrtime.bigint() - start) / 1e9;
    closeSync(input);
    closeSync(output);
    if (result.status !== 0)
        throw new Error(`${options.native}: status ${result.status}`);
    return seconds;
}

const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The script is served beside the site, for the page to fetch before the
// clock starts.
const site = await serve(options.site, {'/bench-script.txt': script, '/bench-tree.txt': tree_script,
    '/bench-glide.txt': glide_script});
const browser = await launch({executable: options.chromium, log_file: path.join(work, 'browser.log')});

// The events of chromium's trace while action runs, and for a little while
// after, for the frames that follow.
async function traced(action) {
    const events = [];
    const listener = (message) => {
        if (message.method === 'Tracing.dataCollected')
            events.push(...message.params.value);
    };
    browser.listeners.add(listener);
    await browser.send('Tracing.start', {transferMode: 'ReportEvents', traceConfig: {includedCategories:
        ['devtools.timeline', 'disabled-by-default-devtools.timeline.frame', 'blink.user_timing']}});
    await action();
    await pause(150);
    const done = browser.event('Tracing.tracingComplete', undefined);
    await browser.send('Tracing.end');
    await done;
    browser.listeners.delete(listener);
    return events;
}

// Milliseconds from start (a trace timestamp, in microseconds) to the
// presentation of the first frame after the page's last change before the
// page was idle again (the marks the bench's observer makes), in events.
function to_final_picture(events, start) {
    const at = (name) => events.filter((event) => event.name === name).map((event) => event.ts).sort((a, b) => a - b);
    const idle = at('bench-idle').findLast((ts) => ts > start);
    const last = at('bench-change').findLast((ts) => ts > start && ts < idle);
    if (last === undefined)
        throw new Error('the page changed nothing');
    const frames = [...at('AnimationFrame::Presentation'), ...at('DrawFrame')].sort((a, b) => a - b);
    const presented = frames.find((ts) => ts > last);
    if (presented === undefined)
        throw new Error('no frame was presented after the page\'s last change');
    return (presented - start) / 1000;
}

// When the key press that began an interaction happened, by chromium: the
// trace's Event Timing entry of its keydown.
function key_pressed(events) {
    const keydown = events.find((event) => event.name === 'EventTiming' && event.ph === 'b' &&
        event.args?.data?.type === 'keydown');
    if (keydown === undefined)
        throw new Error('no key press in the trace');
    return keydown.ts;
}

const times = {native: [], program: [], page: [], typed: [], back: [], frames: {}};
let output_bytes = 0;
try {
    const page = await browser.new_page();
    await page.navigate(site.url + 'index.html');
    await page.evaluate('window.avltree_page.idle()');
    await page.evaluate(`(async () => {
        const response = await fetch('bench-script.txt');
        window.bench_script = new Uint8Array(await response.arrayBuffer());
        window.bench_run = await import('./js/run.js');
        window.bench_code = await window.bench_run.load_program_code('program.wasm');
        // A page without the speed control (before the steps were animated)
        // shows each line's tree at once.
        window.bench_speed = (speed) => {
            const select = document.getElementById('speed');
            if (select === null)
                return;
            select.value = speed;
            select.dispatchEvent(new Event('change'));
        };
        // Each change of the page, marked on chromium's clock, for the last
        // one's frame.
        new MutationObserver(() => performance.mark('bench-change')).observe(document.body,
            {subtree: true, childList: true, attributes: true, characterData: true});
        window.bench_new_session = async () => {
            document.getElementById('new-session').click();
            await new Promise((resolve) => setTimeout(resolve, 0));
            await window.avltree_page.idle();
        };
    })()`);
    const idle = () => page.evaluate('window.avltree_page.idle().then(() => performance.mark("bench-idle"))');
    for (let round = 0; round < options.rounds; round++) {
        times.native.push(time_native());
        const program = await page.evaluate(`(async () => {
            const program = await window.bench_run.start_program(window.bench_code);
            const start = performance.now();
            const {output} = await program.send(window.bench_script);
            const seconds = (performance.now() - start) / 1000;
            program.release?.();
            return {seconds, bytes: output.reduce((n, o) => n + o.bytes.length, 0)};
        })()`);
        times.program.push(program.seconds);
        output_bytes = program.bytes;
        await page.evaluate('window.bench_new_session()');
        const events = await traced(async () => {
            await page.evaluate('performance.mark("bench-start"); window.avltree_page.run_script(window.bench_script)');
            await idle();
        });
        times.page.push(to_final_picture(events, events.find((event) => event.name === 'bench-start').ts) / 1000);
    }

    // A session of the tree's lines, at the instant speed.
    await page.evaluate(`(async () => {
        await window.bench_new_session();
        window.bench_speed('instant');
        const tree = new Uint8Array(await (await fetch('bench-tree.txt')).arrayBuffer());
        await window.avltree_page.run_script(tree);
        await window.avltree_page.idle();
        window.bench_values = new TextDecoder().decode(tree).match(/-?\\d+/g);
    })()`);
    const lines = await page.evaluate('window.avltree_page.shown().lines');
    // The outcomes of the lines in the session's list are made a moment
    // after a script: once they are, the page is at rest.
    await pause(1500);
    for (let k = 0; k < options.back; k++) {
        await page.evaluate(`window.avltree_page.go_to(${lines - 1 - k}, 0).then(() =>
            document.getElementById('picture').focus())`);
        await idle();
        await pause(500);
        const events = await traced(async () => {
            await page.press('ArrowLeft');
            await page.wait_for(`window.avltree_page.shown().line === ${lines - 2 - k}`);
            await idle();
        });
        times.back.push(to_final_picture(events, key_pressed(events)));
    }
    for (let k = 0; k < options.typed; k++) {
        const line = k % 2 === 0 ? `insert ${k * 7919 - 100000}` :
            `delete ${await page.evaluate(`window.bench_values[${k * 4099} % window.bench_values.length]`)}`;
        await page.evaluate('document.getElementById("command").focus()');
        await page.type(line);
        await pause(500);
        const events = await traced(async () => {
            await page.press('Enter');
            await page.wait_for('document.getElementById("command").value === ""');
            await idle();
        });
        times.typed.push(to_final_picture(events, key_pressed(events)));
    }

    // A page that shows each line's tree at once has no glides to time.
    times.frames = await page.evaluate(`(async () => {
        const page = window.avltree_page;
        if (page.shown === undefined)
            return null;
        await window.bench_new_session();
        await page.run_script(new Uint8Array(await (await fetch('bench-glide.txt')).arrayBuffer()));
        await page.idle();
        window.bench_speed('normal');
        const lines = page.shown().lines;
        const glide = async (zoom) => {
            // The steps of lines that rotate, from the last back.
            const frames = [];
            const costs = [];
            for (let line = lines - 1; line >= 0 && frames.length < 12; line--) {
                await page.go_to(line, 0);
                const rotation = page.shown().kinds.indexOf('rotation');
                if (rotation < 0)
                    continue;
                await page.go_to(line, rotation - 1);
                document.getElementById(zoom ? 'zoom-change' : 'zoom-fit').click();
                const drawn = page.frames_drawn();
                const start = performance.now();
                await page.go_to(line, rotation);
                const ms = page.shown().glide_ms;
                await new Promise((resolve) => setTimeout(resolve, ms + 100));
                const count = page.frames_drawn() - drawn;
                frames.push(count / (Math.min(performance.now() - start, ms + 17) / 1000));
                costs.push(...page.draw_times().slice(-count));
            }
            return {frames, costs};
        };
        return {whole: await glide(false), zoomed: await glide(true)};
    })()`);
    if (page.errors.length > 0)
        throw new Error(page.errors.join('\n'));
} finally {
    await browser.close();
    site.close();
}

const native_output = statSync(path.join(work, 'native-output')).size;
if (output_bytes !== native_output)
    throw new Error(`the page's program wrote ${output_bytes} bytes, the native program ${native_output}`);
const base = median(times.native);
console.log(`${options.values.toLocaleString('en')} random inserts and a list, ${options.rounds} rounds, medians:`);
console.log('| run | seconds | / native |');
console.log('|---|---|---|');
for (const [name, what] of [['native', 'native, output to a file'], ['program', "the page's program, the script sent at once"],
    ['page', 'the page, the script run as the page runs scripts, to its picture presented']])
    console.log(`| ${what} | ${median(times[name]).toFixed(3)} | ${(median(times[name]) / base).toFixed(2)} |`);
const tree = options.tree.toLocaleString('en');
console.log(`\nOn a tree of ${tree} random inserts, in a session of ${tree} lines, from the key press to the final ` +
    'picture presented, by chromium\'s trace; medians, and the slowest:');
console.log('| what | milliseconds | slowest | times |');
console.log('|---|---|---|---|');
for (const [name, what] of [['typed', 'a line typed (Enter), to its last step'],
    ['back', 'a step back (←) into the script, to the last step of the line before']])
    console.log(`| ${what} | ${median(times[name]).toFixed(1)} | ${Math.max(...times[name]).toFixed(1)} | ` +
        `${times[name].length} |`);
console.log(`\nGlides of rotations on a tree of ${options.glide.toLocaleString('en')} random inserts, medians:`);
if (times.frames === null) {
    console.log('none: the page shows each line\'s tree at once');
} else {
    console.log('| view | frames a second | milliseconds to draw a frame | glides |');
    console.log('|---|---|---|---|');
    for (const [name, what] of [['whole', 'the whole tree'], ['zoomed', 'zoomed to the change']]) {
        const {frames, costs} = times.frames[name];
        console.log(`| ${what} | ${median(frames).toFixed(1)} | ${median(costs).toFixed(2)} | ${frames.length} |`);
    }
}
