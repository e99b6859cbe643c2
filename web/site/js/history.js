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
import {join_lines} from './bytes.js';
import {start_program} from './run.js';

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
/// Null when the program has ended (its tree is gone), or ends while it
/// lists; then ended_by_listing holds that output.
export async function ask_for_tree(program) {
    const described = program.describe_step();
    if (described === null)
        return null;
    const {output, ended} = await program.send(list_command, {by_lines: true});
    if (ended !== null)
        return {listing: null, described, ended_by_listing: output};
    return {listing: stdout_of(output), described};
}

/// Sends lines to program in slices, calling progress(lines sent so far)
/// after each; resolves to {output, ended_in} where ended_in is [first,
/// end) of the slice in which the program ended, or null.
export async function send_lines(program, lines, progress = () => {}) {
    const output = [];
    for (let start = 0; start < lines.length;) {
        let end = start;
        let bytes = 0;
        while (end < lines.length && (end === start || bytes + lines[end].length < slice_bytes))
            bytes += lines[end++].length + 1;
        const sent = await program.send(join_lines(lines.slice(start, end)));
        output.push(...sent.output);
        progress(end);
        if (sent.ended !== null)
            return {output, ended_in: [start, end]};
        start = end;
    }
    return {output, ended_in: null};
}

/// A session's steps: step k holds the line (bytes, without its newline),
/// the output it wrote ([{fd, bytes}...], or null when not known), and the
/// tree after it (see ask_for_tree; null when not kept, or gone).
export class History {
    constructor(code, memory_limit, {budget = 64 << 20} = {}) {
        this.code = code;
        this.memory_limit = memory_limit;
        this.budget = budget;
        this.steps = [];
        this.kept_bytes = 0;  // of the listings kept
        // Set once the program has ended: the step at which it did, and how.
        this.ended_at = null;
        this.ended = null;
    }

    get length() {
        return this.steps.length;
    }

    lines() {
        return this.steps.map((step) => step.line);
    }

    add(line, output, tree) {
        this.steps.push({line, output, tree: null});
        this.set_tree(this.steps.length - 1, tree);
    }

    /// Keeps tree as the one after step index.
    set_tree(index, tree) {
        const step = this.steps[index];
        this.kept_bytes += (tree?.listing?.length ?? 0) - (step.tree?.listing?.length ?? 0);
        step.tree = tree;
        this.keep_within_budget(index);
    }

    mark_ended(index, ended) {
        this.ended_at = index;
        this.ended = ended;
    }

    /// The tree after step index (-1: before the first), made again when it
    /// was not kept. Null when there is none: the program had ended by then.
    async tree_after(index) {
        if (index < 0)
            return {listing: empty_listing, described: {changes: 0, last: null}};
        const step = this.steps[index];
        if (step.tree === null && (this.ended_at === null || index < this.ended_at)) {
            const again = await this.run_again(index);
            step.output ??= again.output;
            this.set_tree(index, again.tree);
        }
        return step.tree;
    }

    /// The output of step index, made again when not known.
    async output_of(index) {
        if (this.steps[index].output === null)
            await this.tree_after(index);
        return this.steps[index].output;
    }

    async run_again(index) {
        const program = await start_program(this.code, {memory_limit: this.memory_limit});
        await send_lines(program, this.lines().slice(0, index));
        program.begin_step();
        const {output} = await program.send(join_lines([this.steps[index].line]), {by_lines: true});
        return {output, tree: await ask_for_tree(program)};
    }

    /// Finds, by running the lines again one at a time from first, the line
    /// at which a program ended, and what that line wrote.
    async find_end(first, end) {
        const program = await start_program(this.code, {memory_limit: this.memory_limit});
        await send_lines(program, this.lines().slice(0, first));
        for (let index = first; index < end; index++) {
            const {output, ended} = await program.send(join_lines([this.steps[index].line]), {by_lines: true});
            if (ended !== null)
                return {index, output};
        }
        return {index: end - 1, output: []};
    }

    /// Forgets the steps after index.
    truncate(index) {
        for (const step of this.steps.slice(index + 1))
            this.kept_bytes -= step.tree?.listing?.length ?? 0;
        this.steps.length = index + 1;
    }

    // Forgets the oldest trees while the listings kept are over budget,
    // never keep's.
    keep_within_budget(keep) {
        for (let index = 0; this.kept_bytes > this.budget && index < this.steps.length; index++) {
            const tree = this.steps[index].tree;
            if (index === keep || tree === null || tree.listing === null)
                continue;
            this.kept_bytes -= tree.listing.length;
            this.steps[index].tree = null;
        }
    }
}
