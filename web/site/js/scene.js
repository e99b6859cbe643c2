// A step's picture as geometry: where each node of its tree stands and how
// large its box is, in world units, from the tree's layout (tree_layout.js).
// Knows nothing of the page or the DOM.
//
// Every label sits inside its node's box: the value, with a small copy
// number where equal values repeat ("#2": the second of them in in-order),
// and, with heights on, a second line, "h3 b+1" (height 3, the right subtree
// a level taller than the left; steps.js's height_label). With heights off,
// the nodes a step's heights explain (its heights_on) have that line too.
// The boxes are all as wide as the widest label needs, and the layout's
// columns and levels are that wide and tall and a gap more, so no two labels
// overlap; an edge runs between its nodes' centres, beneath their boxes, and
// its nodes' levels are a gap apart, so it crosses no label. The one label
// outside a box is a step's subtrees note ("left 2, right 0: b-2"), in the
// gap above its node; where its tree is narrower than it, it reaches out of
// the tree's columns, and the scene's drawn box holds it.
//
// A node that a step unlinks is no longer in its tree: it is drawn as a
// ghost, where the step before had it, and every other node stays where the
// step before had it too, only the links changed; the step after moves the
// nodes to their new places.
import {height_label, subtrees_label} from './steps.js';
import {in_order} from './tree.js';

/// Sizes in world units; a font's character is its size times char_em wide
/// (the monospace font the picture uses, with a little to spare).
export const sizes = {
    value_font: 13,
    small_font: 10,
    char_em: 0.62,
    padding: 10,
    line_height: 24,
    heights_line: 12,
    column_gap: 8,
    level_gap: 34,
    // Above the root, room for a subtrees note over it.
    note_room: 10,
    // The pivot's ring, round its box.
    ring: 4,
    // How far a subtrees note's middle stands above its node's box, and the
    // room round its text.
    note_gap: 14,
    note_padding: 3,
};

/// What a scene's state says of an id: no node, a node of the tree, or a
/// ghost.
export const absent = 0;
export const in_tree = 1;
export const ghost = 2;

const text_width = (characters, font) => characters * font * sizes.char_em;

/// Where a subtrees note of text, anchored as anchor ('start', 'middle' or
/// 'end': at the box's left side, its middle, its right side), stands on a
/// node whose box is width by height, from the box's centre: its text's
/// anchor point (x, y), and its own box (left, top, width, height).
export function note_place(text, anchor, width, height) {
    const {small_font, note_gap, note_padding} = sizes;
    const note_width = text_width(text.length, small_font) + 2 * note_padding;
    const y = -height / 2 - note_gap;
    return {
        x: {start: -width / 2 + note_padding, middle: 0, end: width / 2 - note_padding}[anchor], y,
        left: {start: -width / 2, middle: -note_width / 2, end: width / 2 - note_width}[anchor],
        top: y - small_font / 2 - note_padding, width: note_width, height: small_font + 2 * note_padding,
    };
}

/// The copy number of each id whose value occurs more than once in the tree
/// (1 for the leftmost in in-order), else 0, and the largest; order is
/// in_order(tree).
function copy_numbers(tree, order) {
    const numbers = new Int32Array(tree.slots);
    const value = tree.value;
    let most = 0;
    for (let at = 0; at < order.length;) {
        let end = at + 1;
        while (end < order.length && value[order[end]] === value[order[at]])
            end++;
        if (end - at > 1) {
            for (let k = at; k < end; k++)
                numbers[order[k]] = k - at + 1;
            most = Math.max(most, end - at);
        }
        at = end;
    }
    return {numbers, most};
}

/// The node's labels: {value, copy ('' for none), heights ('' when not
/// shown), note ('' for none) and note_anchor (where the note's text is
/// anchored: 'middle', or 'start' or 'end' at the box's side, so that it
/// stays in the picture)}.
export function labels_of(scene, id) {
    if (scene.state[id] === ghost)
        return scene.ghosts.get(id);
    const {tree, note} = scene;
    const copy = scene.copies[id];
    return {
        value: String(tree.value[id]),
        copy: copy > 0 ? `#${copy}` : '',
        heights: scene.heights || scene.heights_on.has(id) ? height_label(tree.height[id], tree.balance_of(id)) : '',
        note: note?.node === id ? note.text : '',
        note_anchor: note?.node === id ? note.anchor : 'middle',
    };
}

