// A session's timeline: its lines, as the page's program runs them, and for
// any line the steps it took (steps.js) and the tree after it, whichever
// line the reader goes to.
//
// The session's own program runs every line once. A block of lines (a
// script) runs in one go, unwatched, but for its last line; a line typed
// runs watched. A line watched has its steps at once; the steps of an
// earlier line, and the trees before and after it, are made again in a
// program of their own (a replay), which starts from a checkpoint
// (checkpoints.js, which says when one falls due): a copy of the tree after
// some line, restored into a fresh program, which then runs only the lines
// after it. The program's behaviour depends on its tree alone, so a replay
// makes the very trees the session's program made. Only where the session's
// program ran out of memory does a replay start from the first line, since
// where memory runs out depends on all that came before.
//
// Checkpoints are taken as lines run. With the steps kept of recent lines
// (kept_steps.js), they stay within a memory budget; past it, checkpoints
// are thinned where they stand closest. The programs are a pool's
// (programs.js), which releases each once it is no longer needed, and all
// of them when the timeline is released.
//
// The session's own program runs a run of lines, or the end of input, after
// the one asked for before has finished; a replay, for a line's steps or its
// tree, likewise after the replay before. A run never waits for a replay
// (making a script's outcomes, say), nor a replay for a run: the two share
// only what each leaves whole between its awaits, the lines (which a run
// only adds to), the checkpoints and the kept steps.
import {concat_bytes} from './bytes.js';
import {Checkpoints, least_spacing} from './checkpoints.js';
import {KeptSteps} from './kept_steps.js';
import {Lines} from './lines.js';
import {Programs} from './programs.js';
import {replay_record} from './record.js';
import {line_steps, out_of_memory_step} from './steps.js';
import {empty_tree, in_order, tree_from_in_order} from './tree.js';
import * as watch from './watch.js';

// How much input a block's run sends at once: small enough to find soon the
// line at which the program ended, should it end, and to take checkpoints
// along the way.
const slice_bytes = 64 * 1024;
// How many lines' steps are kept, and the share of the budget they may
// hold.
const kept_steps = 8;
const kept_share = 1 / 4;

/// The steps of one line: {index, steps, before, after, output, run}, where
/// steps are as steps.js makes them, before and after the trees around the
/// line, output what the program wrote during it ([{fd, bytes}...]), and run
/// the program run that made them. Ids name the same node in every tree of
/// one run: when one line's after is the next line's before (the same
/// object), their ids agree; otherwise the two trees are equal, and their
/// nodes correspond in in-order.

export class Timeline {
    /// Starts the session's program. memory_limit: as run.js takes it;
    /// budget: bytes for checkpoints and kept steps; spacing: the fewest
    /// lines between two checkpoints.
    static async start(code, {memory_limit = 2 ** 31, budget = 64 << 20, spacing = least_spacing, create} = {}) {
        const timeline = new Timeline(code, {memory_limit, budget, spacing, create});
        await timeline.programs.start_live();
        timeline.commands = watch.command_table(timeline.live.program);
        return timeline;
    }

    constructor(code, {memory_limit, budget, spacing, create}) {
        this.programs = new Programs(code, {memory_limit, ...(create ? {create} : {})});
        this.budget = budget;
        this.lines = new Lines();
        this.checkpoints = new Checkpoints(spacing);
        this.kept = new KeptSteps(kept_steps);
        // {at, between, how} once the program has ended: the line during
        // which it did (the number of lines at the end of input); whether
        // that line ran whole, the program ending as it went to read the next
        // one; and how (as run.js says). The lines after at stay, not run.
        this.ended = null;
        this.replayed = 0;  // lines run again, by replays
        this.commands = [];  // the program's commands (watch.command_table)
        // The operations under way, the session's program's and the
        // replays', each resolving once its last has finished.
        this.queues = {live: Promise.resolve(), replays: Promise.resolve()};
    }

