// Makes the one-file page, avltree.html, from the site: its page with the
// style sheet, every module and both WebAssembly files, and the manual,
// inside. A browser opening a page from disk (a file: URL) loads no module
// or file from beside it, so the page's own files come from inside it: a
// small script turns each into a blob: URL, each module with its imports
// pointing at the blob: URLs of the modules it imports, and then imports the
// page's main module. Its assets.js names the blob: URLs of program.wasm and
// layout.wasm, and the Manual link opens the manual's.
//
//   node make_single_page.mjs SITE_DIR OUTPUT
import {readFileSync, readdirSync, writeFileSync} from 'node:fs';
import path from 'node:path';

const [site, output] = process.argv.slice(2);
const read = (name) => readFileSync(path.join(site, name));

// The modules, by their path in the site, and what each imports: a module's
// own import specifiers, relative ones, are written as avltree-file: and the
// path of the module they name, which the page's script replaces.
const modules = {};
const relative_import = /(\bfrom\s*|\bimport\s*)(['"])(\.{1,2}\/[^'"]+)\2/g;
for (const name of [...readdirSync(path.join(site, 'js')).map((file) => `js/${file}`), 'program.js', 'layout.js']) {
    if (!name.endsWith('.js') || name === 'js/assets.js')
        continue;
    const imports = [];
    const source = read(name).toString().replace(relative_import, (_, keyword, quote, specifier) => {
        const target = path.posix.normalize(path.posix.join(path.posix.dirname(name), specifier));
        imports.push(target);
        return `${keyword}${quote}avltree-file:${target}${quote}`;
    });
    modules[name] = {source, imports};
}

// The script replaces specifiers depth first: no module may import itself,
// by any way round.
const checked = new Set();
function check(name, way) {
    if (way.includes(name))
        throw new Error(`modules that import each other: ${[...way, name].join(' -> ')}`);
    if (checked.has(name))
        return;
    if (modules[name] === undefined && name !== 'js/assets.js')
        throw new Error(`${way.at(-1)} imports ${name}, which the site does not hold`);
    for (const target of modules[name]?.imports ?? [])
        check(target, [...way, name]);
    checked.add(name);
}
check('js/page.js', []);

const assets = {
    'program.wasm': {type: 'application/wasm', base64: read('program.wasm').toString('base64')},
    'layout.wasm': {type: 'application/wasm', base64: read('layout.wasm').toString('base64')},
    'manual.html': {type: 'text/html;charset=utf-8', base64: read('manual.html').toString('base64')},
};

// Inside a script element nothing may read as its end tag.
const files = JSON.stringify({modules, assets}).replaceAll('<', '\\u003c');

const script = `
const files = JSON.parse(document.getElementById('avltree-files').textContent);
const blob_url = (parts, type) => URL.createObjectURL(new Blob(parts, {type}));
const assets = {};
for (const [name, {type, base64}] of Object.entries(files.assets))
    assets[name] = blob_url([Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))], type);
const urls = {'js/assets.js': blob_url(['export const asset_url = (name) => (' + JSON.stringify(assets) + ')[name];'],
    'text/javascript')};
const url_of = (name) => {
    if (urls[name] === undefined) {
        const source = files.modules[name].source.replace(/(['"])avltree-file:([^'"]+)\\1/g,
            (_, quote, target) => quote + url_of(target) + quote);
        urls[name] = blob_url([source], 'text/javascript');
    }
    return urls[name];
};
document.querySelector('a[href="manual.html"]').href = assets['manual.html'];
import(url_of('js/page.js'));
`;

let html = read('index.html').toString();
const css = read('style.css').toString();
const replace = (from, to) => {
    if (!html.includes(from))
        throw new Error(`index.html holds no ${from}`);
    html = html.replace(from, () => to);
};
if (css.includes('</style'))
    throw new Error('style.css holds an end tag of a style element');
replace('<link rel="stylesheet" href="style.css">', `<style>\n${css}</style>`);
replace('<script type="module" src="js/page.js"></script>',
    `<script type="application/json" id="avltree-files">${files}</script>\n<script type="module">${script}</script>`);
writeFileSync(output, html);
