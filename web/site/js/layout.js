// The tree a listing draws, and where each node goes in the picture.
//
// A listing is the program's in-order walk drawn sideways: the subtree at
// depth d is the line of d tabs and "$", or its left subtree at depth d + 1,
// the line of d tabs and its value, and its right subtree at depth d + 1.
// Nodes are numbered by in-order rank, as the program's watcher names them.
//
// A shape holds, for each rank: value, depth, height (1 for a leaf), parent
// (-1 for the root), left and right (-1 for none), and x, the node's place
// across, in node widths, from 0; count, width (1 + the largest x) and levels
// (1 + the largest depth).

/// The shape of the tree listing (bytes) draws, or null when they are not
/// one whole listing.
export function layout_listing(listing) {
    const lines = [];
    let start = 0;
    for (let i = 0; i < listing.length; i++) {
        if (listing[i] !== 0x0a)
            continue;
        let tabs = start;
        while (tabs < i && listing[tabs] === 0x09)
            tabs++;
        const text = new TextDecoder().decode(listing.subarray(tabs, i));
        if (text !== '$' && !/^-?(0|[1-9][0-9]*)$/.test(text))
            return null;
        lines.push({depth: tabs - start, value: text === '$' ? null : Number(text)});
        start = i + 1;
    }
    if (start !== listing.length || lines.length === 0)
        return null;
    const count = lines.filter((line) => line.value !== null).length;
    const shape = {
        count,
        value: new Int32Array(count),
        depth: new Int32Array(count),
        height: new Int32Array(count),
        parent: new Int32Array(count).fill(-1),
        left: new Int32Array(count).fill(-1),
        right: new Int32Array(count).fill(-1),
        x: new Float64Array(count),
        width: count,
        levels: 0,
    };
    let next = 0;
    let rank = 0;
    // Reads the subtree at depth; returns its root's rank (-1 for an empty
    // one) and height, or throws on a line out of place.
    const read_subtree = (depth) => {
        const line = lines[next];
        if (line === undefined || depth > 200)
            throw new Error('not a listing');
        if (line.value === null && line.depth === depth) {
            next++;
            return [-1, 0];
        }
        // A subtree's first line is its left subtree's, deeper than itself.
        if (line.depth <= depth)
            throw new Error('not a listing');
        const [left, left_height] = read_subtree(depth + 1);
        const own = lines[next++];
        if (own === undefined || own.value === null || own.depth !== depth)
            throw new Error('not a listing');
        const node = rank++;
        const [right, right_height] = read_subtree(depth + 1);
        shape.value[node] = own.value;
        shape.depth[node] = depth;
        shape.height[node] = 1 + Math.max(left_height, right_height);
        shape.left[node] = left;
        shape.right[node] = right;
        if (left >= 0)
            shape.parent[left] = node;
        if (right >= 0)
            shape.parent[right] = node;
        shape.x[node] = node;
        shape.levels = Math.max(shape.levels, depth + 1);
        return [node, shape.height[node]];
    };
    try {
        read_subtree(0);
    } catch {
        return null;
    }
    return next === lines.length ? shape : null;
}
