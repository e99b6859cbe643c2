// The page: the session, its timeline (timeline.js) running the program,
// and every part of the page it drives: the transcript, the picture and its
// player, the narration, the session's list, the address, the status line,
// the downloads and the help. Each part is a module of its own; this one
// runs lines, scripts and sessions, and tells the parts what happened.
//
// The page owns the session's timeline: a new session releases the last
// one's, and with it every program it started, before it starts its own.
// Only one run of lines is under way at a time; scripts that come meanwhile
// wait for it, in the order they came.
import {Address} from './address.js';
import {concat_bytes} from './bytes.js';
import {show_controls_state, wire_controls} from './controls.js';
import {download, steps_zip} from './downloads.js';
import {draw_cases} from './help.js';
import {line_label, Narration} from './narration.js';
import {mark_meanings, mark_order, page_rules} from './palette.js';
import {TreeView} from './picture.js';
import {Player} from './player.js';
import {Recall} from './recall.js';
import {load_program_code} from './run.js';
import {SessionList} from './session_list.js';
import {svg_text} from './svg_file.js';
import {describe_end, set_status} from './status.js';
import {line_outcome} from './steps.js';
import {Timeline} from './timeline.js';
import {Transcript} from './transcript.js';
import {empty_tree, listing_text} from './tree.js';
import {load_tree_layout} from './tree_layout.js';

const element = (id) => document.getElementById(id);
const mebibyte = 1 << 20;
const default_memory_mib = 2048;
// The lines of a script given to the recall, its last ones.
const recalled_lines = 100;
// How many lines' outcomes the list asks for at a time, when the page is
// idle, and how long after a script it first does.
const outcomes_at_once = 24;
const outcomes_delay = 500;

const page = {
    code: null,
    lay_out: null,
    memory_mib: default_memory_mib,
    timeline: null,
    busy: 0,  // runs and starts under way
    waiters: [],  // resolved once the page is idle
    waiting: [],  // {name, bytes} or {name, error}: scripts that wait for the page to be idle
    help_drawn: false,
};

let transcript;
let recall;
let address;
let picture;
let player;
let narration;
let session_list;

const status_line = (text, kind) => set_status(element('status'), text, kind);

// The timeline's lines and steps as the player reads them.
const source = {
    get length() {
        return page.timeline?.length ?? 0;
    },
    steps_of: (line) => steps_of_line(page.timeline, line),
};

// Line index's bytes, without its newline.
function line_bytes(timeline, index) {
    const line = timeline.line(index);
    return line.subarray(0, line.length - 1);
}

// The steps of line (-1: before the first) in timeline, or the page's own
// single step where the program did not run it.
async function steps_of_line(timeline, line) {
    const one = (kind, label, text, tree) => ({index: line, run: null,
        steps: [{kind, label, text, tree, marks: new Map(), piece: 0}]});
    if (line < 0)
        return one('start', 'The empty tree', timeline.length === 0 ? 'The tree is empty. Type a command.' :
            'The empty tree, before the first line.', empty_tree);
    const ended = timeline.ended;
    const stopped = ended?.how.failure !== undefined;
    if (ended !== null && line === ended.at && stopped)
        return one('stopped', 'Stopped', 'The program stopped during this line; this is the tree before it.',
            await last_tree(timeline, line - 1));
    if (ended !== null && line > ended.at) {
        const last_run = ended.between ? ended.at : ended.at - 1;
        const tree = ended.between && !stopped ? (await timeline.steps_of(ended.at)).steps.at(-1).tree :
            await last_tree(timeline, last_run);
        return one('not_run', 'Not run', `Not run: the program had ${stopped ? 'stopped' : 'ended'} ` +
            `${ended.between ? 'after' : 'during'} line ${(ended.at + 1).toLocaleString('en')}. ` +
            (last_run >= 0 ? `This is the tree after line ${(last_run + 1).toLocaleString('en')}, the last that ran.` :
                'This is the empty tree, before the first line.'), tree);
    }
    const steps = await timeline.steps_of(line);
    if (timeline === page.timeline)
        session_list.set_outcome(line, line_outcome(steps.steps));
    return steps;
}

