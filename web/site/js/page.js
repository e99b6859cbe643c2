// The page: its parts wired together. The session (session.js) runs the
// program; the player (player.js) goes through the steps and hands the
// picture (picture.js) its glides; the narration, the practice panel, the
// notes, the session's list and its outcomes, the transcript, the address,
// the status line, the recall, the downloads, the printed page, the check of
// a student's program and the help each show their part. Each is a module of its own, and this one only tells
// each what the others did.
import {Address} from './address.js';
import {asset_url} from './assets.js';
import {join_lines} from './bytes.js';
import {Check} from './check.js';
import {show_controls_state, wire_controls} from './controls.js';
import {download, download_what} from './downloads.js';
import {Help} from './help.js';
import {lesson_file, Notes} from './lessons.js';
import {line_label, Narration} from './narration.js';
import {NoteView} from './note_view.js';
import {fill_delay, Outcomes, scroll_delay} from './outcomes.js';
import {show_sentence} from './outside_text.js';
import {page_rules} from './palette.js';
import {TreeView} from './picture.js';
import {Player} from './player.js';
import {PracticePanel} from './practice_panel.js';
import {fill_printout} from './printout.js';
import {Recall} from './recall.js';
import {load_program_code} from './run.js';
import {Session} from './session.js';
import {SessionList} from './session_list.js';
import {set_status} from './status.js';
import {install_test_hook} from './test_hook.js';
import {Transcript} from './transcript.js';
import {load_tree_layout} from './tree_layout.js';

const element = (id) => document.getElementById(id);
const default_memory_mib = 2048;
// The lines of a run given to the recall, its last ones.
const recalled_lines = 100;
// The most nodes the pictures of every line's steps may hold in all, for
// one download or one printed page.
const most_pictured_nodes = 200000;

const style = document.createElement('style');
style.textContent = page_rules();
document.head.append(style);

let lay_out = null;
// Whether the last run was a line typed, after which more may come.
let typed_last = false;
const transcript = new Transcript(element('session'), element('transcript-note'));
const recall = new Recall(element('command'));
const picture = new TreeView(element('picture'));
const help = new Help({dialog: element('help'), colours: element('help-colours'), cases: element('help-cases')});
const notes = new Notes();
const address = new Address(default_memory_mib, (bytes, settings) => {
    if (settings.memory !== null)
        choose_memory(settings.memory);
    idle().then(() => start_session(bytes, settings.notes));
});
const settings = () => ({memory: session.memory_mib, practise: practice.on, notes});
const session = new Session(default_memory_mib, {
    reset() {
        transcript.clear();
        session_list.reset();
        player.reset();
        practice.reset();
    },
    busy_changed: show_state,
    status: (text, kind) => set_status(element('status'), text, kind),
    script_note(sentence) {
        const note = element('script-note');
        show_sentence(note, sentence);
        note.hidden = sentence === '';
    },
    wrote: (output) => transcript.append(output),
    lines_changed() {
        const ended = session.timeline?.ended ?? null;
        session_list.set_length(session.length, ended === null ? Infinity : ended.at + 1);
        if (session.timeline === null)
            return;
        const fits = address.show(session.timeline.total_bytes(), () => Array.from({length: session.length},
            (_, index) => session.line_bytes(index)), settings());
        element('address-note').hidden = fits;
    },
    steps_made: (line, steps) => outcomes.note(line, steps),
    notes_read(first, read) {
        for (const [index, text] of read)
            notes.set(first + index, text);
    },
    async ran({first, typed}) {
        const lines = [];
        for (let index = Math.max(first, session.length - recalled_lines); index < session.length; index++)
            lines.push(session.line_bytes(index));
        recall.add(lines);
        typed_last = typed;
        await show_after_run(first, typed);
        if (!typed)
            outcomes.fill_later(fill_delay);
    },
    started: () => player.go_to(-1),
});
const player = new Player({source: session, picture, lay_out: (tree) => lay_out(tree), on_show, on_ask,
    ask: (line, line_steps, index) => practice.question_for(line, line_steps, index),
    on_wait(line) {
        if (player.target?.line === line)
            element('narration').textContent = 'Running the lines before this one again, to make its steps…';
    },
    on_error(line, error) {
        element('narration').textContent = `The steps of this line could not be made again: ${error.message}`;
    },
    on_note: say_note});
