// The controls: the command box, scripts from a file picker or dropped on
// the page, the end of input, the memory limit, downloads, the history's
// buttons, the transcript of what the program wrote, the program's state,
// and the session's commands in the page's address (#, then the lines,
// URL-encoded, one per line).
//
// The page owns the session's program and its history: a new session
// releases both before it starts its own.
import {decode_fragment, encode_fragment, join_lines, printable, printable_start, utf8} from './bytes.js';
import {picture_svg, TreeView} from './draw.js';
import {ask_for_tree, History} from './history.js';
import {load_layout} from './layout.js';
import {load_program_code, start_program} from './run.js';

const element = (id) => document.getElementById(id);
const history_api = window.history;
const default_memory_mib = 2048;
// Longer addresses are refused by some browsers.
const longest_fragment = 1500000;
// Of the transcript, at most this much text is on the page at once; the
// download has it all.
const transcript_limit = 1 << 16;
// Of a line, at most this many characters show in the step's label; the
// Commands download has it all.
const label_line_limit = 120;

const state = {
    code: null,
    lay_out: null,  // a listing's bytes to the shape of its tree
    memory_mib: default_memory_mib,
    program: null,
    history: null,
    viewing: -1,  // the step whose tree is shown; -1 before the first
    before: false,  // showing the tree before that step
    busy: 0,
    shown_request: 0,
    written: [],  // all the program wrote, {fd, bytes}, for the download
    fragment: '',  // what the page last put in its address
    recall: [],  // lines to recall with the arrow keys, as bytes
    recall_at: 0,
    recalled: null,  // {text, bytes}: the line the command box was given
    waiting: [],  // {name, bytes} or {name, error}: scripts that wait for the page to be idle
    shape: null,  // what the picture shows, for the downloads
    marks: new Map(),
    listing: null,
};

let view = null;
let idle_waiters = [];

function set_busy(delta) {
    state.busy += delta;
    const running = state.busy > 0;
    const open = state.program !== null && state.program.ended === null;
    for (const id of ['command', 'run', 'load-script', 'end-input'])
        element(id).disabled = running || !open;
    element('memory-limit').disabled = running;
    element('new-session').disabled = running;
    if (!running) {
        const waiters = idle_waiters;
        idle_waiters = [];
        waiters.forEach((resolve) => resolve());
        if (state.waiting.length > 0)
            queueMicrotask(run_waiting_scripts);
    }
}

function idle() {
    return state.busy === 0 ? Promise.resolve() : new Promise((resolve) => idle_waiters.push(resolve));
}

function set_status(text, kind = '') {
    const status = element('status');
    status.textContent = text;
    status.className = kind;
    status.setAttribute('role', kind === 'failure' ? 'alert' : 'status');
}

// The transcript.

const decoders = {1: new TextDecoder(), 2: new TextDecoder()};
let shown_text = 0;

function append_transcript(output) {
    const session = element('session');
    const follow = session.scrollTop + session.clientHeight >= session.scrollHeight - 4;
    const note_cut = () => {
        const note = element('transcript-note');
        note.hidden = false;
        note.textContent = 'The start of the output is not shown here; the Session download has all of it.';
    };
    // The text of each run of one stream's output, joined before the page
    // sees any of it: a long script's output comes in many pieces.
    const runs = [];
    let length = 0;
    for (const {fd, bytes} of output) {
        state.written.push({fd, bytes});
        const text = decoders[fd].decode(bytes, {stream: true});
        if (text === '')
            continue;
        if (runs.length > 0 && runs[runs.length - 1].fd === fd)
            runs[runs.length - 1].parts.push(text);
        else
            runs.push({fd, parts: [text]});
        length += text.length;
    }
    // Of output larger than the page shows at once, only its end.
    let skip = length > transcript_limit ? length - transcript_limit / 2 : 0;
    if (skip > 0) {
        session.replaceChildren();
        shown_text = 0;
        note_cut();
    }
    for (const {fd, parts} of runs) {
        let text = parts.join('');
        if (skip >= text.length) {
            skip -= text.length;
            continue;
        }
        text = text.slice(skip);
        skip = 0;
        if (fd === 2) {
            const span = document.createElement('span');
            span.className = 'stderr';
            span.textContent = text;
            session.append(span);
        } else if (session.lastChild && session.lastChild.nodeType === Node.TEXT_NODE) {
            session.lastChild.appendData(text);
        } else {
            session.append(text);
        }
        shown_text += text.length;
    }
    while (shown_text > transcript_limit && session.firstChild) {
        const first = session.firstChild;
        const drop = Math.min(first.textContent.length, shown_text - transcript_limit / 2);
        if (drop >= first.textContent.length)
            first.remove();
        else if (first.nodeType === Node.TEXT_NODE)
            first.deleteData(0, drop);
        else
            first.textContent = first.textContent.slice(drop);
        shown_text -= drop;
        note_cut();
    }
    if (follow)
        session.scrollTop = session.scrollHeight;
}

