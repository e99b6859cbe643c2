// The history of a session: every line sent to the program, and the tree
// after each, to step back and forward through.
//
// After a line the page asks the program itself for the tree: it sends a
// "list" of its own, whose output is the tree's listing and never goes into
// the session's transcript, and asks the watcher what the line changed (see
// step_watch.cpp). A script's lines run in one go, so the trees after all
// but its last are not asked for then; nor are trees kept beyond a memory
// budget. Such a tree is made again when it is wanted: a fresh program runs
// the lines before it, then the line itself with the watcher on, and lists
// the tree. The program is deterministic, so it is the same tree.
//
// Lines are kept as they were sent, in blocks of bytes (a script's file is
// one block), so a script of a million lines costs its bytes and an offset
// a line. Once the program has ended, the lines it did not run stay, so that
// a session started again from them runs them all.
//
// The history owns the programs it starts, and releases each once its run is
// done, or when it is released itself.
import {largest_memory_limit, start_program} from './run.js';

const list_command = new TextEncoder().encode('list\n');
const empty_listing = new TextEncoder().encode('$\n');
// How much input a script's run sends at once: small enough to find the
// line at which the program ended, should it end, in little time.
const slice_bytes = 64 * 1024;

/// Standard output's bytes in output, [{fd, bytes}...].
export function stdout_of(output) {
    const parts = output.filter((o) => o.fd === 1).map((o) => o.bytes);
    const bytes = new Uint8Array(parts.reduce((n, part) => n + part.length, 0));
    let at = 0;
    for (const part of parts) {
        bytes.set(part, at);
        at += part.length;
    }
    return bytes;
}

/// What the tree is after the step program has just run: {listing,
/// described}, from the program's own listing. Its output is not the step's.
/// Null when the program has ended (its tree is gone); {listing: null,
/// described, ended_by_listing} when it ends while it lists, with that
/// output.
export async function ask_for_tree(program) {
    const described = program.describe_step();
    if (described === null)
        return null;
    const {output, ended} = await program.send(list_command, {by_lines: true});
    if (ended !== null)
        return {listing: null, described, ended_by_listing: output};
    return {listing: stdout_of(output), described};
}

/// A session's steps. Step k holds its line, the output it wrote
/// ([{fd, bytes}...], or null when not known), and the tree after it (see
/// ask_for_tree; null when not kept, or gone). Each line ran, or the program
/// ended during it, or it was not run (see line_state).
export class History {
    constructor(code, memory_limit, {budget = 64 << 20} = {}) {
        this.code = code;
        this.memory_limit = memory_limit;
        this.budget = budget;
        // Each block: bytes, lines each ended by a newline; starts[i], where
        // its line i starts (and starts[count] = the length); first, its
        // first step.
        this.blocks = [];
        this.length = 0;
        this.outputs = new Map();
        this.trees = new Map();
        this.kept_bytes = 0;  // of the listings kept
        // Set once the program has ended: how many lines, from the first,
        // ran whole; whether it ended during the next one, having read some
        // of it, rather than before it; and how it ended.
        this.lines_run = null;
        this.ended_in_line = false;
        this.ended = null;
        // The runs under way in programs of the history's own: {kind:
        // 'replay' | 'search', program (null while it starts), released}.
        this.runs = new Set();
        this.released = false;
    }

    /// Adds a step for each line of bytes, lines each ended by a newline;
    /// returns the first new step.
    add_lines(bytes) {
        const starts = [0];
        for (let i = 0; i < bytes.length; i++)
            if (bytes[i] === 0x0a)
                starts.push(i + 1);
        const first = this.length;
        this.blocks.push({bytes, starts: Int32Array.from(starts), first});
        this.length += starts.length - 1;
        return first;
    }

    block_of(index) {
        let lo = 0;
        let hi = this.blocks.length - 1;
        while (lo < hi) {
            const mid = (lo + hi + 1) >> 1;
            if (this.blocks[mid].first <= index)
                lo = mid;
            else
                hi = mid - 1;
        }
        return this.blocks[lo];
    }

    /// The line of step index, without its newline.
    line(index) {
        const block = this.block_of(index);
        const i = index - block.first;
        return block.bytes.subarray(block.starts[i], block.starts[i + 1] - 1);
    }

    /// The lines of steps [first, end), each with its newline.
    bytes(first, end) {
        const parts = [];
        let length = 0;
        for (let index = first; index < end;) {
            const block = this.block_of(index);
            const stop = Math.min(end, block.first + block.starts.length - 1);
            const part = block.bytes.subarray(block.starts[index - block.first], block.starts[stop - block.first]);
            parts.push(part);
            length += part.length;
            index = stop;
        }
        if (parts.length === 1)
            return parts[0];
        const joined = new Uint8Array(length);
        let at = 0;
        for (const part of parts) {
            joined.set(part, at);
            at += part.length;
        }
        return joined;
    }

    /// The bytes of every line so far.
    total_bytes() {
        return this.blocks.reduce((n, block) => n + block.bytes.length, 0);
    }

    output_of_step(index) {
        return this.outputs.get(index) ?? null;
    }

    set_output(index, output) {
        this.outputs.set(index, output);
    }