const practice = new PracticePanel({player, picture, on_switch: () => address.show_settings(settings()),
    over: () => !typed_last || session.timeline?.ended !== null});
const note_view = new NoteView({note: element('line-note'), text: element('line-note-text'),
    editor: element('note-editor'), form: element('note-form'), textarea: element('note-text')}, notes,
() => address.show_settings(settings()));
const narration = new Narration({label: element('line-label'), heading: element('step-heading'),
    text: element('narration'), marks: element('step-marks'), list: element('steps')}, (step) => {
    player.pause();
    player.go_to(player.shown.line, step);
});
const session_list = new SessionList(element('session-list'), (index) => session.line_bytes(index), (index) => {
    player.pause();
    player.go_to(index, 'last');
});
const outcomes = new Outcomes(session_list, session, () => player.loading !== null || player.playing);
new Check({box: element('check-box'), script: element('check-script'), output: element('check-output'),
    file: element('check-file'), chosen: element('check-chosen'), run: element('check-run'),
    outcome: element('check-outcome'), trees: element('check-trees'), report: element('check-report')}, {
    commands: () => session.bytes(), code: () => session.code, memory_limit: () => session.memory_mib * 2 ** 20,
    locate_file: (name) => asset_url(name), download,
    go_to: async (line) => {
        await idle();
        player.pause();
        await player.go_to(line, 'last');
    }});
element('session-list').addEventListener('scroll', () => outcomes.fill_later(scroll_delay));

/// Resolves once no lines run and the step asked for last is shown.
async function idle() {
    for (;;) {
        await session.idle();
        if (player.loading !== null)
            await player.loading.catch(() => {});
        else if (session.busy === 0)
            return;
    }
}

function show_state() {
    const shown = player.shown;
    show_controls_state({
        running: session.busy > 0,
        open: session.open,
        playing: player.playing,
        at_start: shown === null || shown.line < 0,
        at_end: player.at_end(),
    });
}

// The note under the toolbar: what a move or a download could not do, or
// how far it has come; '' for none.
function say_note(text) {
    element('player-note').textContent = text;
    element('player-note').hidden = text === '';
}

// The label of line (-1: before the first).
function label_of(line) {
    const ended = session.timeline.ended;
    const not_run = ended !== null && line > ended.at;
    return line_label(session.length, line, line >= 0 ? session.line_bytes(line) : null, not_run);
}

// What the page shows of a step, or of a question before it (shows: the
// step the picture shows): told by the player.
function show_step(line, line_steps, index, shows, options) {
    element('player-note').hidden = true;
    narration.show(label_of(line), line_steps, index, {...options,
        veiled: practice.veiled_from(line, line_steps, index)});
    note_view.show(line);
    session_list.show_current(line);
    const tree = shows.tree;
    element('tree-summary').textContent = tree.size === 0 ? 'The tree is empty.' :
        `${tree.size.toLocaleString('en')} node${tree.size === 1 ? '' : 's'}, height ${tree.height[tree.root]}` +
        (tree.size > 1500 ? '. Zoom in to see the values.' : '.');
    show_state();
}

function on_show(line, line_steps, index) {
    show_step(line, line_steps, index, line_steps.steps[index], {});
    practice.shown(line, line_steps, index);
    make_ready(line - 1);
}

// Makes the steps of line (-1: none) ready, once the browser is idle, the
// picture shown painted, while nothing runs: the line before the one shown,
// for the step back that often follows, which then waits for no replay.
function make_ready(line) {
    if (line < 0)
        return;
    requestIdleCallback(() => {
        if (session.busy === 0 && line < session.length)
            session.steps_of(line).catch(() => {});
    }, {timeout: 1000});
}

function on_ask(line, line_steps, index, question) {
    show_step(line, line_steps, index, question.shows, {question});
    practice.asked(line, index, question);
}

