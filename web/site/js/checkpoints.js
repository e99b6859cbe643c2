// A session's checkpoints: copies of the tree after some of its lines, from
// which a replay starts, and the rule that says when one falls due. A copy
// is its nodes' values and heights in in-order, five bytes a node. Knows
// nothing of the program.
//
// The rule, the one place it is stated: after a checkpoint of a tree of n
// nodes, the next falls due once the lines since it number a share of the
// nodes the tree may have by then, and least_spacing at the fewest. A line
// adds one node at most, so after k lines the tree has n + k nodes at most,
// and k >= share * (n + k) comes to k >= n * share / (1 - share). Up to
// 100,000 nodes the share is a quarter: copying a node costs a small part of
// what running a line does, so the copies add a small part to a script's
// run, and a replay runs no more lines than that. Past 100,000 nodes, whose
// copy no longer stays in the cache and costs more a node, it is a half.
// Before the first checkpoint the tree is empty, as after a checkpoint of
// no nodes before the first line.

/// The fewest lines between two checkpoints, unless told otherwise.
export const least_spacing = 1000;
const large_tree = 100000;

/// How many lines after a checkpoint of size nodes the next falls due, at
/// least least lines.
export function spacing_after(size, least = least_spacing) {
    const share = size <= large_tree ? 1 / 4 : 1 / 2;
    return Math.max(least, Math.ceil(size * share / (1 - share)));
}

export class Checkpoints {
    /// least: the fewest lines between two.
    constructor(least = least_spacing) {
        this.least = least;
        this.list = [];  // {index, values, heights}, by index
    }

    get length() {
        return this.list.length;
    }

    /// The checkpoint after line index, or undefined.
    at(index) {
        return this.list.find((c) => c.index === index);
    }

    /// The latest checkpoint before line index, or null.
    before(index) {
        return this.list.findLast((c) => c.index < index) ?? null;
    }

    /// The first line, from line first on, after which a checkpoint falls
    /// due, whatever the lines from the latest checkpoint before first.
    next_due(first) {
        const last = this.before(first);
        const [at, size] = last ? [last.index, last.values.length] : [-1, 0];
        return Math.max(first, at + spacing_after(size, this.least));
    }

    /// Keeps the tree after line index: its nodes' values and heights
    /// (arrays indexed by in-order rank), copied.
    add(index, {values, heights}) {
        const at = this.list.findIndex((c) => c.index > index);
        this.list.splice(at < 0 ? this.list.length : at, 0,
            {index, values: values.slice(), heights: new Uint8Array(heights)});
    }

    /// The bytes they hold.
    bytes() {
        return this.list.reduce((n, c) => n + c.values.byteLength + c.heights.byteLength, 0);
    }

    /// Drops checkpoints, each time the one whose neighbours stand closest
    /// (lines counting as the last neighbour), until they hold budget bytes
    /// at most.
    thin_to(budget, lines) {
        while (this.bytes() > budget && this.list.length > 0) {
            let thinnest = 0;
            let least = Infinity;
            this.list.forEach((c, k) => {
                const before = k > 0 ? this.list[k - 1].index : -1;
                const after = k + 1 < this.list.length ? this.list[k + 1].index : lines;
                if (after - before < least) {
                    least = after - before;
                    thinnest = k;
                }
            });
            this.list.splice(thinnest, 1);
        }
    }
}
