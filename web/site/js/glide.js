// The glide from one step's scene to the next's (scene.js): a pure function
// of a fraction t from 0 to 1, so that any frame can be made on its own,
// tested without a clock, or skipped. Knows nothing of the DOM.
//
// Object constancy: a node is its id in both scenes, whatever its value, so
// each node glides from its old place to its new one and equal values never
// swap. An edge is its child's link to its parent. Each edge of the next
// scene whose two nodes both scenes have is drawn all the way, between its
// nodes where they are, hanging from the node it will hang from; the last
// scene's other links are not drawn.
//
// A glide keeps the tree readable: no node's box comes over another's. It
// goes in phases, each eased on its own, those with nothing to do left out:
// the nodes that leave fade out where they were; then the nodes both scenes
// have move; then the nodes that arrive fade in where they go. Nodes that
// keep their depth move across their level, in their order, which both
// scenes share, so they never meet. Where some node changes its depth, as in
// a rotation, the moves go in three stages: first across, to columns of
// their own for the stretch of the in-order that holds every node changing
// depth, the nodes beside that stretch making room for it; then up or down,
// each in its own column, where nothing else stands; then across again, to
// their places.
import {absent, in_tree} from './scene.js';

/// t eased in and out: slow to start and to stop.
export function ease(t) {
    return t < 0.5 ? 4 * t * t * t : 1 - (-2 * t + 2) ** 3 / 2;
}

// What each id is in a glide: no node of either scene, in both, leaving (in
// the last only), arriving (in the next only).
const none = 0;
const both = 1;
const leaving = 2;
const arriving = 3;

/// The glide from scene from (null: none, the next scene simply shows) to
/// scene to. frame(t) gives {glide, x, y, alpha, sized, arriving, leaving}:
/// by id, each node's place in world units and its opacity, for the ids in
/// glide.ids; the scene whose labels and sizes the nodes of both scenes take
/// (see scene_of); and the opacity of the edges arriving and of those
/// leaving.
/// extent(t) gives the world's box {left, top, right, bottom} to fit the
/// picture to then: the scenes' drawn boxes, and the stretch the nodes
/// changing depth spread over on the way.
/// Edges, by their child's id: steady and entering (to's links, entering
/// those with a node arriving), leaving (from's, with a node leaving).
export function make_glide(from, to) {
    if (from === null)
        return still(to);
    const slots = Math.max(to.tree.slots, from.tree.slots);
    const role = new Uint8Array(slots);
    const ids = new Int32Array(slots);
    let count = 0;
    for (let id = 0; id < slots; id++) {
        const was = id < from.state.length && from.state[id] !== absent;
        const is = id < to.state.length && to.state[id] !== absent;
        role[id] = was && is ? both : was ? leaving : is ? arriving : none;
        if (role[id] !== none)
            ids[count++] = id;
    }
    const steady = [];
    const entering = [];
    for (const id of to.order) {
        const up = to.parent[id];
        if (up >= 0)
            (role[id] === both && role[up] === both ? steady : entering).push(id);
    }
    const gone = [];
    for (const id of from.order) {
        const up = from.parent[id];
        if (up >= 0 && (role[id] === leaving || role[up] === leaving))
            gone.push(id);
    }
    const glide = {from, to, slots, role, ids: ids.subarray(0, count), steady: Int32Array.from(steady),
        entering: Int32Array.from(entering), leaving: Int32Array.from(gone)};
    const middle = columns_between(from, to, role);
    glide.phases = phases_of(glide, middle);
    glide.frame = (t) => frame_of(glide, middle, t);
    glide.extent = (t) => extent_of(glide, middle, t);
    return glide;
}

/// The scene whose labels and sizes id takes in frame: the last one's for a
/// node leaving, the next one's for a node arriving.
export function scene_of(frame, id) {
    const {from, to} = frame.glide;
    const is = id < to.state.length && to.state[id] !== absent;
    const was = from !== null && id < from.state.length && from.state[id] !== absent;
    return is && was ? frame.sized : is ? to : from;
}

