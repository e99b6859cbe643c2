// The steps of the lines used last (see timeline.js), kept so that going
// back to one of them costs nothing: count of them at most, the one used
// last kept longest.

export class KeptSteps {
    constructor(count) {
        this.count = count;
        this.kept = new Map();  // line index to its steps, the one used last last
    }

    get size() {
        return this.kept.size;
    }

    has(index) {
        return this.kept.has(index);
    }

    /// Line index's steps, or undefined, without counting it as used.
    peek(index) {
        return this.kept.get(index);
    }

    /// Line index's steps, or undefined; they count as used now.
    take(index) {
        const steps = this.kept.get(index);
        if (steps !== undefined)
            this.keep(steps);
        return steps;
    }

    /// Keeps steps (a line's: {index, bytes, ...}), forgetting the one used
    /// longest ago when there are too many.
    keep(steps) {
        this.kept.delete(steps.index);
        this.kept.set(steps.index, steps);
        while (this.kept.size > this.count)
            this.kept.delete(this.kept.keys().next().value);
    }

    /// The bytes their trees hold.
    bytes() {
        let bytes = 0;
        for (const steps of this.kept.values())
            bytes += steps.bytes;
        return bytes;
    }

    /// Forgets the steps used longest ago while they hold more than budget
    /// bytes, keeping the last one whatever it holds.
    trim_to(budget) {
        while (this.bytes() > budget && this.kept.size > 1)
            this.kept.delete(this.kept.keys().next().value);
    }
}