function clear_transcript() {
    element('session').replaceChildren();
    element('transcript-note').hidden = true;
    state.written = [];
    shown_text = 0;
    decoders[1] = new TextDecoder();
    decoders[2] = new TextDecoder();
}

// The program's state.

const count_text = (n) => n.toLocaleString('en');

// Where in the history the program ended: ' during line 5', ' after line
// 4'; and, when some lines were not run, a sentence that says which.
function end_place(history) {
    const {lines_run, ended_in_line, length} = history;
    const where = ended_in_line ? ` during line ${count_text(lines_run + 1)}` :
        lines_run > 0 ? ` after line ${count_text(lines_run)}` : ' before the first line';
    const first_unrun = lines_run + (ended_in_line ? 2 : 1);
    const unrun = first_unrun > length ? '' : first_unrun === length ? ` Line ${count_text(length)} was not run.` :
        ` Lines ${count_text(first_unrun)} to ${count_text(length)} were not run.`;
    return {where, unrun};
}

function describe_end(ended, history) {
    const {where, unrun} = end_place(history);
    if (ended.failure === 'check')
        return [`A consistency check failed${where}: the program stopped at once, without its failure report ` +
            `(at a console it ends abnormally, by SIGABRT).${unrun} Start a new session to go on.`, 'failure'];
    if (ended.failure)
        return [`The program stopped${where}: ${ended.message}.${unrun} Start a new session to go on.`, 'failure'];
    if (ended.status === 0)
        return ['The input ended: the program freed its tree and exited with status 0. ' +
            'Start a new session to go on.', 'ended'];
    const limit = state.memory_mib >= 1024 ? `${state.memory_mib / 1024} GiB` : `${state.memory_mib} MiB`;
    const again = unrun ? ' Choose a higher limit to run the whole session again, these lines too.' :
        ' Start a new session, with a higher limit, to go on.';
    return [`Memory ran out (the limit is ${limit})${where}: the program wrote its failure report, freed everything ` +
        `and exited with status ${ended.status}.${unrun}${again}`, 'failure'];
}

function show_program_state() {
    const ended = state.program?.ended;
    if (ended)
        set_status(...describe_end(ended, state.history));
    else
        set_status('');
}

// The picture and the history's place.

function marks_of(described, before) {
    const marks = new Map();
    const last = described?.last;
    if (!last)
        return marks;
    const mark = (rank, name) => marks.set(rank, [...(marks.get(rank) || []), name]);
    if (before) {
        if (last.kind === 'delete' && described.changes === 1)
            mark(last.removed, 'removed');
        return marks;
    }
    if (last.kind === 'insert')
        mark(last.added, 'added');
    for (const rotation of last.rotations)
        for (const rank of rotation.ranks)
            mark(rank, 'rotated');
    return marks;
}

function value_name(shape, rank) {
    if (!shape || rank < 0 || rank >= shape.count)
        return '?';
    const value = shape.value[rank];
    let copy = 0;
    if ((rank > 0 && shape.value[rank - 1] === value) || (rank + 1 < shape.count && shape.value[rank + 1] === value)) {
        let first = rank;
        while (first > 0 && shape.value[first - 1] === value)
            first--;
        copy = rank - first + 1;
    }
    return copy > 0 ? `${value}#${copy}` : String(value);
}