    /// The session's own run.
    get live() {
        return this.programs.live;
    }

    /// The number of lines.
    get length() {
        return this.lines.length;
    }

    /// Line index's bytes, with its newline.
    line(index) {
        return this.lines.line(index);
    }

    /// The lines [first, end), each with its newline.
    bytes(first, end) {
        return this.lines.bytes(first, end);
    }

    /// The bytes of every line.
    total_bytes() {
        return this.lines.total_bytes();
    }

    /// Runs bytes, lines each ended by a newline (a last line without one
    /// gets one): all but the last in one go, then the last watched. Calls
    /// progress(lines run) along the way. Resolves to {first, output, ended,
    /// steps}: the number of the first line, what the program wrote, how it
    /// ended (null while it runs), and the last line's steps (null when the
    /// program ended before it). When the program ends partway, the lines
    /// after the one it ended during stay, not run.
    run(bytes, {progress = () => {}} = {}) {
        return this.serialized('live', () => this.run_lines(ended_line(bytes), progress));
    }

    /// Ends the program's input; resolves to what it wrote then.
    end_input() {
        return this.serialized('live', async () => {
            if (this.ended !== null)
                return [];
            const {output, ended} = await this.live.program.end();
            this.ended = {at: this.lines.length, between: true, how: ended};
            return output;
        });
    }

    /// The steps of line index (see above), or null for a line the program
    /// never ran.
    steps_of(index) {
        return this.serialized('replays', () => this.make_steps(index));
    }

    /// The tree after line index (-1: before the first), or null when the
    /// program had ended by then.
    tree_after(index) {
        return this.serialized('replays', async () => {
            if (index < 0)
                return empty_tree;
            const checkpoint = this.checkpoints.at(index);
            if (checkpoint && !this.kept.has(index))
                return tree_from_in_order(checkpoint.values, checkpoint.heights);
            if (this.kept.has(index + 1))
                return this.kept.peek(index + 1).before;
            return (await this.make_steps(index))?.after ?? null;
        });
    }

    /// Releases every program of the timeline's, now and from now on: a call
    /// under way resolves as for a program that has ended.
    release() {
        this.programs.release();
    }

    /// How many programs the timeline holds now, started or starting.
    programs_held() {
        return this.programs.held();
    }

    /// Bytes held by checkpoints and kept steps.
    memory_used() {
        return this.checkpoints.bytes() + this.kept.bytes();
    }

    serialized(queue, operation) {
        const result = this.queues[queue].then(operation);
        this.queues[queue] = result.catch(() => {});
        return result;
    }

    async run_lines(bytes, progress) {
        if (this.ended !== null || bytes.length === 0)
            return {first: this.lines.length, output: [], ended: this.ended?.how ?? null, steps: null};
        const first = this.lines.add(bytes);
        const last = this.lines.length - 1;
        const output = [];
        if (last > first) {
            const sent = await this.send_lines(this.live, first, last, progress);
            output.push(...sent.output);
            if (sent.ended_in !== null) {
                this.ended = {...await this.find_end(...sent.ended_in), how: this.live.program.ended};
                return {first, output, ended: this.ended.how, steps: null};
            }
        }
        let steps = await this.watch_line(this.live, last);
        output.push(...steps.output);
        progress(last + 1);
        if (this.live.program.ended !== null) {
            this.ended = {at: last, between: this.live.program.ran_lines_taken(), how: this.live.program.ended};
            if (this.ended.how.status === 1)
                steps = await this.out_of_memory_steps(last, steps);
        }
        return {first, output, ended: this.ended?.how ?? null, steps};
    }

