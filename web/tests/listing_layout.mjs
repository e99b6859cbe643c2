// For the tests, under node and in the browser: the tree a listing draws,
// and where each node goes, by avltree-dot's own listing reader and tidy
// layout, in the site's WebAssembly module for them (layout.js, layout.wasm;
// see listing_layout.cpp). The page itself lays out its trees with the same
// layout (tree_layout.js), and the tests check the two agree.
//
// A shape holds, for each in-order rank (the program's watcher names nodes
// by it): value, depth, height (1 for a leaf), parent (-1 for the root),
// left and right (-1 for none), and x, the node's place across in node
// widths, from 0; count, width (the room the nodes take across, in node
// widths) and levels (1 + the largest depth).

/// Loads the module, made by create_layout (the default export of the
/// site's layout.js) with options; resolves to lay_out(listing), which
/// gives the shape of the tree listing (bytes) draws, or null when the bytes
/// are not one whole listing.
export async function load_layout(create_layout, options = {}) {
    const module = await create_layout(options);
    return (listing) => {
        const text = module._malloc(Math.max(1, listing.length));
        module.HEAPU8.set(listing, text);
        const ok = module._lay_out_listing(text, listing.length);
        module._free(text);
        if (!ok)
            return null;
        const count = module._shape_count();
        const ints = (pointer) => module.HEAP32.slice(pointer >> 2, (pointer >> 2) + count);
        const shape = {
            count,
            value: ints(module._shape_values()),
            left: ints(module._shape_lefts()),
            right: ints(module._shape_rights()),
            height: ints(module._shape_heights()),
            depth: ints(module._shape_depths()),
            x: module.HEAPF64.slice(module._shape_xs() >> 3, (module._shape_xs() >> 3) + count),
            parent: new Int32Array(count).fill(-1),
            width: module._shape_width() + 1,
            levels: module._shape_levels(),
        };
        for (let rank = 0; rank < count; rank++) {
            if (shape.left[rank] >= 0)
                shape.parent[shape.left[rank]] = rank;
            if (shape.right[rank] >= 0)
                shape.parent[shape.right[rank]] = rank;
        }
        return shape;
    };
}