function change_text(described, shape) {
    const last = described?.last;
    if (!last)
        return 'The tree did not change.';
    const parts = [];
    if (last.kind === 'insert')
        parts.push(`added ${value_name(shape, last.added)}`);
    else
        parts.push(`removed ${last.value} (marked in the tree before this line)`);
    for (const rotation of last.rotations) {
        const moved = rotation.ranks.map((rank) => value_name(shape, rank)).join(', ');
        parts.push(`${rotation.kind} rotation at ${rotation.at} (moved ${moved})`);
    }
    if (last.unrecorded > 0)
        parts.push(`and ${last.unrecorded} rotations more`);
    if (last.rotations.length === 0)
        parts.push('no rotation');
    let text = parts.join('; ') + '.';
    if (described.changes > 1)
        text = `This line changed the tree ${described.changes} times; the marks show the last change: ${text}`;
    return text[0].toUpperCase() + text.slice(1);
}

function before_text(described) {
    const last = described?.last;
    if (!last)
        return 'The tree before this line, which did not change it.';
    if (described.changes > 1)
        return `The tree before this line, which changed it ${described.changes} times.`;
    return last.kind === 'delete' ? `The tree before this line, which removed ${last.value} (marked).` :
        `The tree before this line, which added ${last.value}.`;
}

// The step's label: its number, and its line, cut when long.
function step_label(history, index) {
    const count = history.length;
    if (count === 0)
        return 'No commands yet';
    if (index < 0)
        return `Before the first of ${count} lines`;
    const line = history.line(index);
    const {text, cut} = printable_start(line, label_line_limit);
    const not_run = history.line_state(index) === 'not run' ? ' (not run)' : '';
    const whole = cut ? ` (${count_text(line.length)} bytes; the Commands download has the whole line)` : '';
    return `Line ${index + 1} of ${count}${not_run}: ${text}${whole}`;
}

// The trees to show for step index: {tree, after, text}: the tree drawn,
// the tree after the step (for its marks), and the text for the change,
// unless the change's own. The history makes trees again as needed.
async function trees_of_step(history, index) {
    const line_state = index < 0 ? 'ran' : history.line_state(index);
    if (line_state !== 'ran') {
        // The tree the program had when it ended, after the last line it ran.
        const last_run = history.lines_run;
        const tree = await history.tree_after(last_run - 1);
        const stopped = state.program?.ended?.failure ? 'stopped' : 'ended';
        const text = line_state === 'ended' ?
            (stopped === 'stopped' ? 'The program stopped during this line; this is the tree before it.' :
                'The program ended during this line and freed its tree; this is the tree before it.') :
            `Not run: the program had ${stopped} ${history.ended_in_line ? 'during' : 'after'} line ` +
            `${count_text(last_run + (history.ended_in_line ? 1 : 0))}. ` +
            (last_run > 0 ? `This is the tree after line ${count_text(last_run)}, the last that ran.` :
                'This is the empty tree, before the first line.');
        return {tree, after: null, text};
    }
    const after = await history.tree_after(index);
    if (after === null)
        return {tree: null, after, text: 'The tree after this line could not be made again.'};
    if (!state.before)
        return {tree: after, after};
    return {tree: await history.tree_after(index - 1), after, text: index >= 0 ? before_text(after.described) : ''};
}

async function show_step() {
    const request = ++state.shown_request;
    const history = state.history;
    if (!history)
        return;
    // The trees being made again for steps shown before are not wanted.
    history.abandon_replays();
    const index = state.viewing;
    const ran = index < 0 || history.line_state(index) === 'ran';
    if (!ran)
        state.before = false;
    const count = history.length;
    element('first-step').disabled = element('step-back').disabled = index < 0;
    element('step-forward').disabled = element('last-step').disabled = index >= count - 1;
    element('show-before').disabled = index < 0 || !ran;
    element('show-before').setAttribute('aria-pressed', String(state.before));
    element('step-label').textContent = step_label(history, index);
    const replaying = setTimeout(() => {
        if (request === state.shown_request)
            element('change').textContent = 'Running the lines before this one again, to make its tree…';
    }, 150);
    let shown;
    try {
        shown = await trees_of_step(history, index);
    } catch (error) {
        shown = {tree: null, after: null, text: `The tree after this line could not be made again: ${error.message}`};
    }
    clearTimeout(replaying);
    if (request !== state.shown_request)
        return;
    const {tree, after} = shown;
    let text = shown.text;
    const shape = tree && tree.listing ? state.lay_out(tree.listing) : null;
    const marks = after ? marks_of(after.described, state.before) : new Map();
    if (text === undefined)
        text = index < 0 ? (count === 0 ? 'The tree is empty. Type a command.' : 'The empty tree, before the first line.') :
            change_text(after.described, shape);
    state.shape = shape;
    state.marks = marks;
    state.listing = tree?.listing ?? null;
    element('change').textContent = text;
    view.show(shape, marks);
    element('tree-summary').textContent = shape === null ? 'No tree.' :
        shape.count === 0 ? 'The tree is empty.' :
        `${shape.count.toLocaleString('en')} node${shape.count === 1 ? '' : 's'}, ` +
        `height ${shape.height[shape.parent.indexOf(-1)]}` +
        (shape.count > 1500 ? '. Zoom in to see the values.' : '.');
}