async function last_tree(timeline, line) {
    return line < 0 ? empty_tree : await timeline.tree_after(line) ?? empty_tree;
}

// The busy state, and the controls with it.

function set_busy(delta) {
    page.busy += delta;
    show_state();
    if (page.busy === 0) {
        if (page.waiting.length > 0)
            queueMicrotask(run_waiting_scripts);
        else
            resolve_waiters();
    }
}

function show_state() {
    const shown = player?.shown ?? null;
    show_controls_state({
        running: page.busy > 0,
        open: page.timeline !== null && page.timeline.ended === null,
        playing: player?.playing ?? false,
        at_start: shown === null || shown.line < 0,
        at_end: player?.at_end() ?? true,
    });
}

function resolve_waiters() {
    if (page.busy > 0 || player.loading !== null)
        return;
    const waiters = page.waiters;
    page.waiters = [];
    waiters.forEach((resolve) => resolve());
}

/// Resolves once no lines run and the step asked for last is shown.
async function idle() {
    for (;;) {
        if (page.busy > 0)
            await new Promise((resolve) => page.waiters.push(resolve));
        else if (player.loading !== null)
            await player.loading.catch(() => {});
        else
            return;
    }
}

function show_program_state() {
    const timeline = page.timeline;
    if (timeline?.ended)
        status_line(...describe_end(timeline.ended, timeline.length, page.memory_mib));
    else
        status_line('');
}

// What the page shows of a step: told by the player.
function on_show(line, line_steps, index) {
    const timeline = page.timeline;
    const step = line_steps.steps[index];
    const not_run = timeline.ended !== null && line > timeline.ended.at;
    const label = line_label(timeline.length, line, line >= 0 ? line_bytes(timeline, line) : null, not_run);
    narration.show(label, line_steps, index);
    session_list.show_current(line);
    const tree = step.tree;
    element('tree-summary').textContent = tree.size === 0 ? 'The tree is empty.' :
        `${tree.size.toLocaleString('en')} node${tree.size === 1 ? '' : 's'}, height ${tree.height[tree.root]}` +
        (tree.size > 1500 ? '. Zoom in to see the values.' : '.');
    show_state();
    resolve_waiters();
}

function on_wait(line) {
    if (player.target?.line === line)
        element('narration').textContent = 'Running the lines before this one again, to make its steps…';
}

// Goes to line's steps after a run: the line the program ended in, or the
// last; a line typed plays its steps, unless the speed is instant. Resolves
// once the first step shown is.
async function show_after_run(typed) {
    const timeline = page.timeline;
    const ended = timeline.ended;
    const line = ended !== null && ended.at < timeline.length ? ended.at : timeline.length - 1;
    player.pause();
    if (typed && ended === null && player.speed !== 'instant') {
        await player.go_to(line, 0);
        player.play();
    } else {
        await player.go_to(line, 'last');
    }
}

// Running.

function count_lines(bytes) {
    // An indexed loop: iterating the bytes themselves takes ten times as long.
    let count = 0;
    for (let i = 0; i < bytes.length; i++)
        count += bytes[i] === 0x0a ? 1 : 0;
    return count + (bytes.length > 0 && bytes[bytes.length - 1] !== 0x0a ? 1 : 0);
}

