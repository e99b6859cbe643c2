// Times the web page's program against the native program on the same
// script: N random inserts and a list (make_workload.py random); and the
// page at work on a large tree, a line typed and a step back.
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
// For each round, in turn: the native program with its output to a file;
// then, in headless chromium, a fresh instance of the page's program sent
// the whole script at once, timed in the page from the send until the
// program waits for more, its output collected as the page collects it;
// then the page itself, the script run through its own path for scripts,
// timed until the page is idle again, with the tree's picture shown.
//
// Then, in a new session, the page runs a script of T random inserts (one
// line each, so that the session is T lines long). From its last line it
// steps back B times, each timed until the picture of the line before is
// shown, through the page's avltree_page.step_back() when it has one
// (resolving once the picture and the steps are shown), or else by its
// step-back button. Then, on that tree, K lines are typed one at a time,
// each timed until the page is idle again with the line's picture and steps
// made: inserts of new values and deletes of values in the tree, in turn
// (at the instant speed, so that no glide of one line runs into the next).
//
// Last, in a new session of G random inserts, the picture glides through
// the steps of lines that rotate, first with the whole tree in view, then
// zoomed to the change: the frames the page draws during each glide, a
// second, and what a frame takes to draw.
//
// Prints the medians, and the first figure's ratios to native. With
// --values 1000000, the figures are those of a million random inserts to the
// picture, a line typed on a tree of 100,000 and a step back 100,000 lines
// in.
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

// The script is served beside the site, for the page to fetch before the
// clock starts.
const site = await serve(options.site, {'/bench-script.txt': script, '/bench-tree.txt': tree_script,
    '/bench-glide.txt': glide_script});
const browser = await launch({executable: options.chromium, log_file: path.join(work, 'browser.log')});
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
    })()`);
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
        times.page.push(await page.evaluate(`(async () => {
            const page = window.avltree_page;
            document.getElementById('new-session').click();
            await new Promise((resolve) => setTimeout(resolve, 0));
            await page.idle();
            const start = performance.now();
            await page.run_script(window.bench_script);
            await page.idle();
            return (performance.now() - start) / 1000;
        })()`));
    }
    const worked = await page.evaluate(`(async () => {
        const page = window.avltree_page;
        const seconds = (start) => (performance.now() - start) / 1000;
        document.getElementById('new-session').click();
        await new Promise((resolve) => setTimeout(resolve, 0));
        await page.idle();
        const tree = new Uint8Array(await (await fetch('bench-tree.txt')).arrayBuffer());
        await page.run_script(tree);
        await page.idle();
        const back = [];
        for (let k = 0; k < ${options.back}; k++) {
            const start = performance.now();
            await (page.step_back ? page.step_back() : step_back_by_button());
            back.push(seconds(start));
        }
        const values = new TextDecoder().decode(tree).match(/-?\\d+/g);
        window.bench_speed('instant');
        const typed = [];
        for (let k = 0; k < ${options.typed}; k++) {
            const line = k % 2 === 0 ? 'insert ' + (k * 7919 - 100000) : 'delete ' + values[k * 4099 % values.length];
            const start = performance.now();
            await page.run_line(new TextEncoder().encode(line));
            await page.idle();
            typed.push(seconds(start));
        }
        return {typed, back};

        // The step-back button, and the picture's caption, which the page
        // sets once it has drawn the line's tree.
        function step_back_by_button() {
            const change = document.getElementById('change');
            return new Promise((resolve) => {
                const seen = new MutationObserver(() => {
                    if (!change.textContent.startsWith('Running the lines before')) {
                        seen.disconnect();
                        resolve();
                    }
                });
                seen.observe(change, {childList: true, characterData: true, subtree: true});
                document.getElementById('step-back').click();
            });
        }
    })()`);
    times.typed = worked.typed;
    times.back = worked.back;
    // A page that shows each line's tree at once has no glides to time.
    times.frames = await page.evaluate(`(async () => {
        const page = window.avltree_page;
        if (page.shown === undefined)
            return null;
        document.getElementById('new-session').click();
        await new Promise((resolve) => setTimeout(resolve, 0));
        await page.idle();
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
    ['page', 'the page, the script run as the page runs scripts, to the picture']])
    console.log(`| ${what} | ${median(times[name]).toFixed(3)} | ${(median(times[name]) / base).toFixed(2)} |`);
const tree = options.tree.toLocaleString('en');
console.log(`\nOn a tree of ${tree} random inserts, in a session of ${tree} lines, medians:`);
console.log('| what | milliseconds | times |');
console.log('|---|---|---|');
console.log(`| a line typed, to its picture and its steps | ${(median(times.typed) * 1000).toFixed(1)} | ${options.typed} |`);
console.log(`| one step back into the script | ${(median(times.back) * 1000).toFixed(1)} | ${options.back} |`);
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