function go_to(index) {
    if (!state.history)
        return;
    state.viewing = Math.max(-1, Math.min(state.history.length - 1, index));
    show_step();
}

// The address.

function update_address() {
    const history = state.history;
    // Each byte takes a character at least, so most long sessions need no
    // encoding to be found too long.
    let fragment = null;
    if (history.total_bytes() <= longest_fragment) {
        fragment = encode_fragment(Array.from({length: history.length}, (_, index) => history.line(index)));
        if (fragment.length > longest_fragment)
            fragment = null;
    }
    element('address-note').hidden = fragment !== null;
    fragment ??= '';
    state.fragment = fragment;
    const query = state.memory_mib === default_memory_mib ? '' : `?memory=${state.memory_mib}`;
    history_api.replaceState(null, '', `${location.pathname}${query}${fragment ? '#' + fragment : ''}`);
}

// Running.

// Releases the session's program and the history's, and forgets them.
function end_session() {
    state.program?.release();
    state.history?.release();
    state.program = null;
    state.history = null;
}

/// A new program and an empty history; then script's lines (bytes, lines
/// ended by newlines), if any, run as a script.
async function new_session(script = new Uint8Array(0)) {
    set_busy(1);
    set_status('Starting the program…');
    end_session();
    clear_transcript();
    try {
        state.program = await start_program(state.code, {memory_limit: state.memory_mib * 1048576});
    } catch (error) {
        set_status(`The program could not be started: ${error.message}`, 'failure');
        set_busy(-1);
        return;
    }
    state.history = new History(state.code, state.memory_mib * 1048576);
    if (state.program.ended !== null)
        state.history.mark_ended(0, state.program.ended, false);
    state.viewing = -1;
    state.before = false;
    show_program_state();
    set_busy(-1);
    if (script.length > 0)
        await run_script(script);
    else
        await show_step();
    update_address();
}

async function finish_lines(first_new) {
    const history = state.history;
    // Where the program ended, if it did: the line it ended in, or the last
    // that ran.
    const shown = history.lines_run === null ? history.length - 1 :
        history.ended_in_line ? history.lines_run : history.lines_run - 1;
    state.viewing = Math.min(shown, history.length - 1);
    state.before = false;
    for (let index = Math.max(first_new, history.length - 100); index < history.length; index++)
        state.recall.push(history.line(index));
    state.recall_at = state.recall.length;
    update_address();
    show_program_state();
    await show_step();
}

// Runs the line of step index, the last, as a step of its own: its output
// and the tree after it.
async function run_last_step(index) {
    const program = state.program;
    const history = state.history;
    program.begin_step();
    const {output, ended} = await program.send(history.bytes(index, index + 1), {by_lines: true});
    append_transcript(output);
    history.set_output(index, output);
    if (ended !== null) {
        const between = program.ran_lines_taken();
        history.mark_ended(between ? index + 1 : index, ended, !between);
        return;
    }
    const tree = await ask_for_tree(program);
    if (tree.ended_by_listing) {
        // The line ran; the program ended in the listing the page asked for.
        append_transcript(tree.ended_by_listing);
        history.mark_ended(index + 1, program.ended, false);
        return;
    }
    history.set_tree(index, tree);
}

