// Where the reader is in the session, a line and one of its steps, and
// playing through them: each move to a step hands the picture the glide from
// the step before (glide.js), when it starts and how long it takes, and
// while playing the next step comes once the glide has ended and the reader
// has had time to read the step. The frames themselves are a function of the
// step and a fraction alone, and the picture alone asks for them.
//
// Lines are numbered from 0; line -1 is the empty tree before the first.
// The steps of a line come from source.steps_of(line), which resolves to
// {steps, run} (see timeline.js; run is null where the steps are the page's
// own), one at a time: a move asked for while the steps of another line are
// on their way waits for them, and only the last move asked for is made.
// Ids agree between two lines' steps of one run, so the picture glides
// across lines too; between runs it simply shows the next step.
//
// A move forward, a step at a time, may first ask the reader a question
// about the step it goes to (practice mode: the ask hook, practice.js's
// questions): the picture then shows the question's own scene, and the step
// shows once the reader has answered (reveal).
import {make_glide} from './glide.js';
import {make_scene} from './scene.js';

/// How long a glide takes and how long a step stays while playing, in
/// milliseconds, by speed.
export const speeds = {
    slow: {glide: 1400, hold: 2200},
    normal: {glide: 700, hold: 1300},
    fast: {glide: 300, hold: 500},
    instant: {glide: 0, hold: 0},
};

// How long a line's steps may take to come before the reader is told.
const wait_ms = 150;

export class Player {
    /// source: {length (lines), steps_of(line)}; picture: a TreeView
    /// (picture.js); lay_out: tree_layout.js's; on_show(line, line_steps,
    /// step): told of every step shown; on_wait(line): told when a line's
    /// steps take a while; on_error(line, error): they could not be made;
    /// on_note(text): told what a move that went nowhere could not do;
    /// ask(line, line_steps, step): the question to ask before a move
    /// forward shows step, or null; on_ask(line, line_steps, step,
    /// question): told of each question asked.
    constructor({source, picture, lay_out, on_show = () => {}, on_wait = () => {}, on_error = () => {},
        on_note = () => {}, ask = () => null, on_ask = () => {}}) {
        this.source = source;
        this.picture = picture;
        this.lay_out = lay_out;
        this.on_show = on_show;
        this.on_wait = on_wait;
        this.on_error = on_error;
        this.on_note = on_note;
        this.ask = ask;
        this.on_ask = on_ask;
        this.generation = 0;  // of the source: a reset makes a new one
        this.speed = 'normal';
        this.reduced_motion = typeof matchMedia === 'function' && matchMedia('(prefers-reduced-motion: reduce)').matches;
        this.heights = false;
        this.shown = null;  // {line, steps, step}
        // {question}, while the step shown waits for the answer to question:
        // the picture shows the question's scene instead.
        this.asking = null;
        this.target = null;  // {line, step, glide, forward}: the last move asked for; step may be 'last'
        this.loading = null;
        this.playing = false;
        this.timer = 0;
        this.scenes = new WeakMap();  // line steps to their scenes, by step
    }

    /// Forgets what is shown, for a new session.
    reset() {
        this.shown = null;
        this.asking = null;
        this.target = null;
        this.pause();
        this.generation++;
        this.scenes = new WeakMap();
    }

    /// The glide's length now, in milliseconds: none with reduced motion.
    glide_ms() {
        return this.reduced_motion ? 0 : speeds[this.speed].glide;
    }

    set_speed(speed) {
        this.speed = speed;
    }

    /// Shows heights and balances, or not, in every picture from now on.
    set_heights(on) {
        this.heights = on;
        if (this.shown !== null)
            this.show(this.shown.line, this.shown.steps, this.shown.step, {glide: false});
    }

