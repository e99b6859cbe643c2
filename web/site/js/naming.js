// How the page's texts name a node of a tree (tree.js): by its value, and,
// where other nodes hold that value too, by its place among them in
// in-order, as the picture numbers them: "the second 10" is the node the
// picture labels "10 #2". Knows nothing of the page.
//
// Equal values stand together in in-order, so the nodes holding a value are
// found by a walk that goes down only where they can be: below a node of
// another value on one side, below one of that value on both.

const ordinals = ['first', 'second', 'third', 'fourth', 'fifth', 'sixth', 'seventh', 'eighth', 'ninth', 'tenth'];

/// n as an ordinal: "first" to "tenth" in words, then "11th", "22nd" and on.
export function ordinal(n) {
    if (n <= ordinals.length)
        return ordinals[n - 1];
    const teen = n % 100 >= 11 && n % 100 <= 13;
    const suffix = teen ? 'th' : ({1: 'st', 2: 'nd', 3: 'rd'})[n % 10] ?? 'th';
    return `${n.toLocaleString('en')}${suffix}`;
}

/// The ids of tree's nodes that hold value, in in-order.
export function holders(tree, value) {
    const found = [];
    // Depth-first without recursion: an entry is a subtree to walk, or a
    // node to take (negated, less one).
    const stack = [tree.root];
    while (stack.length > 0) {
        const id = stack.pop();
        if (id < -1) {
            found.push(-id - 2);
        } else if (id >= 0) {
            const here = tree.value[id];
            if (value < here)
                stack.push(tree.left[id]);
            else if (value > here)
                stack.push(tree.right[id]);
            else
                stack.push(tree.right[id], -id - 2, tree.left[id]);
        }
    }
    return found;
}

/// What the texts call node id of tree: its value, or "the second 10"
/// where other nodes hold its value too; null when tree does not hold id.
export function node_name(tree, id) {
    const value = tree.value[id];
    const same = holders(tree, value);
    const place = same.indexOf(id);
    if (place < 0)
        return null;
    return same.length < 2 ? String(value) : `the ${ordinal(place + 1)} ${value}`;
}
