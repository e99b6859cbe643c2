// What the tests of the page's model share: its modules and its program,
// loaded under node from the site, and trees written out.
import {createRequire} from 'node:module';
import {readFileSync} from 'node:fs';
import path from 'node:path';
import {pathToFileURL} from 'node:url';

/// tree (tree.js) as the program lists it: the site's own listing_text,
/// once load_site has loaded it.
export let listing_of = null;

/// The site's modules and the compiled program: {module(name), code,
/// create_layout (the layout module's factory), layout_binary}.
export async function load_site(site) {
    // The runtime's node branch uses these, which an ES module lacks.
    globalThis.require = createRequire(import.meta.url);
    globalThis.__dirname = site;
    // Each instance of the program adds its listeners to the process.
    process.setMaxListeners(0);
    const module = (name) => import(pathToFileURL(path.join(site, 'js', name)));
    const runner = await module('run.js');
    const code = await runner.compile_program_code(readFileSync(path.join(site, 'program.wasm')));
    ({listing_text: listing_of} = await module('tree.js'));
    const {default: create_layout} = await import(pathToFileURL(path.join(site, 'layout.js')));
    return {module, code, create_layout, layout_binary: readFileSync(path.join(site, 'layout.wasm'))};
}

/// tree as value:height, then its children in parentheses when it has any,
/// "." for none: "20:2(10:1,30:1)"; with ids, each value followed by #id.
export function shape_of(tree, {ids = false} = {}) {
    const show = (id) => {
        if (id < 0)
            return '.';
        const node = `${tree.value[id]}${ids ? `#${id}` : ''}:${tree.height[id]}`;
        const [left, right] = [tree.left[id], tree.right[id]];
        return left < 0 && right < 0 ? node : `${node}(${show(left)},${show(right)})`;
    };
    return show(tree.root);
}
