// The page's hook for the tests, and for anyone at the browser's console:
// window.avltree_page. Lines are bytes (arrays of numbers, or Uint8Arrays),
// which a text box cannot always hold.
import {join_lines} from './bytes.js';
import {listing_text} from './tree.js';

/// Installs the hook on the page's parts: {session, player, picture,
/// practice, idle}.
export function install_test_hook({session, player, picture, practice, idle}) {
    const step_shown = () => (player.shown ? player.shown.steps.steps[player.shown.step] : null);
    window.avltree_page = {
        /// Runs one line (without its newline), as typed; a script's lines.
        run_line: (bytes) => session.run_lines(join_lines([Uint8Array.from(bytes)]), {typed: true}),
        run_script: (bytes) => session.run_lines(Uint8Array.from(bytes)),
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
        /// text, lines (the session's number of lines), ended, busy,
        /// playing, glide_ms}.
        shown: () => {
            const shown = player.shown;
            const steps = shown?.steps.steps ?? [];
            return {line: shown?.line ?? null, step: shown?.step ?? null, kinds: steps.map((step) => step.kind),
                labels: steps.map((step) => step.label), text: step_shown()?.text ?? null, lines: session.length,
                ended: session.timeline?.ended ?? null, busy: session.busy > 0, playing: player.playing,
                glide_ms: player.glide_ms()};
        },
        /// The listing of the tree shown, as the Listing download has it.
        listing: () => (step_shown() ? listing_text(step_shown().tree) : null),
        /// Stops the clock and draws the glide into the step shown at fraction t.
        hold_at: (t) => player.hold_at(t),
        /// Draws the picture now.
        draw_now: () => picture.draw_now(),
        /// The id of the node at the point (x, y) of the picture, or -1.
        node_at: (x, y) => picture.node_at(x, y),
        /// The number of nodes drawn as elements; of nodes the step marks.
        drawn_nodes: () => picture.drawn_nodes(),
        marked_nodes: () => step_shown()?.marks.size ?? 0,
        /// The session's program (to corrupt its memory, in a test), and how
        /// many programs the session holds.
        program: () => session.program(),
        programs_held: () => session.programs_held(),
        /// How many frames the picture has drawn, and the last ones' times to
        /// draw, in milliseconds.
        frames_drawn: () => picture.draws,
        draw_times: () => [...picture.draw_times],
        /// Practice mode: whether it is on; the question asked, {kind,
        /// wants, step, answer, tree (its picture's: {root, value, left,
        /// right})}, or null; the score, asked and right; and the node the
        /// keys' cursor is on.
        practice: () => {
            const question = player.asking?.question ?? null;
            const tree = question?.shows.tree;
            return {on: practice.on, question: question && {kind: question.kind, wants: question.wants,
                step: question.step, answer: question.answer, tree: {root: tree.root, value: [...tree.value],
                    left: [...tree.left], right: [...tree.right]}},
            asked: practice.score.asked, right: practice.score.right, cursor: practice.cursor};
        },
    };
}
