// The controls: the page's buttons, menus and keys, the file picker and
// files dropped on the page, each calling one of the page's actions (see
// wire_controls); and which of them can be used now. Knows nothing of how
// the actions are done.
//
// Keys: Space plays and pauses, ← and → step, Home and End go to the first
// and the latest step, whenever the focus is not in the command box (nor in
// another control that takes those keys itself: a menu's list takes the
// arrows, and a button or a check box takes Space); Page Up and Page Down go
// to the previous and the next command from anywhere. In the command box, ↑
// and ↓ recall lines and Ctrl+D on an empty line ends the input. While
// practice mode asks a question, its keys come first (practice_panel.js).
import {zoom_step} from './gestures.js';

const element = (id) => document.getElementById(id);

// Controls that take the arrow keys or Space for themselves.
const takes_arrows = (target) => target instanceof HTMLSelectElement || target instanceof HTMLTextAreaElement ||
    target instanceof HTMLInputElement && target.type !== 'checkbox';
const takes_space = (target) => takes_arrows(target) || target instanceof HTMLButtonElement ||
    target instanceof HTMLInputElement || target instanceof HTMLAnchorElement || target.tagName === 'SUMMARY';

/// Wires every control to actions: run_typed(), recall_key(event) (whether
/// it took the key), end_input(), new_session(), set_memory(mib),
/// run_files(files), first(), latest(), line(by), step(by), toggle_play(),
/// set_speed(name), set_heights(on), zoom(factor), fit(), zoom_to_change(),
/// download(what), print(worksheet), open_help(), answer_key(event) (whether
/// it took the key).
export function wire_controls(actions) {
    const click = (id, action) => element(id).addEventListener('click', action);
    element('command-form').addEventListener('submit', (event) => {
        event.preventDefault();
        actions.run_typed();
    });
    element('command').addEventListener('keydown', (event) => {
        const input = event.target;
        if (event.key === 'd' && event.ctrlKey && input.value === '') {
            event.preventDefault();
            actions.end_input();
        } else if (!event.ctrlKey && !event.altKey && !event.metaKey) {
            actions.recall_key(event);
        }
    });
    document.addEventListener('keydown', (event) => on_key(event, actions));
    click('load-script', () => {
        close_menus();
        element('script-file').click();
    });
    element('script-file').addEventListener('change', (event) => {
        actions.run_files(event.target.files);
        event.target.value = '';
    });
    click('end-input', () => {
        close_menus();
        actions.end_input();
    });
    click('new-session', () => {
        close_menus();
        actions.new_session();
    });
    element('memory-limit').addEventListener('change', (event) => actions.set_memory(Number(event.target.value)));
    click('first-step', actions.first);
    click('line-back', () => actions.line(-1));
    click('step-back', () => actions.step(-1));
    click('play', actions.toggle_play);
    click('step-forward', () => actions.step(1));
    click('line-forward', () => actions.line(1));
    click('last-step', actions.latest);
    element('speed').addEventListener('change', (event) => actions.set_speed(event.target.value));
    element('show-heights').addEventListener('change', (event) => actions.set_heights(event.target.checked));
    click('zoom-in', () => actions.zoom(zoom_step));
    click('zoom-out', () => actions.zoom(1 / zoom_step));
    click('zoom-fit', actions.fit);
    click('zoom-change', actions.zoom_to_change);
    for (const what of ['steps', 'all-steps', 'picture', 'listing', 'session', 'commands', 'lesson'])
        click(`download-${what}`, () => {
            close_menus();
            actions.download(what);
        });
    for (const [id, worksheet] of [['print-session', false], ['print-worksheet', true]])
        click(id, () => {
            close_menus();
            actions.print(worksheet);
        });
    click('help-button', actions.open_help);
    // A menu closes when the reader clicks elsewhere.
    document.addEventListener('click', (event) => {
        for (const menu of document.querySelectorAll('details.menu[open]'))
            if (!menu.contains(event.target))
                menu.open = false;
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
        actions.run_files(event.dataTransfer.files);
    });
}

function close_menus() {
    for (const menu of document.querySelectorAll('details.menu[open]'))
        menu.open = false;
}

function on_key(event, actions) {
    if (event.defaultPrevented)
        return;
    if (actions.answer_key(event)) {
        event.preventDefault();
        return;
    }
    if (event.altKey || event.ctrlKey || event.metaKey)
        return;
    const target = event.target;
    const in_command_box = target === element('command');
    const moves = {
        PageUp: () => actions.line(-1),
        PageDown: () => actions.line(1),
    };
    if (!in_command_box && !takes_arrows(target)) {
        Object.assign(moves, {
            ArrowLeft: () => actions.step(-1),
            ArrowRight: () => actions.step(1),
            Home: actions.first,
            End: actions.latest,
        });
        if (!takes_space(target))
            moves[' '] = actions.toggle_play;
    }
    if (moves[event.key] && !(event.shiftKey && event.key.startsWith('Arrow'))) {
        event.preventDefault();
        moves[event.key]();
    }
}

/// Enables the controls as the session stands: running (lines are being run,
/// or a session is starting), open (the program takes input); and the
/// player's state: playing, at_start and at_end (of the session's steps).
export function show_controls_state({running, open, playing, at_start, at_end}) {
    for (const id of ['command', 'run', 'load-script', 'end-input'])
        element(id).disabled = running || !open;
    element('memory-limit').disabled = running;
    element('new-session').disabled = running;
    element('first-step').disabled = element('line-back').disabled = element('step-back').disabled = at_start;
    element('step-forward').disabled = element('line-forward').disabled = element('last-step').disabled = at_end;
    const play = element('play');
    play.setAttribute('aria-pressed', String(playing));
    play.textContent = playing ? 'Pause' : 'Play';
}
