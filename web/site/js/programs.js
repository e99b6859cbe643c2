// The programs of a session's timeline (see timeline.js), each held in a
// Run: the session's own program (live), the one that makes an earlier
// line's steps again (the replay), and one started ahead for the next
// replay (the spare), so that going back waits for no start.
//
// The pool owns the programs it starts: it releases the replay once another
// replaces it, and every program, those still starting too, once it is
// released itself.
import {NodeIds} from './record.js';
import {start_program} from './run.js';
import {empty_tree} from './tree.js';
import * as watch from './watch.js';

/// A program and the line whose tree it holds (-1: none yet), and that tree
/// when it is known without listing it: {tree, ids} (ids: NodeIds), a
/// function that makes it, or null.
export class Run {
    constructor(program) {
        this.program = program;
        this.at = -1;
        this.known = () => ({tree: empty_tree, ids: new NodeIds(new Int32Array(0))});
    }

    /// The tree it holds, listed when it is not known.
    tree() {
        if (typeof this.known === 'function')
            this.known = this.known();
        return this.known ?? watch.tree_of_listing(watch.list_tree(this.program));
    }
}

export class Programs {
    /// code: the compiled program; options: run.js's, for every program.
    constructor(code, options) {
        this.code = code;
        this.options = options;
        this.live = null;
        this.replay = null;
        this.spare = null;  // a program starting or started, for the next replay
        this.released = false;
    }

    /// Starts the live run, and a spare.
    async start_live() {
        this.live = await this.new_run();
        this.spare = this.start();
    }

    /// A fresh run, its program watched for its tree. With options of its
    /// own (a memory limit), the program is started for it; otherwise it is
    /// the spare, and once there is a live run, another spare starts.
    async new_run(options = {}) {
        const own = options.memory_limit !== undefined;
        const started = !own && this.spare || this.start(options);
        if (!own)
            this.spare = null;
        const program = await started;
        watch.watch_for_tree(program);
        if (this.live !== null && !this.released)
            this.spare ??= this.start();
        return new Run(program);
    }

    /// Makes run the replay, releasing the one before; returns run.
    set_replay(run) {
        if (this.replay !== null && this.replay !== run)
            this.replay.program.release();
        this.replay = run;
        return run;
    }

    /// Releases every program, now and from now on: a call under way
    /// resolves as for a program that has ended.
    release() {
        this.released = true;
        for (const run of [this.live, this.replay])
            run?.program.release();
        this.spare?.then((program) => program.release(), () => {});
        this.spare = null;
    }

    /// How many programs the pool holds now, started or starting.
    held() {
        const runs = new Set([this.live, this.replay].filter((run) => run !== null && !run.program.released));
        return runs.size + (this.spare !== null ? 1 : 0);
    }

    // A program of the pool's own; released at once when the pool has been.
    start(options = {}) {
        const started = start_program(this.code, {...this.options, ...options}).then((program) => {
            if (this.released)
                program.release();
            return program;
        });
        started.catch(() => {});
        return started;
    }
}
