// The page's colours, named once, in a light and a dark scheme, and the
// rules that draw the tree with them. The page takes them as custom
// properties (--bg and the like), chosen by the reader's colour scheme; the
// SVG files the page writes take the light ones as they are.
//
// A node's marks (see steps.js) each have a fill and a stroke; where a node
// has several, the later in mark_order wins. The pivot, the node out of
// balance, has a ring of its own besides, so that it stands apart from the
// other nodes a rotation moved, in colour and without it.

export const palettes = {
    light: {
        'bg': '#ffffff', 'fg': '#1d232c', 'muted': '#4a5260', 'panel': '#f3f5f8', 'border': '#c5cad3',
        'accent': '#1a5fb4', 'edge': '#8a8f98', 'node-fill': '#ffffff', 'node-stroke': '#3b4452',
        'failure-bg': '#fbe3e1', 'failure': '#8c1d18', 'stderr': '#b3261e', 'current': '#dbe8fb',
        'path-fill': '#dbe8fb', 'path': '#1a5fb4', 'found-fill': '#fbdada', 'found': '#b3261e',
        'new-fill': '#d9f5de', 'new': '#1c7c32', 'refreshed-fill': '#fff1b8', 'refreshed': '#7a6000',
        'pivot-fill': '#f9c29a', 'pivot': '#b13c00', 'moved-fill': '#fde7c8', 'moved': '#a85b00',
        'predecessor-fill': '#eadcf8', 'predecessor': '#6f3bb3', 'unlinked-fill': '#fbdada', 'unlinked': '#b3261e',
    },
    dark: {
        'bg': '#15181d', 'fg': '#e3e6eb', 'muted': '#a3aab6', 'panel': '#1f242b', 'border': '#4a5260',
        'accent': '#8ab4f8', 'edge': '#7d8592', 'node-fill': '#262c35', 'node-stroke': '#c9ced6',
        'failure-bg': '#45191a', 'failure': '#ffb4ab', 'stderr': '#f2918b', 'current': '#233650',
        'path-fill': '#1d3350', 'path': '#8ab4f8', 'found-fill': '#45191a', 'found': '#f2918b',
        'new-fill': '#17391f', 'new': '#6fd68a', 'refreshed-fill': '#3a3212', 'refreshed': '#e8cf6a',
        'pivot-fill': '#5a2a0c', 'pivot': '#ff9a5c', 'moved-fill': '#402a0c', 'moved': '#f5b45c',
        'predecessor-fill': '#34224d', 'predecessor': '#c9a6f5', 'unlinked-fill': '#45191a', 'unlinked': '#f2918b',
    },
};

/// The marks, weakest first, and what each means to a reader.
export const mark_order = ['path', 'refreshed', 'moved', 'new', 'predecessor', 'found', 'pivot', 'unlinked'];
export const mark_meanings = {
    path: 'on the search path',
    refreshed: 'height refreshed',
    moved: 'moved by the rotation',
    new: 'the new leaf',
    predecessor: 'the predecessor, whose value moves up',
    found: 'the value found',
    pivot: 'out of balance: the rotation turns about it',
    unlinked: 'unlinked, leaving the tree',
};

/// The tree's style rules, colour(name) giving each colour's CSS value.
export function tree_rules(colour) {
    const rules = [
        `.edge{stroke:${colour('edge')};stroke-width:1.5;fill:none}`,
        `.edge.path{stroke:${colour('path')};stroke-width:3}`,
        `.node rect{fill:${colour('node-fill')};stroke:${colour('node-stroke')};stroke-width:1.5}`,
        `.node text{fill:${colour('fg')};font-family:"DejaVu Sans Mono",ui-monospace,monospace;font-size:13px}`,
        `.node .copy,.node .height{fill:${colour('muted')};font-size:10px}`,
        `.node .ring{display:none;fill:none;stroke:${colour('pivot')};stroke-width:2}`,
        `.node rect.note-box{fill:${colour('bg')};stroke:${colour('pivot')};stroke-width:1}`,
        `.node .note{fill:${colour('fg')};font-size:10px}`,
    ];
    for (const mark of mark_order)
        rules.push(`.node.${mark} rect.box{fill:${colour(`${mark}-fill`)};stroke:${colour(mark)};stroke-width:2.5}`);
    rules.push('.node.pivot rect.box{stroke-width:3.5}', '.node.pivot .ring{display:inline}',
        '.node.unlinked rect.box{stroke-dasharray:4 3}',
        // Practice mode: the node the keys' cursor is on, and a node chosen.
        `.node.cursor .ring{display:inline;stroke:${colour('accent')};stroke-width:2.5;stroke-dasharray:5 3}`,
        `.node.chosen .ring{display:inline;stroke:${colour('accent')};stroke-width:3.5;stroke-dasharray:none}`);
    return rules.join('\n');
}

/// The custom properties of both schemes, and the tree's rules on them.
export function page_rules() {
    const properties = (palette) => Object.entries(palette).map(([name, value]) => `--${name}:${value}`).join(';');
    return `:root{${properties(palettes.light)}}\n` +
        `@media (prefers-color-scheme: dark){:root{${properties(palettes.dark)}}}\n` +
        tree_rules((name) => `var(--${name})`).replace(/(^|,)\./gm, '$1svg.tree .');
}

/// The colours of the reader's scheme now, by name.
export function current_palette() {
    const dark = typeof matchMedia === 'function' && matchMedia('(prefers-color-scheme: dark)').matches;
    return dark ? palettes.dark : palettes.light;
}
