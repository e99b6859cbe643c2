// Where each node of a tree (tree.js) goes: avltree-dot's own tidy layout,
// in the WebAssembly module the page already loads for it (layout.js and
// layout.wasm; see listing_layout.cpp). The layout knows nothing of the
// page.
import create_layout from '../layout.js';

/// Loads the module; resolves to lay_out(tree), which gives each id's place:
/// {x (Float64Array: across, in node widths, from 0), depth (Int32Array: 0
/// for the root, -1 for an id not in the tree), width (the largest x),
/// levels (1 + the largest depth, 0 for the empty tree)}. Trees of one shape
/// (the same links and root) get the same layout object, made once.
export async function load_tree_layout(options = {}) {
    const module = await create_layout(options);
    const made = new WeakMap();  // links to {root, layout}
    return (tree) => {
        const known = made.get(tree.left);
        if (known?.root === tree.root && known.right === tree.right)
            return known.layout;
        const layout = lay_out(module, tree);
        made.set(tree.left, {root: tree.root, right: tree.right, layout});
        return layout;
    };
}

function lay_out(module, tree) {
    const count = tree.slots;
    const bytes = Math.max(4, count * 4);
    const lefts = module._malloc(bytes);
    const rights = module._malloc(bytes);
    if (lefts === 0 || rights === 0)
        throw new Error('no memory to lay the tree out');
    module.HEAP32.set(tree.left, lefts >> 2);
    module.HEAP32.set(tree.right, rights >> 2);
    const ok = module._lay_out_shape(count, tree.root, lefts, rights);
    module._free(lefts);
    module._free(rights);
    if (!ok)
        throw new Error('the links are not those of one tree');
    const xs = module._shape_xs() >> 3;
    const depths = module._shape_depths() >> 2;
    return {
        x: module.HEAPF64.slice(xs, xs + count),
        depth: module.HEAP32.slice(depths, depths + count),
        width: module._shape_width(),
        levels: module._shape_levels(),
    };
}
