// A scene (scene.js) as the text of an SVG file: every node drawn, in the
// light colours, with a caption above the tree when asked. For the
// downloads, and for the pictures of the help panel. A caption's outside
// text (outside_text.js) is a tspan of its own, isolated by the style rules
// and by its marks both, for whatever reads the file.
import {node_class, node_parts} from './node_parts.js';
import {closed_lines, outside, sentence_parts} from './outside_text.js';
import {palettes, tree_rules} from './palette.js';
import {ghost, in_tree, labels_of} from './scene.js';

const svg_ns = 'http://www.w3.org/2000/svg';
const margin = 12;
const caption_font = 14;
const caption_line = 20;
// Characters a caption's line holds before it breaks at a space.
const caption_width = 96;

// The characters XML does not allow: controls but tab, newline and carriage
// return, a surrogate without its pair, U+FFFE and U+FFFF.
// eslint-disable-next-line no-control-regex -- the controls are what it finds
const not_xml = /[\x00-\x08\x0b\x0c\x0e-\x1f\ufffe\uffff]|[\ud800-\udbff](?![\udc00-\udfff])|(?<![\ud800-\udbff])[\udc00-\udfff]/g;

// text as XML's text or attribute value: each character XML does not allow
// written as a visible escape, "<U+FFFF>", then the markup's own characters
// as entities.
function escape_xml(text) {
    return String(text).replace(not_xml, (c) => `<U+${c.charCodeAt(0).toString(16).toUpperCase().padStart(4, '0')}>`)
        .replace(/[<>&"]/g, (c) => ({'<': '&lt;', '>': '&gt;', '&': '&amp;', '"': '&quot;'})[c]);
}

const attributes_text = (attributes) =>
    Object.entries(attributes).map(([key, value]) => ` ${key}="${escape_xml(value)}"`).join('');

// text in lines of caption_width characters at most, broken at spaces.
function broken(text) {
    const lines = [];
    let line = '';
    for (const word of text.split(' ')) {
        if (line !== '' && line.length + 1 + word.length > caption_width) {
            lines.push(line);
            line = word;
        } else {
            line = line === '' ? word : `${line} ${word}`;
        }
    }
    if (line !== '')
        lines.push(line);
    return lines;
}

// A sentence of a caption as the content of its text element.
function caption_content(sentence) {
    return sentence_parts(sentence).map(({text, outside: is_outside}) =>
        (is_outside ? `<tspan class="outside">${escape_xml(outside(text))}</tspan>` : escape_xml(text))).join('');
}

/// The SVG file of scene; caption: {title, text}, sentences, above the
/// tree, or null.
export function svg_text(scene, {caption = null} = {}) {
    const caption_lines = caption === null ? [] : closed_lines([caption.title, ...broken(caption.text)]);
    const top = margin + caption_lines.length * caption_line + (caption_lines.length > 0 ? margin : 0);
    const width = Math.ceil(Math.max(scene.width, caption_lines.length > 0 ? caption_width * caption_font * 0.55 : 0)) +
        2 * margin;
    const height = Math.ceil(top + scene.height + margin);
    const out = [`<svg xmlns="${svg_ns}" viewBox="0 0 ${width} ${height}" width="${width}" height="${height}">`,
        `<style>\n${tree_rules((name) => palettes.light[name])}\n` +
        `.caption{font:${caption_font}px sans-serif;fill:${palettes.light.fg}}.caption.title{font-weight:bold}\n` +
        '.outside{unicode-bidi:isolate}\n</style>',
        `<rect width="${width}" height="${height}" fill="${palettes.light.bg}"/>`];
    caption_lines.forEach((line, at) => {
        out.push(`<text class="caption${at === 0 ? ' title' : ''}" x="${margin}" y="${margin + (at + 0.75) * caption_line}">` +
            `${caption_content(line)}</text>`);
    });
    const at = (id) => `${(scene.x[id] + margin).toFixed(1)} ${(scene.y[id] + top).toFixed(1)}`;
    const edges = {plain: [], path: []};
    for (const id of scene.order) {
        const up = scene.parent[id];
        if (up < 0)
            continue;
        const on_path = (scene.marks.get(id) ?? []).includes('path') && (scene.marks.get(up) ?? []).includes('path');
        edges[on_path ? 'path' : 'plain'].push(`M${at(up)}L${at(id)}`);
    }
    for (const [kind, segments] of Object.entries(edges))
        if (segments.length > 0)
            out.push(`<path class="edge${kind === 'path' ? ' path' : ''}" d="${segments.join('')}"/>`);
    const ids = [...scene.order, ...scene.ghosts.keys()];
    for (const id of ids) {
        const is_ghost = scene.state[id] === ghost;
        if (!is_ghost && scene.state[id] !== in_tree)
            continue;
        const value = is_ghost ? scene.ghosts.get(id).value : scene.tree.value[id];
        out.push(`<g${attributes_text({class: node_class(scene.marks.get(id), is_ghost), 'data-id': id,
            'data-value': value, transform: `translate(${at(id)})`})}>`);
        for (const [name, attributes, text] of node_parts(labels_of(scene, id), scene.node_width, scene.node_height))
            out.push(`<${name}${attributes_text(attributes)}>${text === undefined ? '' : escape_xml(text)}</${name}>`);
        out.push('</g>');
    }
    out.push('</svg>\n');
    return out.join('\n');
}
