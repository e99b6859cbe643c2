// The glide from one step's scene to the next's (scene.js): a pure function
// of a fraction t from 0 to 1, so that any frame can be made on its own,
// tested without a clock, or skipped. Knows nothing of the DOM.
//
// Object constancy: a node is its id in both scenes, whatever its value, so
// each node glides from its old place to its new one and equal values never
// swap. A node in one scene only fades: in where it arrives, out where it
// was. An edge is its child's link to its parent: one that both scenes have
// follows its two nodes; one that only the next has fades in, and one that
// only the last has fades out.
import {absent, in_tree} from './scene.js';

/// t eased in and out: slow to start and to stop.
export function ease(t) {
    return t < 0.5 ? 4 * t * t * t : 1 - (-2 * t + 2) ** 3 / 2;
}

/// The glide from scene from (null: none, the next scene simply shows) to
/// scene to. Its frame(t) gives {glide, t (eased), x, y, alpha}: by id, each
/// node's place in world units and its opacity, for the ids in glide.ids.
/// Edges, by their child's id: steady and entering (to's links), leaving
/// (from's).
export function make_glide(from, to) {
    const slots = Math.max(to.tree.slots, from?.tree.slots ?? 0);
    const state_in = (scene, id) => (scene !== null && id < scene.state.length ? scene.state[id] : absent);
    const ids = [];
    for (let id = 0; id < slots; id++)
        if (state_in(from, id) !== absent || state_in(to, id) !== absent)
            ids.push(id);
    const linked_alike = (id) => state_in(from, id) === in_tree && state_in(to, id) === in_tree &&
        from.parent[id] === to.parent[id];
    const steady = [];
    const entering = [];
    const leaving = [];
    for (const id of to.order)
        if (to.parent[id] >= 0)
            (from === null || linked_alike(id) ? steady : entering).push(id);
    if (from !== null)
        for (const id of from.order)
            if (from.parent[id] >= 0 && !linked_alike(id))
                leaving.push(id);
    const glide = {from, to, slots, ids: Int32Array.from(ids), steady: Int32Array.from(steady),
        entering: Int32Array.from(entering), leaving: Int32Array.from(leaving)};
    glide.frame = (t) => frame_of(glide, t, state_in);
    return glide;
}

function frame_of(glide, t, state_in) {
    const {from, to, slots, ids} = glide;
    const e = from === null ? 1 : ease(Math.min(1, Math.max(0, t)));
    const x = new Float64Array(slots);
    const y = new Float64Array(slots);
    const alpha = new Float32Array(slots);
    for (const id of ids) {
        const was = state_in(from, id) !== absent;
        const is = state_in(to, id) !== absent;
        if (was && is) {
            x[id] = from.x[id] + (to.x[id] - from.x[id]) * e;
            y[id] = from.y[id] + (to.y[id] - from.y[id]) * e;
            alpha[id] = 1;
        } else if (is) {
            x[id] = to.x[id];
            y[id] = to.y[id];
            alpha[id] = e;
        } else {
            x[id] = from.x[id];
            y[id] = from.y[id];
            alpha[id] = 1 - e;
        }
    }
    return {glide, t: e, x, y, alpha};
}
