// Where the page's own files are, by name (program.wasm, layout.wasm): in
// the site, beside the scripts' folder. The one-file page (avltree.html;
// web/make_single_page.mjs) has an assets.js of its own, which names the
// files it holds inside.

/// The address of the page's file name.
export function asset_url(name) {
    return new URL(`../${name}`, import.meta.url).href;
}