/// Runs bytes, lines each ended by a newline (a last line without one gets
/// one), as a script: all but the last in one go, the last watched. typed:
/// the reader typed it.
async function run_lines(bytes, {typed = false} = {}) {
    const timeline = page.timeline;
    if (page.busy > 0 || timeline === null || timeline.ended !== null || bytes.length === 0)
        return;
    set_busy(1);
    try {
        const count = count_lines(bytes);
        const first = timeline.length;
        const total = count.toLocaleString('en');
        if (count > 1)
            status_line(`Running ${total} lines…`);
        const result = await timeline.run(bytes, {progress: (done) => {
            if (count > 1)
                status_line(`Running ${total} lines: ${(done - first).toLocaleString('en')} done…`);
        }});
        if (timeline !== page.timeline)
            return;
        transcript.append(result.output);
        const lines = [];
        for (let index = Math.max(first, timeline.length - recalled_lines); index < timeline.length; index++)
            lines.push(line_bytes(timeline, index));
        recall.add(lines);
        if (result.steps !== null)
            session_list.set_outcome(result.steps.index, line_outcome(result.steps.steps));
        show_session();
        await show_after_run(typed);
        if (!typed)
            setTimeout(fill_outcomes, outcomes_delay);
    } catch (error) {
        status_line(`The lines could not be run: ${error.message}`, 'failure');
    } finally {
        set_busy(-1);
    }
}

// The session's lines in the list, the address and the status line.
function show_session() {
    const timeline = page.timeline;
    const ended = timeline.ended;
    session_list.set_length(timeline.length, ended === null ? Infinity : ended.at + 1);
    const fits = address.show(timeline.total_bytes(), () => Array.from({length: timeline.length},
        (_, index) => line_bytes(timeline, index)), page.memory_mib);
    element('address-note').hidden = fits;
    show_program_state();
}

async function end_input() {
    const timeline = page.timeline;
    if (page.busy > 0 || timeline === null || timeline.ended !== null)
        return;
    set_busy(1);
    try {
        transcript.append(await timeline.end_input());
        show_session();
    } finally {
        set_busy(-1);
    }
}

/// A new session: a new program, and script's lines (bytes), if any, run
/// as a script.
async function new_session(script = new Uint8Array(0)) {
    set_busy(1);
    try {
        status_line('Starting the program…');
        page.timeline?.release();
        page.timeline = null;
        transcript.clear();
        session_list.reset();
        player.reset(source);
        page.timeline = await Timeline.start(page.code, {memory_limit: page.memory_mib * mebibyte});
        show_session();
        await player.go_to(-1);
    } catch (error) {
        status_line(`The program could not be started: ${error.message}`, 'failure');
        return;
    } finally {
        set_busy(-1);
    }
    if (script.length > 0)
        await run_lines(script);
}

// Scripts from the file picker or dropped on the page: each waits, in the
// order they came, until the page is idle, and then runs; one that finds the
// program ended is not run. The script note says which wait, and which were
// not run, until the next script comes or starts.
let files_read = Promise.resolve();

function run_files(files) {
    files = [...files];
    // Read one after another, so that they wait in the order they came.
    files_read = files_read.then(async () => {
        for (const file of files) {
            try {
                page.waiting.push({name: file.name, bytes: new Uint8Array(await file.arrayBuffer())});
            } catch (error) {
                page.waiting.push({name: file.name, error});
            }
        }
        run_waiting_scripts();
    });
}

function run_waiting_scripts() {
    const refused = [];
    while (page.busy === 0 && page.waiting.length > 0) {
        const {name, bytes, error} = page.waiting.shift();
        if (error)
            refused.push(`${name} (it could not be read: ${error.message})`);
        else if (page.timeline === null || page.timeline.ended !== null)
            refused.push(`${name} (the program has ended; start a new session to run it)`);
        else
            run_lines(bytes);  // busy at once, until it is done
    }
    const note = element('script-note');
    const parts = [];
    if (page.waiting.length > 0)
        parts.push(`Waiting to run once the lines running now are done: ${page.waiting.map(({name}) => name).join(', ')}.`);
    if (refused.length > 0)
        parts.push(`Not run: ${refused.join(', ')}.`);
    note.textContent = parts.join(' ');
    note.hidden = parts.length === 0;
    resolve_waiters();
}

// The outcomes of the lines in the list's view that are not known yet, made
// while the page is idle, a few at a time.
let filling = false;