    /// Goes to step (a number, or 'last') of line, gliding there unless told
    /// not to; a move forward asks its question first. Resolves once that
    /// step, or its question, or a later move's, is shown.
    go_to(line, step = 0, {glide = true, forward = false} = {}) {
        line = Math.max(-1, Math.min(this.source.length - 1, line));
        this.target = {line, step, glide, forward};
        this.loading ??= this.load().finally(() => {
            this.loading = null;
        });
        return this.loading;
    }

    async load() {
        const generation = this.generation;
        for (;;) {
            const {line, glide} = this.target;
            let steps = this.shown?.line === line ? this.shown.steps : null;
            if (steps === null) {
                const waiting = setTimeout(() => this.on_wait(line), wait_ms);
                try {
                    steps = await this.source.steps_of(line);
                } catch (error) {
                    if (generation === this.generation && this.target?.line === line) {
                        this.target = null;
                        this.on_error(line, error);
                    }
                } finally {
                    clearTimeout(waiting);
                }
            }
            if (generation !== this.generation || this.target === null)
                return;
            if (this.target.line !== line)
                continue;
            const at = this.target.step === 'last' ? steps.steps.length - 1 :
                Math.max(0, Math.min(steps.steps.length - 1, this.target.step));
            const question = this.target.forward && steps.run !== null ? this.ask(line, steps, at) : null;
            if (question !== null)
                this.pose(line, steps, at, question);
            else
                this.show(line, steps, at, {glide: glide && this.target.glide});
            return;
        }
    }

    /// The step after the one shown, or before it (by: +1 or -1), across
    /// lines; pauses playing. Forward from a question, the step it asks
    /// about, unanswered.
    step(by) {
        this.pause();
        return this.move(by);
    }

    move(by) {
        if (by > 0 && this.asking !== null && this.target === null) {
            this.reveal();
            return Promise.resolve();
        }
        const at = this.target ?? this.shown;
        if (at === null)
            return Promise.resolve();
        const steps = this.shown?.line === at.line ? this.shown.steps.steps.length : null;
        const index = at.step === 'last' ? (steps ?? 1) - 1 : at.step;
        if (by > 0 && steps !== null && index + 1 >= steps)
            return at.line + 1 < this.source.length ? this.go_to(at.line + 1, 0, {forward: true}) : Promise.resolve();
        if (by < 0 && index === 0)
            return at.line >= 0 ? this.go_to(at.line - 1, 'last') : Promise.resolve();
        return this.go_to(at.line, index + by, {forward: by > 0});
    }

    /// Shows the step the question shown asks about, gliding there; while
    /// playing, the steps go on from it.
    reveal() {
        if (this.asking === null)
            return;
        const {line, steps, step} = this.shown;
        this.show(line, steps, step, {glide: true});
    }

    /// Whether the step shown is the last of the session (and shows).
    at_end() {
        const shown = this.shown;
        return shown === null || this.asking === null && shown.line === this.source.length - 1 &&
            shown.step === shown.steps.steps.length - 1;
    }

    /// Plays from the step shown. At the speed instant, shows at once the
    /// last step of the line shown, or once that is shown, of the next line.
    play() {
        if (this.speed === 'instant') {
            this.pause();
            const shown = this.shown;
            if (shown === null || shown.step < shown.steps.steps.length - 1)
                return this.go_to(shown?.line ?? this.source.length - 1, 'last');
            if (shown.line + 1 < this.source.length)
                return this.go_to(shown.line + 1, 'last');
            this.on_note('This is the last step of the last line. At the speed instant, Play shows each line\'s ' +
                'last step at once; choose a slower speed to watch the steps.');
            return Promise.resolve();
        }
        this.playing = true;
        this.notify();
        if (this.at_end() && this.shown !== null)
            return this.go_to(this.shown.line, 0);
        if (!this.picture.gliding)
            this.schedule_next();
        return Promise.resolve();
    }

    pause() {
        this.playing = false;
        clearTimeout(this.timer);
        this.timer = 0;
        this.notify();
    }

    toggle() {
        return this.playing ? this.pause() : this.play();
    }