// Runs the lines of bytes (each ended by a newline), as a script: all but
// the last in one go, the last as a step of its own.
async function run_block(bytes) {
    const program = state.program;
    const history = state.history;
    if (state.busy > 0 || program.ended !== null || bytes.length === 0)
        return;
    set_busy(1);
    const first_new = history.add_lines(bytes);
    const last = history.length - 1;
    if (last > first_new) {
        const total = (last + 1 - first_new).toLocaleString('en');
        set_status(`Running ${total} lines…`);
        const sent = await history.send(program, first_new, last, (done) => {
            set_status(`Running ${total} lines: ${(done - first_new).toLocaleString('en')} done…`);
        });
        append_transcript(sent.output);
        if (sent.ended_in !== null) {
            set_status('The program ended; finding the line at which it did…');
            const {lines_run, in_line} = await history.find_end(...sent.ended_in);
            history.mark_ended(lines_run, program.ended, in_line);
        }
    }
    if (program.ended === null)
        await run_last_step(last);
    await finish_lines(first_new);
    set_busy(-1);
}

/// Runs one line (bytes, without its newline).
function run_line(line) {
    return run_block(join_lines([line]));
}

async function end_input() {
    const program = state.program;
    if (state.busy > 0 || program.ended !== null)
        return;
    set_busy(1);
    const {output} = await program.end();
    append_transcript(output);
    state.history.mark_ended(state.history.length, program.ended, false);
    show_program_state();
    set_busy(-1);
}

/// Runs a script's bytes; a last line without a newline gets one, as a
/// line typed does when it is run.
function run_script(bytes) {
    if (bytes.length > 0 && bytes[bytes.length - 1] !== 0x0a) {
        const ended = new Uint8Array(bytes.length + 1);
        ended.set(bytes);
        ended[bytes.length] = 0x0a;
        bytes = ended;
    }
    return run_block(bytes);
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
                state.waiting.push({name: file.name, bytes: new Uint8Array(await file.arrayBuffer())});
            } catch (error) {
                state.waiting.push({name: file.name, error});
            }
        }
        run_waiting_scripts();
    });
}

function run_waiting_scripts() {
    const refused = [];
    while (state.busy === 0 && state.waiting.length > 0) {
        const {name, bytes, error} = state.waiting.shift();
        if (error)
            refused.push(`${name} (it could not be read: ${error.message})`);
        else if (state.program === null || state.program.ended !== null)
            refused.push(`${name} (the program has ended; start a new session to run it)`);
        else
            run_script(bytes);  // busy at once, until it is done
    }
    const note = element('script-note');
    const parts = [];
    if (state.waiting.length > 0)
        parts.push(`Waiting to run once the lines running now are done: ${state.waiting.map(({name}) => name).join(', ')}.`);
    if (refused.length > 0)
        parts.push(`Not run: ${refused.join(', ')}.`);
    note.textContent = parts.join(' ');
    note.hidden = parts.length === 0;
}

// Downloads.

function download(name, type, parts) {
    const url = URL.createObjectURL(new Blob(parts, {type}));
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
}

// Wiring.

function on_command_key(event) {
    const input = element('command');
    if (event.key === 'd' && event.ctrlKey && input.value === '') {
        event.preventDefault();
        end_input();
    } else if (event.key === 'ArrowUp' && state.recall_at > 0) {
        event.preventDefault();
        recall(state.recall[--state.recall_at]);
    } else if (event.key === 'ArrowDown' && state.recall_at < state.recall.length) {
        event.preventDefault();
        state.recall_at++;
        recall(state.recall_at < state.recall.length ? state.recall[state.recall_at] : new Uint8Array(0));
    }
}

// Puts an earlier line in the command box. The box shows control bytes in
// caret notation, and cannot hold every byte, so the line runs as the bytes
// it was while the box holds what it was given.
function recall(line) {
    const text = printable(line);
    element('command').value = text;
    state.recalled = {text, bytes: line};
}

// The line the command box holds, as bytes.
function command_line() {
    const text = element('command').value;
    return state.recalled?.text === text ? state.recalled.bytes : utf8(text);
}

function on_page_key(event) {
    const target = event.target;
    if (target instanceof HTMLInputElement || target instanceof HTMLSelectElement || event.altKey || event.ctrlKey ||
        event.metaKey)
        return;
    const moves = {
        PageUp: () => go_to(state.viewing - 1),
        PageDown: () => go_to(state.viewing + 1),
        Home: () => go_to(-1),
        End: () => go_to(Infinity),
    };
    if (moves[event.key] && (target === element('picture') || target === document.body)) {
        event.preventDefault();
        moves[event.key]();
    }
}