async function fill_outcomes() {
    const timeline = page.timeline;
    if (filling || timeline === null || page.busy > 0 || player.loading !== null || player.playing)
        return;
    filling = true;
    try {
        for (const index of session_list.unknown_in_view().slice(0, outcomes_at_once)) {
            if (timeline !== page.timeline || page.busy > 0 || player.loading !== null)
                break;
            await steps_of_line(timeline, index);
        }
    } catch {
        // A timeline released meanwhile: its outcomes are not wanted.
    } finally {
        filling = false;
    }
}

// Downloads.

function download_what(what) {
    const timeline = page.timeline;
    const shown = player.shown;
    if (what === 'session')
        download('session.txt', 'text/plain', transcript.bytes());
    else if (what === 'commands' && timeline !== null)
        download('commands.txt', 'text/plain', [timeline.bytes(0, timeline.length)]);
    else if (shown === null)
        return;
    const label = element('line-label').textContent;
    const number = shown.line < 0 ? 'before' : `line-${shown.line + 1}`;
    if (what === 'listing')
        download('listing.txt', 'text/plain', [listing_text(shown.steps.steps[shown.step].tree)]);
    else if (what === 'picture')
        download('tree.svg', 'image/svg+xml', [svg_text(player.scene_of(shown.steps, shown.step),
            {caption: {title: label, text: shown.steps.steps[shown.step].text}})]);
    else if (what === 'steps')
        download(`${number}-steps.zip`, 'application/zip',
            steps_zip(shown.steps, label, (index) => player.scene_of(shown.steps, index)));
}

async function open_help() {
    const dialog = element('help');
    if (!dialog.open)
        dialog.showModal();
    if (page.help_drawn)
        return;
    page.help_drawn = true;
    element('help-colours').replaceChildren(...[...mark_order].reverse().map((name) => {
        const item = document.createElement('li');
        item.className = `key ${name}`;
        item.textContent = mark_meanings[name];
        return item;
    }));
    try {
        await draw_cases(element('help-cases'), page.code, page.lay_out);
    } catch (error) {
        element('help-cases').textContent = `The cases could not be drawn: ${error.message}`;
        page.help_drawn = false;
    }
}

// Wiring.

function wire() {
    const style = document.createElement('style');
    style.textContent = page_rules();
    document.head.append(style);
    transcript = new Transcript(element('session'), element('transcript-note'));
    recall = new Recall(element('command'));
    picture = new TreeView(element('picture'));
    player = new Player({source, picture, lay_out: (tree) => page.lay_out(tree), on_show, on_wait,
        on_error: (line, error) => {
            element('narration').textContent = `The steps of this line could not be made again: ${error.message}`;
        }});
    narration = new Narration({label: element('line-label'), heading: element('step-heading'),
        text: element('narration'), marks: element('step-marks'), list: element('steps')}, (step) => {
        player.pause();
        player.go_to(player.shown.line, step);
    });
    session_list = new SessionList(element('session-list'), (index) => line_bytes(page.timeline, index), (index) => {
        player.pause();
        player.go_to(index, 'last');
    });
    element('session-list').addEventListener('scroll', () => setTimeout(fill_outcomes, outcomes_delay / 5));
    address = new Address(default_memory_mib, (bytes, memory) => {
        if (memory !== null)
            choose_memory(memory);
        idle().then(() => new_session(bytes));
    });
    wire_controls({
        run_typed: () => {
            const line = recall.take();
            run_lines(concat_bytes([line, Uint8Array.of(0x0a)]), {typed: true}).then(() => element('command').focus());
        },
        recall_key: (event) => recall.on_key(event),
        end_input,
        new_session: () => {
            address.push_new(page.memory_mib);
            new_session();
        },
        set_memory: (mib) => {
            page.memory_mib = mib;
            const timeline = page.timeline;
            new_session(timeline ? timeline.bytes(0, timeline.length) : undefined);
        },
        run_files,
        first: () => {
            player.pause();
            player.go_to(-1);
        },
        latest: () => {
            player.pause();
            player.go_to(Infinity, 'last');
        },
        line: (by) => {
            player.pause();
            const at = player.target?.line ?? player.shown?.line ?? -1;
            player.go_to(at + by, 'last');
        },
        step: (by) => player.step(by),
        toggle_play: () => player.toggle(),
        set_speed: (name) => player.set_speed(name),
        set_heights: (on) => player.set_heights(on),
        zoom: (factor) => picture.zoom(factor),
        fit: () => picture.fit(),
        zoom_to_change: () => {
            const shown = player.shown;
            picture.zoom_to(shown ? [...shown.steps.steps[shown.step].marks.keys()] : []);
        },
        download: download_what,
        open_help,
    });
}

