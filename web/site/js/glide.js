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
    if (from === null)
        return still(to);
    const slots = Math.max(to.tree.slots, from?.tree.slots ?? 0);
    const was = new Uint8Array(slots);
    const is = new Uint8Array(slots);
    if (from !== null)
        was.set(from.state);
    is.set(to.state);
    const ids = new Int32Array(slots);
    let count = 0;
    for (let id = 0; id < slots; id++)
        if (was[id] !== absent || is[id] !== absent)
            ids[count++] = id;
    // An edge both scenes have: its child in both trees, below one parent.
    const alike = (id) => was[id] === in_tree && is[id] === in_tree && from.parent[id] === to.parent[id];
    const steady = new Int32Array(to.order.length);
    const entering = new Int32Array(to.order.length);
    let steadies = 0;
    let enterings = 0;
    for (const id of to.order) {
        if (to.parent[id] < 0)
            continue;
        if (from === null || alike(id))
            steady[steadies++] = id;
        else
            entering[enterings++] = id;
    }
    const leaving = new Int32Array(from?.order.length ?? 0);
    let leavings = 0;
    if (from !== null)
        for (const id of from.order)
            if (from.parent[id] >= 0 && !alike(id))
                leaving[leavings++] = id;
    const glide = {from, to, slots, was, is, ids: ids.subarray(0, count), steady: steady.subarray(0, steadies),
        entering: entering.subarray(0, enterings), leaving: leaving.subarray(0, leavings)};
    glide.frame = (t) => frame_of(glide, t);
    return glide;
}

// No glide: every frame is the scene as it stands.
function still(to) {
    const order = to.order;
    const ghosts = Int32Array.from(to.ghosts.keys());
    const ids = new Int32Array(order.length + ghosts.length);
    ids.set(order);
    ids.set(ghosts, order.length);
    let count = 0;
    const steady = new Int32Array(order.length);
    for (const id of order)
        if (to.parent[id] >= 0)
            steady[count++] = id;
    const alpha = new Float32Array(to.tree.slots).fill(1);
    const glide = {from: null, to, slots: to.tree.slots, ids, steady: steady.subarray(0, count),
        entering: new Int32Array(0), leaving: new Int32Array(0)};
    const frame = {glide, t: 1, x: to.x, y: to.y, alpha};
    glide.frame = () => frame;
    return glide;
}

function frame_of(glide, t) {
    const {from, to, slots, ids, was, is} = glide;
    const e = ease(Math.min(1, Math.max(0, t)));
    const x = new Float64Array(slots);
    const y = new Float64Array(slots);
    const alpha = new Float32Array(slots);
    for (let k = 0; k < ids.length; k++) {
        const id = ids[k];
        if (was[id] !== absent && is[id] !== absent) {
            x[id] = from.x[id] + (to.x[id] - from.x[id]) * e;
            y[id] = from.y[id] + (to.y[id] - from.y[id]) * e;
            alpha[id] = 1;
        } else if (is[id] !== absent) {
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