/// The scene of step ({tree, marks}, and heights_on and subtrees when it
/// has them) laid out by layout; with heights, the heights line in every box;
/// with room, boxes and levels with room for it, where it shows or not; with
/// note_room, room above the root for a subtrees note. before is the step
/// before's scene, where the nodes this step unlinked stand, or null. By id:
/// state, x and y (the box's centre), rank (in in-order, -1 for none),
/// copies, parent; order, the ids in in-order; the boxes' size, the
/// column's and the level's, the room above the root (top), the whole
/// picture's size, and drawn, the box {left, top, right, bottom} that holds
/// all that is drawn: the columns, a subtrees note reaching out of them, and
/// the levels less the room above the first level's boxes and below the
/// last's that holds nothing.
export function make_scene(step, layout, {heights = false, room = heights, note_room = false, before = null} = {}) {
    const {tree, marks} = step;
    const order = in_order(tree);
    const {numbers: copies, most: longest_copy} = copy_numbers(tree, order);
    // In in-order the values never decrease: the first and the last are the
    // longest to write. No stored height is above the root's but a
    // refreshed one, a level above at most.
    const longest_value = order.length === 0 ? 1 : Math.max(String(tree.value[order[0]]).length,
        String(tree.value[order[order.length - 1]]).length);
    const tallest = tree.root < 0 ? 0 : tree.height[tree.root] + 1;
    const copy_width = longest_copy > 0 ? text_width(String(longest_copy).length + 1, sizes.small_font) + 2 : 0;
    const heights_width = room ? text_width(height_label(tallest, -2).length, sizes.small_font) : 0;
    const node_height = sizes.line_height + (room ? sizes.heights_line : 0);
    const node_width = Math.ceil(Math.max(node_height,
        Math.max(text_width(longest_value, sizes.value_font) + copy_width, heights_width) + sizes.padding));
    const column = node_width + sizes.column_gap;
    const level = node_height + sizes.level_gap;
    const top = note_room ? sizes.note_room : 0;
    const x = new Float64Array(tree.slots);
    const y = new Float64Array(tree.slots);
    const state = new Uint8Array(tree.slots);
    const rank = new Int32Array(tree.slots).fill(-1);
    const parent = new Int32Array(tree.slots).fill(-1);
    const {left, right} = tree;
    for (let at = 0; at < order.length; at++) {
        const id = order[at];
        rank[id] = at;
        state[id] = in_tree;
        x[id] = layout.x[id] * column + column / 2;
        y[id] = top + layout.depth[id] * level + level / 2;
        if (left[id] >= 0)
            parent[left[id]] = id;
        if (right[id] >= 0)
            parent[right[id]] = id;
    }
    const ghosts = new Map();  // id to its labels
    for (const [id, names] of marks) {
        if (names.includes('unlinked') && before !== null && before.state[id] === in_tree && id < tree.slots) {
            state[id] = ghost;
            ghosts.set(id, labels_of(before, id));
        }
    }
    const stays = ghosts.size > 0;
    if (stays) {
        for (let id = 0; id < tree.slots; id++) {
            if (state[id] !== absent && id < before.state.length && before.state[id] === in_tree) {
                x[id] = before.x[id];
                y[id] = before.y[id];
            }
        }
    }
    const width = stays ? before.width : tree.size === 0 ? column : (layout.width + 1) * column;
    const height = stays ? before.height : top + Math.max(layout.levels, 1) * level;
    const note = step.subtrees ? note_of(step.subtrees, x, width) : null;
    // Above the first level, the room for a note over the root, and over a
    // box as tall as a box may be; below the last, the ring's.
    const clear = sizes.level_gap / 2 - sizes.ring;
    const drawn = {left: 0, top: note_room ? top + level / 2 + note_place('', 'middle', 0, node_height).top : clear,
        right: width, bottom: height - clear};
    if (note !== null) {
        const place = note_place(note.text, note.anchor, node_width, node_height);
        drawn.left = Math.min(0, x[note.node] + place.left);
        drawn.right = Math.max(width, x[note.node] + place.left + place.width);
    }
    return {
        tree, marks, heights, order, rank, state, x, y, copies, ghosts, parent,
        heights_on: new Set(step.heights_on ?? []), note, node_width, node_height, column, level, top, width, height,
        drawn,
    };
}

// The subtrees note on its node, standing at x[node] in a picture width
// wide: {node, text, anchor}.
function note_of(subtrees, x, width) {
    const text = subtrees_label(subtrees);
    const half = text_width(text.length, sizes.small_font) / 2;
    const at = x[subtrees.node];
    const anchor = at - half < 0 ? 'start' : at + half > width ? 'end' : 'middle';
    return {node: subtrees.node, text, anchor};
}
