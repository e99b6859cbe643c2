// A tree as the page keeps it: its nodes numbered by id, each with its value,
// its stored height and its children's ids (-1 for none), and the root's id
// (-1 for the empty tree). Ids are small numbers, from 0; an id that no node
// of the tree has (a node deleted, or one not made yet) is simply not
// reachable from the root. Trees are never changed once made, so two trees
// may share an array; trees whose links are the same array have the same
// shape.
//
// A tree listed by the program, or made from its nodes in in-order, numbers
// them by in-order rank: id 0 holds the smallest value.

// Taller than any AVL tree that fits in memory.
const tallest = 128;

export class Tree {
    /// value, height, left, right: Int32Arrays of one length, indexed by id.
    constructor({root, size, value, height, left, right}) {
        this.root = root;
        this.size = size;  // the number of nodes below the root
        this.value = value;
        this.height = height;
        this.left = left;
        this.right = right;
        Object.freeze(this);
    }

    /// How many ids the arrays hold room for.
    get slots() {
        return this.value.length;
    }

    /// The stored height of id's subtree, 0 for none (-1).
    height_of(id) {
        return id < 0 ? 0 : this.height[id];
    }

    /// The right subtree's height minus the left one's.
    balance_of(id) {
        return this.height_of(this.right[id]) - this.height_of(this.left[id]);
    }
}

export const empty_tree = new Tree({root: -1, size: 0, value: new Int32Array(0), height: new Int32Array(0),
    left: new Int32Array(0), right: new Int32Array(0)});

/// The tree whose nodes, in in-order, have these values and heights (each
/// array indexed by rank), numbered by rank. The heights alone give the
/// shape: a subtree's root is the one node taller than every other in its
/// stretch of the in-order. Throws when they cannot be an AVL tree's.
export function tree_from_in_order(values, heights) {
    const count = values.length;
    const left = new Int32Array(count).fill(-1);
    const right = new Int32Array(count).fill(-1);
    const height = new Int32Array(heights);
    // The right spine of the tree so far, root first.
    const spine = new Int32Array(tallest);
    let depth = 0;
    for (let id = 0; id < count; id++) {
        let lower = -1;
        while (depth > 0 && height[spine[depth - 1]] < height[id])
            lower = spine[--depth];
        left[id] = lower;
        if (depth > 0) {
            if (height[spine[depth - 1]] === height[id])
                throw new Error(`nodes ${spine[depth - 1]} and ${id} of one height are in-order neighbours`);
            right[spine[depth - 1]] = id;
        }
        if (depth === tallest)
            throw new Error('heights too large for a tree');
        spine[depth++] = id;
    }
    const tree = new Tree({root: depth > 0 ? spine[0] : -1, size: count, value: new Int32Array(values), height,
        left, right});
    check_heights(tree);
    return tree;
}

/// The ids of the nodes below the root, in in-order.
export function in_order({root, size, left, right}) {
    const order = new Int32Array(size);
    const path = new Int32Array(tallest);
    let depth = 0;
    let at = 0;
    for (let next = root; next >= 0 || depth > 0;) {
        for (; next >= 0; next = left[next])
            path[depth++] = next;
        const id = path[--depth];
        order[at++] = id;
        next = right[id];
    }
    return order;
}

/// The tree after one single rotation at id (whose parent is parent, when
/// it is known): its child on the side up ('left' or 'right') moves up into
/// its place, id becomes that child's child on the other side, and the
/// child's inner subtree moves across to id. The two nodes' heights are made
/// again from their children's; every other node keeps its own.
export function rotated(tree, id, up, parent = parents_of(tree)[id]) {
    const left = tree.left.slice();
    const right = tree.right.slice();
    const height = tree.height.slice();
    const [raising, lowering] = up === 'left' ? [left, right] : [right, left];
    const child = raising[id];
    raising[id] = lowering[child];
    lowering[child] = id;
    if (parent >= 0)
        (left[parent] === id ? left : right)[parent] = child;
    const height_of = (node) => (node < 0 ? 0 : height[node]);
    for (const node of [id, child])
        height[node] = 1 + Math.max(height_of(left[node]), height_of(right[node]));
    return new Tree({root: parent < 0 ? child : tree.root, size: tree.size, value: tree.value, height, left, right});
}

/// Each id's parent's id: -1 for the root and for ids not in the tree.
export function parents_of(tree) {
    const parent = new Int32Array(tree.slots).fill(-1);
    for (const id of in_order(tree)) {
        if (tree.left[id] >= 0)
            parent[tree.left[id]] = id;
        if (tree.right[id] >= 0)
            parent[tree.right[id]] = id;
    }
    return parent;
}

// Every stored height is 1 + the taller child's, and siblings' differ by one
// at most.
function check_heights({size, height, left, right}) {
    for (let id = 0; id < size; id++) {
        const l = left[id] < 0 ? 0 : height[left[id]];
        const r = right[id] < 0 ? 0 : height[right[id]];
        if (height[id] !== 1 + (l > r ? l : r) || l - r > 1 || r - l > 1)
            throw new Error(`node ${id}: height ${height[id]}, children's ${l} and ${r}`);
    }
}

/// The tree as the program's list command writes it: a quarter-turn, the
/// root at the left margin, a tab a level, "$" for each empty subtree.
export function listing_text(tree) {
    const lines = [];
    // Depth-first without recursion: a tree may be deep. An entry is a
    // subtree to list whole, or a node's value alone, at a depth.
    const stack = [[tree.root, 0, false]];
    while (stack.length > 0) {
        const [id, depth, value_alone] = stack.pop();
        if (value_alone)
            lines.push('\t'.repeat(depth) + tree.value[id]);
        else if (id < 0)
            lines.push('\t'.repeat(depth) + '$');
        else
            stack.push([tree.right[id], depth + 1, false], [id, depth, true], [tree.left[id], depth + 1, false]);
    }
    return lines.join('\n') + '\n';
}