// Goes to line's steps after a run, first its first line: the line the
// program ended in, or the last; a line typed plays its steps, unless the
// speed is instant. In practice mode, a run goes to its first line's first
// step, asking before it as a step forward does. Resolves once the first
// step shown is.
async function show_after_run(first, typed) {
    const ended = session.timeline.ended;
    const line = ended !== null && ended.at < session.length ? ended.at : session.length - 1;
    player.pause();
    if (practice.on && ended === null) {
        await player.go_to(first, 0, {forward: true});
        if (typed && player.speed !== 'instant')
            player.play();
    } else if (typed && ended === null && player.speed !== 'instant') {
        await player.go_to(line, 0);
        player.play();
    } else {
        await player.go_to(line, 'last');
    }
}

// A new session running bytes, with the notes ([index, text]) on its lines.
function start_session(bytes, read_notes) {
    notes.clear();
    for (const [index, text] of read_notes)
        notes.set(index, text);
    return session.start(bytes);
}

// Every line's steps with their labels and notes, [{line, label, note,
// steps}], the page saying how far it has come; null, as the page says,
// when they would draw too many nodes.
async function every_line() {
    const count = session.length.toLocaleString('en');
    const lines = await session.every_line_steps(most_pictured_nodes,
        (done) => say_note(`Making the steps of every line: ${done.toLocaleString('en')} of ${count}…`));
    say_note(lines === null ? `The steps of every line would draw more than ` +
        `${most_pictured_nodes.toLocaleString('en')} nodes in all, too many for one file or one printed page: ` +
        'download a line\'s steps instead.' : '');
    return lines?.map(({line, steps}) => ({line, label: label_of(line), note: notes.get(line), steps})) ?? null;
}

// Prints the session, or a worksheet, once every line's steps are in the
// printed page.
async function print_session(worksheet) {
    const lines = await every_line();
    if (lines === null)
        return;
    await fill_printout(element('printout'), lines, {title: `avltree: ${session.length.toLocaleString('en')} ` +
        `line${session.length === 1 ? '' : 's'}`, worksheet,
    scene_of: (line_steps, index, question) => player.scene_of(line_steps, index, question)});
    window.print();
}

function choose_memory(mib) {
    const select = element('memory-limit');
    if ([...select.options].some((option) => Number(option.value) === mib)) {
        session.memory_mib = mib;
        select.value = String(mib);
    }
}

wire_controls({
    run_typed: () => {
        const line = recall.take();
        // Back to the command box, unless a question waits for its answer.
        session.run_lines(join_lines([line]), {typed: true}).then(() => {
            if (player.asking === null)
                element('command').focus();
        });
    },
    recall_key: (event) => recall.on_key(event),
    end_input: () => session.end_input().then(() => {
        if (practice.on)
            practice.show_summary();
    }),
    new_session: () => {
        notes.clear();
        address.push_new(settings());
        session.start();
    },
    set_memory: (mib) => {
        session.memory_mib = mib;
        session.start(session.bytes());
    },
    run_files: (files) => session.run_files(files),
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
    download: (what) => download_what(what, {output: () => transcript.bytes(), commands: () => session.bytes(),
        lesson: () => lesson_file(Array.from({length: session.length}, (_, index) => session.line_bytes(index)), notes),
        shown: player.shown, label: narration.label, every_line,
        scene_of: (line_steps, index) => player.scene_of(line_steps, index)}),
    print: print_session,
    open_help: () => help.open(session.code, lay_out),
    answer_key: (event) => practice.on_key(event),
});

install_test_hook({session, player, picture, practice, idle});

const opened = address.settings();
choose_memory(opened.memory ?? default_memory_mib);
if (opened.practise)
    practice.switch(true);
const loading = Promise.all([load_program_code(asset_url('program.wasm')),
    load_tree_layout({locateFile: (name) => asset_url(name)})]);
if (await session.load(loading.then(([code, made]) => {
    lay_out = made;
    return code;
}))) {
    await start_session(address.lines(), opened.notes);
    element('command').focus();
}