    /// Keeps tree as the one after step index.
    set_tree(index, tree) {
        this.kept_bytes += (tree?.listing?.length ?? 0) - (this.trees.get(index)?.listing?.length ?? 0);
        if (tree === null)
            this.trees.delete(index);
        else
            this.trees.set(index, tree);
        this.keep_within_budget(index);
    }

    /// The program ended after lines_run lines ran whole, during the next
    /// one when in_line, else before it (or at the end of the input).
    mark_ended(lines_run, ended, in_line) {
        this.lines_run = lines_run;
        this.ended_in_line = in_line;
        this.ended = ended;
    }

    /// 'ran', 'ended' (the program ended during it) or 'not run' (the
    /// program had ended before it).
    line_state(index) {
        if (this.lines_run === null || index < this.lines_run)
            return 'ran';
        return index === this.lines_run && this.ended_in_line ? 'ended' : 'not run';
    }

    /// The tree after step index (-1: before the first), made again when it
    /// was not kept. Null when there is none (the line did not run whole), or
    /// when the run that made it again was abandoned.
    async tree_after(index) {
        if (index < 0)
            return {listing: empty_listing, described: {changes: 0, last: null}};
        if (!this.trees.has(index) && this.line_state(index) === 'ran') {
            const again = await this.run_again(index);
            if (again === null)
                return null;
            if (!this.outputs.has(index))
                this.outputs.set(index, again.output);
            this.set_tree(index, again.tree);
        }
        return this.trees.get(index) ?? null;
    }

    // Runs the lines up to index again and asks for the tree, or null when
    // abandoned. The lines before the end ran at the session's limit; the
    // largest limit runs them alike, and lets the tree after the last of
    // them be listed, which may take memory the program did not have.
    run_again(index) {
        return this.run_in_new_program('replay', largest_memory_limit, async (program) => {
            await this.send(program, 0, index);
            program.begin_step();
            const {output} = await program.send(this.bytes(index, index + 1), {by_lines: true});
            const tree = await ask_for_tree(program);
            return program.released ? null : {output, tree};
        });
    }

    // Resolves to what run(program) resolves to, program being a new
    // program of the history's own, released once run is done.
    async run_in_new_program(kind, memory_limit, run) {
        const entry = {kind, program: null, released: this.released};
        this.runs.add(entry);
        try {
            entry.program = await start_program(this.code, {memory_limit});
            if (entry.released)
                entry.program.release();
            return await run(entry.program);
        } finally {
            this.runs.delete(entry);
            entry.program?.release();
        }
    }

    // Releases the programs of the runs under way of kind, or of all.
    release_runs(kind = null) {
        for (const entry of this.runs) {
            if (kind !== null && entry.kind !== kind)
                continue;
            entry.released = true;
            entry.program?.release();
        }
    }

    /// Releases the programs making trees again for tree_after calls under
    /// way, whose calls resolve to null: for a page that no longer shows
    /// those steps.
    abandon_replays() {
        this.release_runs('replay');
    }

    /// Releases every program of the history's own, now and from now on.
    release() {
        this.released = true;
        this.release_runs();
    }

    /// Sends the lines of steps [first, end) to program in slices, calling
    /// progress(steps sent so far) after each; resolves to {output,
    /// ended_in}, ended_in being [first, end) of the slice in which the
    /// program ended, or null.
    async send(program, first, end, progress = () => {}) {
        const output = [];
        for (let start = first; start < end;) {
            const stop = this.slice_end(start, end);
            const sent = await program.send(this.bytes(start, stop));
            output.push(...sent.output);
            progress(stop);
            if (sent.ended !== null)
                return {output, ended_in: [start, stop]};
            start = stop;
        }
        return {output, ended_in: null};
    }

    // The end of a slice from start: a line at least, slice_bytes at most
    // unless one line is longer, and within one block.
    slice_end(start, end) {
        const block = this.block_of(start);
        const limit = Math.min(end, block.first + block.starts.length - 1) - block.first;
        const from = block.starts[start - block.first];
        let lo = start - block.first + 1;
        let hi = limit;
        while (lo < hi) {
            const mid = (lo + hi + 1) >> 1;
            if (block.starts[mid] - from <= slice_bytes)
                lo = mid;
            else
                hi = mid - 1;
        }
        return block.first + lo;
    }

    /// Finds where a program at the session's limit ended, which it did
    /// in the lines of steps [first, end): runs them again, one at a time,
    /// in a new program. Resolves to {lines_run, in_line}, as mark_ended
    /// takes them.
    find_end(first, end) {
        return this.run_in_new_program('search', this.memory_limit, async (program) => {
            await this.send(program, 0, first);
            for (let index = first; index < end; index++) {
                const {ended} = await program.send(this.bytes(index, index + 1), {by_lines: true});
                if (ended !== null) {
                    const between = program.ran_lines_taken();
                    return {lines_run: between ? index + 1 : index, in_line: !between};
                }
            }
            return {lines_run: end - 1, in_line: true};
        });
    }

    // Forgets the oldest trees while the listings kept are over budget,
    // never keep's.
    keep_within_budget(keep) {
        if (this.kept_bytes <= this.budget)
            return;
        for (const [index, tree] of [...this.trees].sort((a, b) => a[0] - b[0])) {
            if (this.kept_bytes <= this.budget)
                break;
            if (index === keep || tree.listing === null)
                continue;
            this.kept_bytes -= tree.listing.length;
            this.trees.delete(index);
        }
    }
}