/// What make(scene) gives, made once a scene: kept in made, a WeakMap.
export function once_a_scene(made, scene, make) {
    let thing = made.get(scene);
    if (thing === undefined) {
        thing = make(scene);
        made.set(scene, thing);
    }
    return thing;
}

// No glide: every frame is the scene as it stands; made once a scene.
const still_glides = new WeakMap();
const still = (to) => once_a_scene(still_glides, to, make_still);

function make_still(to) {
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
    const frame = {glide, x: to.x, y: to.y, alpha, sized: to, arriving: 1, leaving: 0};
    glide.frame = () => frame;
    glide.extent = () => to.drawn;
    return glide;
}

const depth_of = (scene, id) => Math.round((scene.y[id] - scene.top - scene.level / 2) / scene.level);

// Where the nodes of both scenes' trees stand across while they change
// depth: {x and placed (by id: whether x is given), drawn (the box that
// holds both scenes' drawings and the nodes on the way)}, or null
// when none changes depth. The nodes of the
// stretch of the in-order from the first that changes depth to the last
// each get a column of their own, in in-order, centred where the stretch
// stood as far as the nodes before it leave room; the nodes before it stay
// where they were, and those after it move right, as far as they must to
// leave a column's room on every level the stretch spans, in either scene
// or on the way between; the nodes changing depth stand on those levels
// alone.
function columns_between(from, to, role) {
    const order = [];
    for (const id of to.order)
        if (role[id] === both && from.state[id] === in_tree)
            order.push(id);
    let first = -1;
    let last = -1;
    order.forEach((id, rank) => {
        if (depth_of(from, id) !== depth_of(to, id)) {
            first = first < 0 ? rank : first;
            last = rank;
        }
    });
    if (first < 0)
        return null;
    const column = Math.max(from.column, to.column);
    let top = Infinity;
    let bottom = -Infinity;
    let left = Infinity;
    let right = -Infinity;
    for (let rank = first; rank <= last; rank++) {
        const id = order[rank];
        top = Math.min(top, depth_of(from, id), depth_of(to, id));
        bottom = Math.max(bottom, depth_of(from, id), depth_of(to, id));
        left = Math.min(left, from.x[id]);
        right = Math.max(right, from.x[id]);
    }
    // On each level of the stretch's, the nodes beside it: the rightmost
    // before it, the leftmost after it.
    let room = column / 2;
    const after_left = new Map();
    order.forEach((id, rank) => {
        const depth = depth_of(from, id);
        if (depth < top || depth > bottom || rank >= first && rank <= last)
            return;
        if (rank < first)
            room = Math.max(room, from.x[id] + column);
        else if (!after_left.has(depth))
            after_left.set(depth, from.x[id]);
    });
    const span = (last - first) * column;
    const start = Math.max(room, (left + right - span) / 2);
    let shift = 0;
    for (const x of after_left.values())
        shift = Math.max(shift, start + span + column - x);
    const x = new Float64Array(from.x.length);
    const placed = new Uint8Array(from.x.length);
    let width = 0;
    order.forEach((id, rank) => {
        x[id] = rank < first ? from.x[id] : rank <= last ? start + (rank - first) * column : from.x[id] + shift;
        placed[id] = 1;
        width = Math.max(width, x[id] + column / 2);
    });
    const drawn = {left: Math.min(from.drawn.left, to.drawn.left), top: Math.min(from.drawn.top, to.drawn.top),
        right: Math.max(width, from.drawn.right, to.drawn.right), bottom: Math.max(from.drawn.bottom, to.drawn.bottom)};
    return {x, placed, drawn};
}

