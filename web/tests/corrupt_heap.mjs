// For the tests of a failed consistency check in the page's build, where the
// tree can only be corrupted from outside: a stray write into the program's
// memory.

/// Finds the one tree node that holds value, a leaf (no children, stored
/// height 1) whose parent links to it, in the program's memory (heap32, the
/// memory as 32-bit words; TreeNode is parent, lchild, rchild, value,
/// height), and stores a wrong height in it. False when there is no such
/// node, or more than one. Self-contained, so that a test can run its text
/// in a page.
export function spoil_stored_height(heap32, value) {
    let found = -1;
    for (let i = 3; i + 1 < heap32.length; i++) {
        if (heap32[i] !== value || heap32[i + 1] !== 1 || heap32[i - 1] !== 0 || heap32[i - 2] !== 0)
            continue;
        const address = heap32[i - 3] >>> 0;
        const parent = address >>> 2;
        const node = (i - 3) << 2;
        if (address === 0 || address % 4 !== 0 || parent + 2 >= heap32.length ||
            (heap32[parent + 1] !== node && heap32[parent + 2] !== node))
            continue;
        if (found >= 0)
            return false;
        found = i;
    }
    if (found < 0)
        return false;
    heap32[found + 1] = 3;
    return true;
}
