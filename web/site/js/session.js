// The session's life: the program loaded, each session's timeline
// (timeline.js) from its start to its release, the lines run, typed or from
// a script, the scripts that wait meanwhile, and each line's steps, the page's
// own where the program ran nothing (steps.js). Knows nothing of the DOM:
// what happens is told to the page through its hooks.
//
// A new session releases the last one's timeline, and with it every program
// it started, before it starts its own. Only one run of lines, or one start,
// is under way at a time; scripts that come meanwhile wait for it, in the
// order they came, and one that finds the program ended is not run.
import {read_lesson} from './lessons.js';
import {outside} from './outside_text.js';
import {not_run_step, start_step, stopped_step} from './steps.js';
import {describe_end} from './status.js';
import {Timeline} from './timeline.js';
import {empty_tree} from './tree.js';

const mebibyte = 1 << 20;

// The page's hooks, all optional:
//   reset()                   a new session is starting: nothing of the last
//                             one is to be shown
//   busy_changed()            a run or a start began or ended
//   status(text, kind)        the status line's sentence, '' for none
//   script_note(sentence)     which scripts wait and which were not run, their
//                             names isolated (outside_text.js)
//   wrote(output)             the program wrote output ([{fd, bytes}...])
//   lines_changed()           the session's lines changed
//   steps_made(line, steps)   a line's steps were made
//   notes_read(first, notes)  a lesson file's notes ([index, text]), its
//                             lines to be run from line first on
//   ran({first, typed})       a run ended, first being its first line;
//                             awaited before the session is idle again
//   started()                 a session started; awaited likewise
const no_hooks = {reset() {}, busy_changed() {}, status() {}, script_note() {}, wrote() {}, lines_changed() {},
    steps_made() {}, notes_read() {}, async ran() {}, async started() {}};

export class Session {
    /// memory_mib: the memory limit, in MiB; hooks: as above.
    constructor(memory_mib, hooks) {
        this.memory_mib = memory_mib;
        this.hooks = {...no_hooks, ...hooks};
        this.code = null;
        this.timeline = null;
        this.busy = 0;  // runs and starts under way
        this.idlers = [];  // resolved once the session is idle
        this.waiting = [];  // {name, bytes} or {name, error}: scripts that wait for the session to be idle
        this.files_read = Promise.resolve();
    }

    /// The number of lines.
    get length() {
        return this.timeline?.length ?? 0;
    }

    /// Whether the program takes input.
    get open() {
        return this.timeline !== null && this.timeline.ended === null;
    }

    /// Line index's bytes, without its newline.
    line_bytes(index) {
        const line = this.timeline.line(index);
        return line.subarray(0, line.length - 1);
    }

    /// The lines [first, end), each with its newline.
    bytes(first = 0, end = this.length) {
        return this.timeline?.bytes(first, end) ?? new Uint8Array(0);
    }

    /// Resolves once no run or start is under way and no script waits.
    idle() {
        if (this.busy === 0 && this.waiting.length === 0)
            return Promise.resolve();
        return new Promise((resolve) => this.idlers.push(resolve));
    }

    /// Loads the program, code resolving to it; whether it loaded.
    async load(code) {
        this.set_busy(1);
        this.hooks.status('Loading the program…');
        try {
            this.code = await code;
            return true;
        } catch (error) {
            this.hooks.status(`The program could not be loaded: ${error.message}`, 'failure');
            return false;
        } finally {
            this.set_busy(-1);
        }
    }

    /// A new session: a new program, and script's lines (bytes), if any, run
    /// as a script.
    async start(script = new Uint8Array(0)) {
        this.set_busy(1);
        try {
            this.hooks.status('Starting the program…');
            this.timeline?.release();
            this.timeline = null;
            this.hooks.reset();
            this.timeline = await Timeline.start(this.code, {memory_limit: this.memory_mib * mebibyte});
            this.lines_changed();
            await this.hooks.started();
        } catch (error) {
            this.hooks.status(`The program could not be started: ${error.message}`, 'failure');
            return;
        } finally {
            this.set_busy(-1);
        }
        if (script.length > 0)
            await this.run_lines(script);
    }

    /// Runs bytes, lines each ended by a newline (a last line without one
    /// gets one), as a script: all but the last in one go, the last watched.
    /// typed: the reader typed it.
    async run_lines(bytes, {typed = false} = {}) {
        const timeline = this.timeline;
        if (this.busy > 0 || !this.open || bytes.length === 0)
            return;
        this.set_busy(1);
        try {
            const count = count_lines(bytes);
            const first = timeline.length;
            const total = count.toLocaleString('en');
            if (count > 1)
                this.hooks.status(`Running ${total} lines…`);
            const result = await timeline.run(bytes, {progress: (done) => {
                if (count > 1)
                    this.hooks.status(`Running ${total} lines: ${(done - first).toLocaleString('en')} done…`);
            }});
            if (timeline !== this.timeline)
                return;
            this.hooks.wrote(result.output);
            if (result.steps !== null)
                this.hooks.steps_made(result.steps.index, result.steps);
            this.lines_changed();
            await this.hooks.ran({first, typed});
        } catch (error) {
            this.hooks.status(`The lines could not be run: ${error.message}`, 'failure');
        } finally {
            this.set_busy(-1);
        }
    }

