// A node as SVG parts, for the picture on the page (picture.js) and for the
// SVG files the page writes (svg_file.js) alike: its box, the pivot's ring,
// and its labels, each part [name, attributes, text], centred on (0, 0) in
// world units (scene.js sizes).
import {note_place, sizes} from './scene.js';

/// The parts of a node with labels ({value, copy, heights, note,
/// note_anchor}; scene.js's labels_of) in a box width wide and height tall
/// at most: a box without a heights line is the height of one line.
export function node_parts(labels, width, room) {
    const height = labels.heights === '' ? Math.min(room, sizes.line_height) : room;
    const corner = labels.heights === '' ? height / 2 : 10;
    const {ring} = sizes;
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
        const note = note_place(labels.note, labels.note_anchor, width, height);
        parts.push(['rect', {class: 'note-box', x: note.left, y: note.top, width: note.width, height: note.height,
            rx: 3}],
        ['text', {class: 'note', x: note.x, y: note.y, 'dominant-baseline': 'central', 'text-anchor':
            labels.note_anchor}, labels.note]);
    }
    return parts;
}

/// The class attribute of a node with marks (names), a ghost or not.
export function node_class(marks, is_ghost) {
    return ['node', ...(marks ?? []), ...(is_ghost ? ['ghost'] : [])].join(' ');
}