    async make_steps(index) {
        if (index < 0 || index >= this.lines.length || this.ended !== null && index > this.ended.at)
            return null;
        const kept = this.kept.take(index);
        if (kept !== undefined)
            return kept;
        if (this.ended !== null && this.ended.how.status === 1 && index === this.ended.at)
            return this.out_of_memory_steps(index);
        const start = this.checkpoints.before(index);
        const programs = this.programs;
        let run = programs.replay;
        if (run === null || run.program.ended !== null || run.at >= index || start !== null && start.index > run.at)
            run = programs.set_replay(await this.run_from(start) ?? await this.run_from(null));
        if ((await this.send_lines(run, run.at + 1, index)).ended_in !== null) {
            // A replay from a checkpoint ended where the session's program
            // did not: its memory was laid out otherwise. From the first
            // line, it is the session's program again.
            run = programs.set_replay(await this.run_from(null));
            await this.send_lines(run, 0, index);
        }
        return this.watch_line(run, index);
    }

    // The steps of the line during which the session's program ran out of
    // memory. Where it ran out depends on all the lines before, so a replay
    // from the first line runs out there too (unless ran, the steps of a run
    // that did, are given), and its record tells which of the line's
    // commands ran; but a program that ends frees its tree without a word,
    // so their last heights are not in it. A replay with memory to spare
    // gives those commands' steps whole.
    async out_of_memory_steps(index, ran = null) {
        if (ran === null) {
            const exact = await this.run_from(null);
            await this.send_lines(exact, 0, index);
            ran = await this.watch_line(exact, index, {keep: false});
            exact.program.release();
        }
        if (ran.commands === 0) {
            this.keep(ran);
            return ran;
        }
        const roomy = await this.run_from(this.checkpoints.before(index), {memory_limit: 2 ** 31}) ??
            await this.run_from(null, {memory_limit: 2 ** 31});
        await this.send_lines(roomy, roomy.at + 1, index);
        const whole = await this.watch_line(roomy, index, {keep: false});
        roomy.program.release();
        const last = whole.steps.filter((step) => step.kind === 'search')[ran.commands - 1].piece;
        const steps = whole.steps.filter((step) => step.piece <= last);
        steps.push(out_of_memory_step(steps[steps.length - 1].tree, {piece: last, reading_on: true}));
        const made = {...ran, steps, bytes: 0};
        made.bytes = bytes_held(made);
        this.keep(made);
        return made;
    }

    // A fresh run holding the tree after checkpoint (null: before the first
    // line), or null when restoring it ran out of memory.
    async run_from(checkpoint, options = {}) {
        const run = await this.programs.new_run(options);
        if (checkpoint === null)
            return run;
        const addresses = await watch.restore_tree(run.program, checkpoint.values, checkpoint.heights);
        if (addresses === null) {
            run.program.release();
            return null;
        }
        run.at = checkpoint.index;
        run.known = () => watch.tree_of_listing({...checkpoint, addresses});
        return run;
    }

    // Runs line index, the next for run, watched; returns its steps, and
    // keeps them unless told not to.
    async watch_line(run, index, {keep = true} = {}) {
        const program = run.program;
        const line = this.lines.line(index);
        const pieces = pieces_of(line, watch.longest_piece(program)).map((bytes) =>
            ({bytes, reading: watch.read_piece(program, bytes)}));
        const before = run.tree();
        watch.begin_step(program);
        const {output, ended} = await program.send(line, {by_lines: true});
        const record = watch.end_step(program);
        let after = null;
        let events = [];
        if (ended === null && !record.complete) {
            after = watch.tree_of_listing(watch.list_tree(program));
        } else {
            ({events, after} = replay_record(before, record));
            // The program has freed its tree: the last event's is the last
            // known.
            if (ended !== null)
                after = null;
        }
        run.at = index;
        run.known = after;
        const last_known = after?.tree ?? events.at(-1)?.tree ?? before.tree;
        const steps = line_steps({before: before.tree, pieces, events, after: last_known,
            complete: record.complete, ended, commands: this.commands});
        // commands: how many of them changed the tree, for out_of_memory_steps.
        const commands = events.filter((event) => event.kind === 'linked' || event.kind === 'removing').length;
        const made = {index, steps, before: before.tree, after: after?.tree ?? null, output, run, commands, bytes: 0};
        made.bytes = bytes_held(made);
        if (keep)
            this.keep(made);
        if (after !== null && this.checkpoints.next_due(index) === index)
            this.add_checkpoint(index, in_order_nodes(after.tree));
        return made;
    }

