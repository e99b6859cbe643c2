// A scene (scene.js) as the text of an SVG file: every node drawn, in the
// light colours, with a caption above the tree when asked: a title, which is
// the file's title too, the step's text, and a key to the colours of the
// picture's marks. For the downloads, and for the pictures of the help panel
// and of the printed page. A caption's outside text (outside_text.js) is a
// tspan of its own, isolated by the style rules and by its marks both, for
// whatever reads the file.
import {node_class, node_parts} from './node_parts.js';
import {closed_lines, outside, sentence_parts} from './outside_text.js';
import {mark_meanings, mark_order, palettes, tree_rules} from './palette.js';
import {ghost, in_tree, labels_of} from './scene.js';

const svg_ns = 'http://www.w3.org/2000/svg';
const margin = 12;
const caption_font = 14;
const caption_line = 20;
// Characters a caption's line holds before it breaks at a space.
const caption_width = 96;
// The key's swatches: a node's box, smaller, and the room after each entry.
const swatch = 16;
const key_gap = 18;
const caption_char = caption_font * 0.55;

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

// The marks scene's nodes have, strongest first, as the key lists them.
function marks_shown(scene) {
    const shown = new Set();
    for (const names of scene.marks.values())
        for (const name of names)
            shown.add(name);
    return mark_order.filter((name) => shown.has(name)).reverse();
}

// The key to the marks' colours, in rows of entries at most width wide,
// from the top y: its SVG elements, and its height.
function key_of(marks, width, y) {
    const entries = marks.length > 0 ? marks.map((name) => [name, mark_meanings[name]]) : [['', 'a node of the tree']];
    const out = [];
    let x = 0;
    let row = 0;
    for (const [name, meaning] of entries) {
        const entry = swatch + 6 + meaning.length * caption_char;
        if (x > 0 && x + entry > width) {
            x = 0;
            row++;
        }
        const at_y = y + row * caption_line;
        out.push(`<g${attributes_text({class: `key ${node_class(name === '' ? [] : [name], name === 'unlinked')}`,
            transform: `translate(${(margin + x + swatch / 2).toFixed(1)} ${(at_y + caption_line / 2).toFixed(1)})`})}>` +
            `<rect class="box" x="${-swatch / 2}" y="${-swatch / 2}" width="${swatch}" height="${swatch}" rx="4"/></g>`,
        `<text class="caption" x="${(margin + x + swatch + 6).toFixed(1)}" y="${(at_y + caption_line * 0.7).toFixed(1)}">` +
            `${escape_xml(meaning)}</text>`);
        x += entry + key_gap;
    }
    return {out, height: (row + 1) * caption_line};
}

/// The SVG file of scene; caption: {title, text}, sentences, above the
/// tree, with the key to the picture's colours, or null.
export function svg_text(scene, {caption = null} = {}) {
    const caption_lines = caption === null ? [] : closed_lines([caption.title, ...broken(caption.text)]);
    // A subtrees note may reach out of the tree's columns.
    const overhang_left = -scene.drawn.left;
    const drawn_width = scene.drawn.right - scene.drawn.left;
    const width = Math.ceil(Math.max(drawn_width, caption_lines.length > 0 ? caption_width * caption_char : 0)) +
        2 * margin;
    const key_top = margin + caption_lines.length * caption_line;
    const key = caption === null ? {out: [], height: 0} : key_of(marks_shown(scene), width - 2 * margin, key_top);
    const top = key_top + key.height + (caption_lines.length > 0 ? margin : 0);
    const height = Math.ceil(top + scene.height + margin);
    const out = [`<svg xmlns="${svg_ns}" viewBox="0 0 ${width} ${height}" width="${width}" height="${height}">`];
    if (caption !== null)
        out.push(`<title>${escape_xml(closed_lines([caption.title])[0])}</title>`);
    out.push(`<style>\n${tree_rules((name) => palettes.light[name])}\n` +
        `.caption{font:${caption_font}px sans-serif;fill:${palettes.light.fg}}.caption.title{font-weight:bold}\n` +
        '.outside{unicode-bidi:isolate}\n</style>',
    `<rect width="${width}" height="${height}" fill="${palettes.light.bg}"/>`);
    caption_lines.forEach((line, at) => {
        out.push(`<text class="caption${at === 0 ? ' title' : ''}" x="${margin}" y="${margin + (at + 0.75) * caption_line}">` +
            `${caption_content(line)}</text>`);
    });
    out.push(...key.out);
    const at = (id) => `${(scene.x[id] + margin + overhang_left).toFixed(1)} ${(scene.y[id] + top).toFixed(1)}`;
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