function choose_memory(mib) {
    const select = element('memory-limit');
    if ([...select.options].some((option) => Number(option.value) === mib)) {
        page.memory_mib = mib;
        select.value = String(mib);
    }
}

async function start() {
    wire();
    choose_memory(address.memory() ?? default_memory_mib);
    set_busy(1);
    status_line('Loading the program…');
    try {
        [page.code, page.lay_out] = await Promise.all([
            load_program_code(new URL('../program.wasm', import.meta.url).href), load_tree_layout()]);
    } catch (error) {
        status_line(`The program could not be loaded: ${error.message}`, 'failure');
        return;
    } finally {
        set_busy(-1);
    }
    await new_session(address.lines());
    element('command').focus();
}

// For the tests, and for anyone at the browser's console. Lines are bytes
// (arrays of numbers, or Uint8Arrays), which a text box cannot always hold.
window.avltree_page = {
    /// Runs one line (without its newline), as typed; a script's lines.
    run_line: (bytes) => run_lines(concat_bytes([Uint8Array.from(bytes), Uint8Array.of(0x0a)]), {typed: true}),
    run_script: (bytes) => run_lines(Uint8Array.from(bytes)),
    /// Resolves once no lines run and the step asked for is shown.
    idle,
    /// The line before the one shown, at its last step; resolves once shown.
    step_back: () => {
        player.pause();
        return player.go_to((player.shown?.line ?? 0) - 1, 'last');
    },
    /// Goes to step (a number or 'last') of line; resolves once shown.
    go_to: (line, step) => player.go_to(line, step),
    /// What is shown: {line, step, kinds and labels of the line's steps,
    /// text, lines (the session's number of lines), ended, busy, playing}.
    shown: () => {
        const shown = player.shown;
        const steps = shown?.steps.steps ?? [];
        return {line: shown?.line ?? null, step: shown?.step ?? null, kinds: steps.map((step) => step.kind),
            labels: steps.map((step) => step.label), text: steps[shown?.step]?.text ?? null,
            lines: page.timeline?.length ?? 0, ended: page.timeline?.ended ?? null, busy: page.busy > 0,
            playing: player.playing, glide_ms: player.glide_ms()};
    },
    /// The listing of the tree shown, as the Listing download has it.
    listing: () => (player.shown ? listing_text(player.shown.steps.steps[player.shown.step].tree) : null),
    /// Stops the clock and draws the glide into the step shown at fraction t.
    hold_at: (t) => player.hold_at(t),
    /// Draws the picture now.
    draw_now: () => picture.draw_now(),
    /// The number of nodes drawn as elements; of nodes the step marks.
    drawn_nodes: () => picture.drawn_nodes(),
    marked_nodes: () => player.shown?.steps.steps[player.shown.step].marks.size ?? 0,
    /// The session's program (to corrupt its memory, in a test), and how
    /// many programs the session holds.
    program: () => page.timeline?.live.program ?? null,
    programs_held: () => page.timeline?.programs_held() ?? 0,
    /// How many frames the picture has drawn, and the last ones' times to
    /// draw, in milliseconds.
    frames_drawn: () => picture.draws,
    draw_times: () => [...picture.draw_times],
};

start();