    // Once the reader has had the step shown for a while, the next one.
    schedule_next() {
        clearTimeout(this.timer);
        if (!this.playing)
            return;
        if (this.at_end()) {
            this.pause();
            return;
        }
        this.timer = setTimeout(() => {
            this.timer = 0;
            if (this.playing)
                this.move(1);
        }, speeds[this.speed].hold);
    }

    notify() {
        if (this.shown === null)
            return;
        const {line, steps, step} = this.shown;
        if (this.asking !== null)
            this.on_ask(line, steps, step, this.asking.question);
        else
            this.on_show(line, steps, step);
    }

    /// The scene of step index of line_steps, made once; or with question,
    /// the scene of the step the question shows. A line of which some step
    /// shows heights, or a subtrees note, has room for them in all its
    /// scenes, so that its nodes keep their size and place from step to
    /// step.
    scene_of(line_steps, index, question = null) {
        let made = this.scenes.get(line_steps);
        if (made === undefined || made.heights !== this.heights) {
            const {steps} = line_steps;
            made = {heights: this.heights, room: this.heights || steps.some((step) => step.heights_on !== undefined),
                note_room: steps.some((step) => step.subtrees !== undefined), scenes: [], questions: new Map()};
            this.scenes.set(line_steps, made);
        }
        if (question !== null) {
            if (question.shows === line_steps.steps[index - 1])
                return this.scene_of(line_steps, index - 1);
            if (!made.questions.has(question))
                made.questions.set(question, make_scene(question.shows, this.lay_out(question.shows.tree),
                    {heights: this.heights, room: made.room, note_room: made.note_room}));
            return made.questions.get(question);
        }
        if (made.scenes[index] === undefined) {
            const step = line_steps.steps[index];
            const unlinks = [...step.marks.values()].some((names) => names.includes('unlinked'));
            const before = unlinks && index > 0 ? this.scene_of(line_steps, index - 1) : null;
            made.scenes[index] = make_scene(step, this.lay_out(step.tree), {heights: this.heights, room: made.room,
                note_room: made.note_room, before});
        }
        return made.scenes[index];
    }

    // Shows step index of line_steps, the line's, gliding from the step
    // shown when the two are of one run.
    show(line, line_steps, index, {glide}) {
        const to = this.scene_of(line_steps, index);
        const from = this.glide_from(line_steps, glide);
        this.shown = {line, steps: line_steps, step: index};
        this.asking = null;
        this.target = null;
        // A new leaf, wherever it is, is seen.
        this.picture.bring_into_view(to, [...to.marks].filter(([, names]) => names.includes('new')).map(([id]) => id));
        this.picture.play(make_glide(from, to), {duration: from === null ? 0 : this.glide_ms(),
            on_end: () => this.schedule_next()});
        this.notify();
    }

    // Shows question, asked before step index of line_steps: the step it
    // asks about is the one shown, but its picture is the question's, and
    // the steps wait for the answer.
    pose(line, line_steps, index, question) {
        const to = this.scene_of(line_steps, index, question);
        const from = this.glide_from(line_steps, true);
        clearTimeout(this.timer);
        this.shown = {line, steps: line_steps, step: index};
        this.asking = {question};
        this.target = null;
        this.picture.play(make_glide(from, to), {duration: from === null ? 0 : this.glide_ms()});
        this.notify();
    }

    // The scene shown, to glide from into a scene of line_steps, or null
    // where there is to be no glide.
    glide_from(line_steps, glide) {
        const last = this.shown;
        const same_run = last !== null && line_steps.run !== null && last.steps.run === line_steps.run;
        if (!glide || !same_run || this.glide_ms() === 0)
            return null;
        return this.scene_of(last.steps, last.step, this.asking?.question ?? null);
    }

    /// Stops the clock and shows the glide into the step shown at fraction
    /// t, drawn at once: for a test, which reads the picture then.
    hold_at(t) {
        this.pause();
        this.picture.hold(t);
    }
}