    /// Ends the program's input.
    async end_input() {
        if (this.busy > 0 || !this.open)
            return;
        this.set_busy(1);
        try {
            this.hooks.wrote(await this.timeline.end_input());
            this.lines_changed();
        } finally {
            this.set_busy(-1);
        }
    }

    /// Runs files (scripts from the file picker, or dropped on the page, or
    /// lesson files: see lessons.js), each as it comes, once the session is
    /// idle.
    run_files(files) {
        files = [...files];
        // Read one after another, so that they wait in the order they came.
        this.files_read = this.files_read.then(async () => {
            for (const file of files) {
                try {
                    this.waiting.push({name: file.name, bytes: new Uint8Array(await file.arrayBuffer())});
                } catch (error) {
                    this.waiting.push({name: file.name, error});
                }
            }
            this.run_waiting_scripts();
        });
    }

    /// The steps of line (-1: before the first), or the page's own single
    /// step where the program did not run it: {steps, run, ...} as the
    /// timeline's, run being null for the page's own.
    async steps_of(line) {
        const timeline = this.timeline;
        const own = (step) => ({index: line, run: null, steps: [step]});
        if (line < 0)
            return own(start_step(timeline?.length ?? 0));
        const ended = timeline.ended;
        const stopped = ended?.how.failure !== undefined;
        if (ended !== null && line === ended.at && stopped)
            return own(stopped_step(await last_tree(timeline, line - 1)));
        if (ended !== null && line > ended.at) {
            const last_run = ended.between ? ended.at : ended.at - 1;
            const tree = ended.between && !stopped ? (await timeline.steps_of(ended.at)).steps.at(-1).tree :
                await last_tree(timeline, last_run);
            return own(not_run_step(tree, ended, stopped, last_run));
        }
        const steps = await timeline.steps_of(line);
        if (timeline === this.timeline)
            this.hooks.steps_made(line, steps);
        return steps;
    }

    /// Every line's steps, [{line, steps}] in order, as steps_of gives
    /// them, telling progress(lines done) as it goes; null once their trees
    /// hold more than most nodes in all, which would be too many to draw.
    async every_line_steps(most, progress = () => {}) {
        const made = [];
        let nodes = 0;
        for (let line = 0; line < this.length; line++) {
            const steps = await this.steps_of(line);
            for (const step of steps.steps)
                nodes += step.tree.size;
            if (nodes > most)
                return null;
            made.push({line, steps});
            progress(line + 1);
        }
        return made;
    }

    /// The program of the session's own run, or null.
    program() {
        return this.timeline?.live.program ?? null;
    }

    /// How many programs the session holds.
    programs_held() {
        return this.timeline?.programs_held() ?? 0;
    }

    // Runs bytes, a script or a lesson file, whose notes the page is told
    // of; busy at once, until it is done.
    run_lesson(bytes) {
        const lesson = read_lesson(bytes);
        if (lesson !== null)
            this.hooks.notes_read(this.length, lesson.notes);
        this.run_lines(lesson?.commands ?? bytes);
    }

    set_busy(delta) {
        this.busy += delta;
        this.hooks.busy_changed();
        if (this.busy === 0 && this.waiting.length > 0)
            queueMicrotask(() => this.run_waiting_scripts());
        else
            this.settle();
    }

    // Resolves the idlers, once no run or start is under way and no script
    // waits.
    settle() {
        if (this.busy > 0 || this.waiting.length > 0)
            return;
        const idlers = this.idlers;
        this.idlers = [];
        idlers.forEach((resolve) => resolve());
    }

    lines_changed() {
        const timeline = this.timeline;
        this.hooks.lines_changed();
        if (timeline?.ended)
            this.hooks.status(...describe_end(timeline.ended, timeline.length, this.memory_mib));
        else
            this.hooks.status('');
    }

    run_waiting_scripts() {
        const refused = [];
        while (this.busy === 0 && this.waiting.length > 0) {
            const {name, bytes, error} = this.waiting.shift();
            if (error)
                refused.push(`${outside(name)} (it could not be read: ${error.message})`);
            else if (!this.open)
                refused.push(`${outside(name)} (the program has ended; start a new session to run it)`);
            else
                this.run_lesson(bytes);
        }
        const parts = [];
        if (this.waiting.length > 0)
            parts.push('Waiting to run once the lines running now are done: ' +
                `${this.waiting.map(({name}) => outside(name)).join(', ')}.`);
        if (refused.length > 0)
            parts.push(`Not run: ${refused.join(', ')}.`);
        this.hooks.script_note(parts.join(' '));
        this.settle();
    }
}

async function last_tree(timeline, line) {
    return line < 0 ? empty_tree : await timeline.tree_after(line) ?? empty_tree;
}

function count_lines(bytes) {
    // An indexed loop: iterating the bytes themselves takes ten times as long.
    let count = 0;
    for (let i = 0; i < bytes.length; i++)
        count += bytes[i] === 0x0a ? 1 : 0;
    return count + (bytes.length > 0 && bytes[bytes.length - 1] !== 0x0a ? 1 : 0);
}