function wire() {
    element('command-form').addEventListener('submit', (event) => {
        event.preventDefault();
        const input = element('command');
        const line = command_line();
        input.value = '';
        state.recalled = null;
        run_line(line).then(() => input.focus());
    });
    element('command').addEventListener('keydown', on_command_key);
    document.addEventListener('keydown', on_page_key);
    element('load-script').addEventListener('click', () => element('script-file').click());
    element('script-file').addEventListener('change', (event) => {
        run_files(event.target.files);
        event.target.value = '';
    });
    element('end-input').addEventListener('click', end_input);
    element('new-session').addEventListener('click', () => new_session());
    element('memory-limit').addEventListener('change', (event) => {
        state.memory_mib = Number(event.target.value);
        new_session(state.history ? state.history.bytes(0, state.history.length) : undefined);
    });
    element('first-step').addEventListener('click', () => go_to(-1));
    element('step-back').addEventListener('click', () => go_to(state.viewing - 1));
    element('step-forward').addEventListener('click', () => go_to(state.viewing + 1));
    element('last-step').addEventListener('click', () => go_to(Infinity));
    element('show-before').addEventListener('click', () => {
        state.before = !state.before;
        show_step();
    });
    element('show-heights').addEventListener('change', (event) => view.set_heights(event.target.checked));
    element('zoom-in').addEventListener('click', () => view.zoom(1.5));
    element('zoom-out').addEventListener('click', () => view.zoom(1 / 1.5));
    element('zoom-fit').addEventListener('click', () => view.fit());
    element('zoom-change').addEventListener('click', () => view.zoom_to([...state.marks.keys()]));
    element('download-session').addEventListener('click', () =>
        download('session.txt', 'text/plain', state.written.map(({bytes}) => bytes)));
    element('download-commands').addEventListener('click', () => {
        if (state.history)
            download('commands.txt', 'text/plain', [state.history.bytes(0, state.history.length)]);
    });
    element('download-listing').addEventListener('click', () => {
        if (state.listing)
            download('listing.txt', 'text/plain', [state.listing]);
    });
    element('download-picture').addEventListener('click', () => {
        if (state.shape)
            download('tree.svg', 'image/svg+xml', [picture_svg(state.shape, state.marks, {heights: view.heights})]);
    });
    document.addEventListener('dragover', (event) => {
        event.preventDefault();
        document.body.classList.add('dragging');
    });
    document.addEventListener('dragleave', (event) => {
        if (event.relatedTarget === null)
            document.body.classList.remove('dragging');
    });
    document.addEventListener('drop', (event) => {
        event.preventDefault();
        document.body.classList.remove('dragging');
        run_files(event.dataTransfer.files);
    });
    window.addEventListener('hashchange', () => {
        const fragment = location.hash.slice(1);
        if (fragment !== state.fragment)
            idle().then(() => new_session(join_lines(decode_fragment(fragment))));
    });
}

async function start() {
    view = new TreeView(element('picture'));
    wire();
    const memory = Number(new URLSearchParams(location.search).get('memory'));
    if ([...element('memory-limit').options].some((option) => Number(option.value) === memory)) {
        state.memory_mib = memory;
        element('memory-limit').value = String(memory);
    }
    set_busy(1);
    set_status('Loading the program…');
    try {
        [state.code, state.lay_out] = await Promise.all([
            load_program_code(new URL('../program.wasm', import.meta.url).href), load_layout()]);
    } catch (error) {
        set_status(`The program could not be loaded: ${error.message}`, 'failure');
        return;
    }
    set_busy(-1);
    const fragment = location.hash.slice(1);
    await new_session(fragment ? join_lines(decode_fragment(fragment)) : undefined);
    element('command').focus();
}

// For the tests, and for anyone at the browser's console: run a line of any
// bytes (which a text box cannot take), and wait for the page to be idle.
window.avltree_page = {
    run_line: (bytes) => run_line(Uint8Array.from(bytes)),
    run_script: (bytes) => run_script(Uint8Array.from(bytes)),
    idle,
    state,
    get view() {
        return view;
    },
    program: () => state.program,
};

start();