// The glide's phases, in order, each {name, length, end} (fractions of the
// glide): 'out', the nodes leaving fade; 'move', or in stages 'across',
// 'down' and 'back'; 'in', the nodes arriving fade in. Those with nothing to
// do take no time.
function phases_of({from, to, role, ids}, middle) {
    const moved = {out: 0, move: 0, across: 0, down: 0, back: 0, in: 0};
    for (const id of ids) {
        if (role[id] === leaving)
            moved.out = 1;
        else if (role[id] === arriving)
            moved.in = 1;
        if (role[id] !== both)
            continue;
        const dy = Math.abs(to.y[id] - from.y[id]);
        moved.move = Math.max(moved.move, Math.abs(to.x[id] - from.x[id]), dy);
        if (middle?.placed[id]) {
            moved.across = Math.max(moved.across, Math.abs(middle.x[id] - from.x[id]));
            moved.down = Math.max(moved.down, dy);
            moved.back = Math.max(moved.back, Math.abs(to.x[id] - middle.x[id]));
        }
    }
    const names = ['out', ...(middle === null ? ['move'] : ['across', 'down', 'back']), 'in'];
    const weights = names.map((name) => (moved[name] > 0.5 ? 1 : 0));
    if (weights.every((weight) => weight === 0))
        weights[1] = 1;
    const total = weights.reduce((a, b) => a + b, 0);
    let end = 0;
    return names.map((name, at) => {
        end += weights[at] / total;
        return {name, length: weights[at] / total, end};
    });
}

// How far each phase has gone at t, eased, by name: 0 before it, 1 after.
function progress_at(phases, t) {
    t = Math.min(1, Math.max(0, t));
    const found = phases.findIndex((phase) => phase.length > 0 && t <= phase.end);
    const now = found < 0 ? phases.length : found;
    const done = {};
    phases.forEach((phase, at) => {
        if (phase.length === 0)
            done[phase.name] = phase.end <= t ? 1 : 0;
        else
            done[phase.name] = at < now ? 1 : at > now ? 0 : ease(1 - (phase.end - t) / phase.length);
    });
    return done;
}

function frame_of(glide, middle, t) {
    const {from, to, slots, ids, role, phases} = glide;
    const done = progress_at(phases, t);
    const x = new Float64Array(slots);
    const y = new Float64Array(slots);
    const alpha = new Float32Array(slots);
    const vertical = middle === null ? done.move : done.down;
    for (let k = 0; k < ids.length; k++) {
        const id = ids[k];
        if (role[id] === both) {
            if (middle?.placed[id]) {
                const mid = middle.x[id];
                x[id] = done.back > 0 ? mid + (to.x[id] - mid) * done.back :
                    from.x[id] + (mid - from.x[id]) * done.across;
            } else {
                x[id] = from.x[id] + (to.x[id] - from.x[id]) * vertical;
            }
            y[id] = from.y[id] + (to.y[id] - from.y[id]) * vertical;
            alpha[id] = 1;
        } else if (role[id] === arriving) {
            x[id] = to.x[id];
            y[id] = to.y[id];
            alpha[id] = done.in;
        } else {
            x[id] = from.x[id];
            y[id] = from.y[id];
            alpha[id] = 1 - done.out;
        }
    }
    // Until the moves begin, the nodes are the last scene's size; once they
    // end, the next one's; on the way, the smaller, so that no box grows
    // over another before there is room for it.
    const moves = middle === null ? [done.move] : [done.across, done.down, done.back];
    const sized = moves.every((e) => e === 0) ? from : moves.every((e) => e === 1) ? to :
        to.node_width > from.node_width || to.node_height > from.node_height ? from : to;
    return {glide, x, y, alpha, sized, arriving: done.in, leaving: 1 - done.out};
}

function extent_of({from, to, phases}, middle, t) {
    const done = progress_at(phases, t);
    const toward = (a, b, e) => ({left: a.left + (b.left - a.left) * e, top: a.top + (b.top - a.top) * e,
        right: a.right + (b.right - a.right) * e, bottom: a.bottom + (b.bottom - a.bottom) * e});
    if (middle === null)
        return toward(from.drawn, to.drawn, done.move);
    return done.back > 0 ? toward(middle.drawn, to.drawn, done.back) : toward(from.drawn, middle.drawn, done.across);
}