    // Sends the lines [first, end) to run in slices, unwatched, taking
    // checkpoints as they fall due; resolves to {output, ended_in}, ended_in
    // being [first, end) of the slice in which the program ended, or null.
    async send_lines(run, first, end, progress = () => {}) {
        const output = [];
        for (let start = first; start < end;) {
            const due = this.checkpoints.next_due(start);
            const stop = Math.min(this.lines.run_end(start, end, slice_bytes), due + 1);
            const sent = await run.program.send(this.lines.bytes(start, stop));
            output.push(...sent.output);
            if (run !== this.programs.live)
                this.replayed += stop - start;
            run.known = null;
            progress(stop);
            if (sent.ended !== null)
                return {output, ended_in: [start, stop]};
            run.at = stop - 1;
            if (run.at === due) {
                const listing = watch.list_tree(run.program);
                run.known = () => watch.tree_of_listing(listing);
                this.add_checkpoint(run.at, listing);
            }
            start = stop;
        }
        return {output, ended_in: null};
    }

    // Finds, by running the lines again from the first, one at a time from
    // first, the line during which the program ended, or as it went to read
    // the line after: {at, between}, as this.ended has them.
    async find_end(first, end) {
        const run = await this.programs.new_run();
        try {
            await this.send_lines(run, 0, first);
            for (let index = first; index < end; index++) {
                const {ended} = await run.program.send(this.lines.line(index), {by_lines: true});
                if (ended !== null)
                    return {at: index, between: run.program.ran_lines_taken()};
            }
            // The program ended otherwise than by running out of memory.
            return {at: end - 1, between: false};
        } finally {
            run.program.release();
        }
    }

    // Keeps the tree after line index, its nodes' values and heights in
    // in-order.
    add_checkpoint(index, nodes) {
        this.checkpoints.add(index, nodes);
        this.keep_within_budget();
    }

    keep(steps) {
        this.kept.keep(steps);
        this.keep_within_budget();
    }

    // The kept steps within their share of the budget (the last ones stay),
    // and the checkpoints thinned until the two are within the budget.
    keep_within_budget() {
        this.kept.trim_to(this.budget * kept_share);
        this.checkpoints.thin_to(this.budget - this.kept.bytes(), this.lines.length);
    }
}

// The values and heights of tree's nodes in in-order.
function in_order_nodes(tree) {
    const order = in_order(tree);
    const values = new Int32Array(order.length);
    const heights = new Int32Array(order.length);
    for (let rank = 0; rank < order.length; rank++) {
        values[rank] = tree.value[order[rank]];
        heights[rank] = tree.height[order[rank]];
    }
    return {values, heights};
}

// bytes, with a newline at its end.
function ended_line(bytes) {
    return bytes.length === 0 || bytes[bytes.length - 1] === 0x0a ? bytes : concat_bytes([bytes, Uint8Array.of(0x0a)]);
}

// The pieces the program reads line in, each without its newline: as many
// pieces of longest bytes as the line and its newline need, the last of them
// perhaps empty.
function pieces_of(line, longest) {
    const pieces = [];
    for (let start = 0; start < line.length; start += longest)
        pieces.push(line.subarray(start, Math.min(start + longest, line.length - 1)));
    return pieces;
}

// The bytes of the arrays a line's steps hold, each counted once.
function bytes_held({steps}) {
    const arrays = new Set();
    for (const {tree} of steps)
        for (const array of [tree.value, tree.height, tree.left, tree.right])
            arrays.add(array);
    let bytes = 0;
    for (const array of arrays)
        bytes += array.byteLength;
    return bytes;
}
