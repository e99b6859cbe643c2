// The page: its parts wired together. The session (session.js) runs the
// program; the player (player.js) goes through the steps and hands the
// picture (picture.js) its glides; the narration, the session's list and
// its outcomes, the transcript, the address, the status line, the recall,
// the downloads and the help each show their part. Each is a module of its
// own, and this one only tells each what the others did.
import {Address} from './address.js';
import {join_lines} from './bytes.js';
import {show_controls_state, wire_controls} from './controls.js';
import {download_what} from './downloads.js';
import {Help} from './help.js';
import {line_label, Narration} from './narration.js';
import {fill_delay, Outcomes, scroll_delay} from './outcomes.js';
import {show_sentence} from './outside_text.js';
import {page_rules} from './palette.js';
import {TreeView} from './picture.js';
import {Player} from './player.js';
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

const style = document.createElement('style');
style.textContent = page_rules();
document.head.append(style);

let lay_out = null;
const transcript = new Transcript(element('session'), element('transcript-note'));
const recall = new Recall(element('command'));
const picture = new TreeView(element('picture'));
const help = new Help({dialog: element('help'), colours: element('help-colours'), cases: element('help-cases')});
const address = new Address(default_memory_mib, (bytes, memory) => {
    if (memory !== null)
        choose_memory(memory);
    idle().then(() => session.start(bytes));
});
const session = new Session(default_memory_mib, {
    reset() {
        transcript.clear();
        session_list.reset();
        player.reset();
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
            (_, index) => session.line_bytes(index)), session.memory_mib);
        element('address-note').hidden = fits;
    },
    steps_made: (line, steps) => outcomes.note(line, steps),
    async ran({first, typed}) {
        const lines = [];
        for (let index = Math.max(first, session.length - recalled_lines); index < session.length; index++)
            lines.push(session.line_bytes(index));
        recall.add(lines);
        await show_after_run(typed);
        if (!typed)
            outcomes.fill_later(fill_delay);
    },
    started: () => player.go_to(-1),
});
const player = new Player({source: session, picture, lay_out: (tree) => lay_out(tree), on_show,
    on_wait(line) {
        if (player.target?.line === line)
            element('narration').textContent = 'Running the lines before this one again, to make its steps…';
    },
    on_error(line, error) {
        element('narration').textContent = `The steps of this line could not be made again: ${error.message}`;
    },
    on_note(text) {
        element('player-note').textContent = text;
        element('player-note').hidden = false;
    }});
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

// What the page shows of a step: told by the player.
function on_show(line, line_steps, index) {
    element('player-note').hidden = true;
    const ended = session.timeline.ended;
    const not_run = ended !== null && line > ended.at;
    narration.show(line_label(session.length, line, line >= 0 ? session.line_bytes(line) : null, not_run),
        line_steps, index);
    session_list.show_current(line);
    const tree = line_steps.steps[index].tree;
    element('tree-summary').textContent = tree.size === 0 ? 'The tree is empty.' :
        `${tree.size.toLocaleString('en')} node${tree.size === 1 ? '' : 's'}, height ${tree.height[tree.root]}` +
        (tree.size > 1500 ? '. Zoom in to see the values.' : '.');
    show_state();
}

// Goes to line's steps after a run: the line the program ended in, or the
// last; a line typed plays its steps, unless the speed is instant. Resolves
// once the first step shown is.
async function show_after_run(typed) {
    const ended = session.timeline.ended;
    const line = ended !== null && ended.at < session.length ? ended.at : session.length - 1;
    player.pause();
    if (typed && ended === null && player.speed !== 'instant') {
        await player.go_to(line, 0);
        player.play();
    } else {
        await player.go_to(line, 'last');
    }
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
        session.run_lines(join_lines([line]), {typed: true}).then(() => element('command').focus());
    },
    recall_key: (event) => recall.on_key(event),
    end_input: () => session.end_input(),
    new_session: () => {
        address.push_new(session.memory_mib);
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
        shown: player.shown, label: narration.label,
        scene_of: (line_steps, index) => player.scene_of(line_steps, index)}),
    open_help: () => help.open(session.code, lay_out),
});

install_test_hook({session, player, picture, idle});

choose_memory(address.memory() ?? default_memory_mib);
const loading = Promise.all([load_program_code(new URL('../program.wasm', import.meta.url).href), load_tree_layout()]);
if (await session.load(loading.then(([code, made]) => {
    lay_out = made;
    return code;
}))) {
    await session.start(address.lines());
    element('command').focus();
}
