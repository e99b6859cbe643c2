// A node as SVG parts, for the picture on the page (picture.js) and for the
// SVG files the page writes (svg_file.js) alike: its box, the pivot's ring,
// and its labels, each part [name, attributes, text], centred on (0, 0) in
// world units (scene.js sizes).
import {sizes} from './scene.js';

// The subtrees note: how far its middle stands above the box, and the room
// around its text.
const note_gap = 14;
const note_padding = 3;

/// The parts of a node with labels ({value, copy, heights, note,
/// note_anchor}; scene.js's labels_of) in a box width wide and height tall
/// at most: a box without a heights line is the height of one line.
export function node_parts(labels, width, room) {
    const height = labels.heights === '' ? Math.min(room, sizes.line_height) : room;
    const corner = labels.heights === '' ? height / 2 : 10;
    const ring = 4;
    const value_width = labels.value.length * sizes.value_font * sizes.char_em;
    const copy_width = labels.copy === '' ? 0 : labels.copy.length * sizes.small_font * sizes.char_em + 2;
    // The value and its copy number, centred together on the first line.
    const value_x = -copy_width / 2;
    const value_y = labels.heights === '' ? 0 : -height / 2 + sizes.line_height / 2;
    const parts = [
        ['rect', {class: 'ring', x: -width / 2 - ring, y: -height / 2 - ring, width: width + 2 * ring,
            height: height + 2 * ring, rx: corner + ring}],
        ['rect', {class: 'box', x: -width / 2, y: -height / 2, width, height, rx: corner}],
        ['text', {class: 'value', x: value_x, y: value_y, 'dominant-baseline': 'central', 'text-anchor': 'middle'},
            labels.value],
    ];
    if (labels.copy !== '')
        parts.push(['text', {class: 'copy', x: value_x + value_width / 2 + 2, y: value_y + 1,
            'dominant-baseline': 'central', 'text-anchor': 'start'}, labels.copy]);
    if (labels.heights !== '')
        parts.push(['text', {class: 'height', x: 0, y: height / 2 - sizes.heights_line / 2 - 3,
            'dominant-baseline': 'central', 'text-anchor': 'middle'}, labels.heights]);
    if (labels.note !== '') {
        const note_width = labels.note.length * sizes.small_font * sizes.char_em + 2 * note_padding;
        const anchor = labels.note_anchor;
        const x = {start: -width / 2 + note_padding, middle: 0, end: width / 2 - note_padding}[anchor];
        const left = {start: -width / 2, middle: -note_width / 2, end: width / 2 - note_width}[anchor];
        const y = -height / 2 - note_gap;
        parts.push(['rect', {class: 'note-box', x: left, y: y - sizes.small_font / 2 - note_padding,
            width: note_width, height: sizes.small_font + 2 * note_padding, rx: 3}],
        ['text', {class: 'note', x, y, 'dominant-baseline': 'central', 'text-anchor': anchor}, labels.note]);
    }
    return parts;
}

/// The class attribute of a node with marks (names), a ghost or not.
export function node_class(marks, is_ghost) {
    return ['node', ...(marks ?? []), ...(is_ghost ? ['ghost'] : [])].join(' ');
}
