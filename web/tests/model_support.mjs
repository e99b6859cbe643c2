// What the tests of the page's model share: its modules and its program,
// loaded under node from the site, and trees written out.
import {createRequire} from 'node:module';
import {readFileSync} from 'node:fs';
import path from 'node:path';
import {pathToFileURL} from 'node:url';

/// The site's modules and the compiled program: {module(name), code,
/// layout_binary}.
export async function load_site(site) {
    // The runtime's node branch uses these, which an ES module lacks.
    globalThis.require = createRequire(import.meta.url);
    globalThis.__dirname = site;
    // Each instance of the program adds its listeners to the process.
    process.setMaxListeners(0);
    const module = (name) => import(pathToFileURL(path.join(site, 'js', name)));
    const runner = await module('run.js');
    const code = await runner.compile_program_code(readFileSync(path.join(site, 'program.wasm')));
    return {module, code, layout_binary: readFileSync(path.join(site, 'layout.wasm'))};
}

/// tree (tree.js) as the program lists it.
export function listing_of(tree) {
    const lines = [];
    const list = (id, depth) => {
        if (id < 0) {
            lines.push('\t'.repeat(depth) + '$\n');
            return;
        }
        list(tree.left[id], depth + 1);
        lines.push('\t'.repeat(depth) + tree.value[id] + '\n');
        list(tree.right[id], depth + 1);
    };
    list(tree.root, 0);
    return lines.join('');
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
