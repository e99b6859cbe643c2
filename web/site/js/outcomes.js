// The outcomes in the session's list (session_list.js): each line's in a few
// words (steps.js's line_outcome), known once its steps are made, at once
// for a line typed; a script's lines are filled in while the page is idle, a
// few at a time, those in the list's view.
import {line_outcome} from './steps.js';

// How many lines' outcomes are asked for at a time, and how long after a
// script or a scroll the asking starts, in milliseconds.
const outcomes_at_once = 24;
export const fill_delay = 500;
export const scroll_delay = 100;

export class Outcomes {
    /// list: the SessionList; session: the Session (session.js); busy():
    /// whether the page is busy otherwise (steps loading, or playing).
    constructor(list, session, busy) {
        this.list = list;
        this.session = session;
        this.busy = busy;
        this.filling = false;
    }

    /// Line's outcome, from its steps.
    note(line, steps) {
        this.list.set_outcome(line, line_outcome(steps.steps));
    }

    /// Fills in the outcomes in view, after delay milliseconds.
    fill_later(delay) {
        setTimeout(() => this.fill(), delay);
    }

    async fill() {
        const session = this.session;
        const timeline = session.timeline;
        const idle = () => timeline === session.timeline && session.busy === 0 && !this.busy();
        if (this.filling || timeline === null || !idle())
            return;
        this.filling = true;
        try {
            for (const index of this.list.unknown_in_view().slice(0, outcomes_at_once)) {
                if (!idle())
                    break;
                await session.steps_of(index);
            }
        } catch {
            // A timeline released meanwhile: its outcomes are not wanted.
        } finally {
            this.filling = false;
        }
    }
}
