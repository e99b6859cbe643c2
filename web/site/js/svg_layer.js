// The picture's SVG layer: a frame's nodes as SVG elements, each with its
// box and labels (node_parts.js), and its edges as paths. Each node's element
// is kept for its id from frame to frame, and only what changed (its place,
// class or labels) is set again.
import {node_class, node_parts} from './node_parts.js';
import {scene_of} from './glide.js';
import {ghost, labels_of} from './scene.js';

const svg_ns = 'http://www.w3.org/2000/svg';

/// An SVG element name, with attributes and text.
export function svg_element(name, attributes = {}, text = null) {
    const node = document.createElementNS(svg_ns, name);
    for (const [key, value] of Object.entries(attributes))
        node.setAttribute(key, value);
    if (text !== null)
        node.textContent = text;
    return node;
}

export class SvgLayer {
    /// svg: the element to draw in.
    constructor(svg) {
        this.edges = svg_element('g');
        this.nodes = svg_element('g');
        svg.append(this.edges, this.nodes);
        this.drawn = new Map();  // id to its element's parts, for the nodes drawn
    }

    /// The number of nodes drawn as elements now.
    get size() {
        return this.drawn.size;
    }

    /// Draws nothing.
    clear() {
        this.place_nodes(null, null, [], 1, null, new Map());
        this.edges.replaceChildren();
    }

    /// Draws the edges of glide's frame between the nodes at (at.x, at.y),
    /// those with a node in shown (a Set of ids), or none with shown null.
    place_edges(glide, frame, at, shown) {
        if (shown === null) {
            this.edges.replaceChildren();
            return;
        }
        const {from, to, steady, entering, leaving} = glide;
        const kinds = {steady: [], path: [], entering: [], leaving: []};
        const point = (id) => `${at.x[id].toFixed(1)} ${at.y[id].toFixed(1)}`;
        const add = (kind, scene, id) => {
            const up = scene.parent[id];
            if (shown.has(id) || shown.has(up))
                kinds[kind].push(`M${point(up)}L${point(id)}`);
        };
        const on_path = (id) => (to.marks.get(id) ?? []).includes('path');
        for (const id of steady)
            add(on_path(id) && on_path(to.parent[id]) ? 'path' : 'steady', to, id);
        for (const id of entering)
            add('entering', to, id);
        for (const id of leaving)
            add('leaving', from, id);
        const paths = [];
        for (const [kind, segments] of Object.entries(kinds)) {
            if (segments.length === 0)
                continue;
            const opacity = kind === 'entering' ? frame.arriving : kind === 'leaving' ? frame.leaving : 1;
            paths.push(svg_element('path', {class: `edge${kind === 'path' ? ' path' : ''}`, d: segments.join(''),
                opacity: opacity.toFixed(3)}));
        }
        this.edges.replaceChildren(...paths);
    }

    /// Draws the nodes of ids, of glide's frame, at (at.x, at.y) and scale,
    /// each kept for its id, with the class highlights (a Map) gives it
    /// besides its marks; removes the others.
    place_nodes(glide, frame, ids, scale, at, highlights) {
        const keep = new Set(ids);
        for (const [id, drawn] of this.drawn) {
            if (!keep.has(id)) {
                drawn.g.remove();
                this.drawn.delete(id);
            }
        }
        for (const id of ids) {
            const scene = scene_of(frame, id);
            let drawn = this.drawn.get(id);
            if (drawn === undefined) {
                drawn = {g: svg_element('g', {'data-id': id}), key: '', cls: '', transform: '', opacity: ''};
                this.nodes.append(drawn.g);
                this.drawn.set(id, drawn);
            }
            const highlight = highlights.get(id);
            const cls = node_class(marks_of(glide, id), scene.state[id] === ghost) + (highlight ? ` ${highlight}` : '');
            if (cls !== drawn.cls) {
                drawn.g.setAttribute('class', cls);
                drawn.cls = cls;
            }
            const transform = `translate(${at.x[id].toFixed(1)} ${at.y[id].toFixed(1)}) scale(${scale.toFixed(3)})`;
            if (transform !== drawn.transform) {
                drawn.g.setAttribute('transform', transform);
                drawn.transform = transform;
            }
            const opacity = frame.alpha[id] >= 1 ? '' : frame.alpha[id].toFixed(3);
            if (opacity !== drawn.opacity) {
                if (opacity === '')
                    drawn.g.removeAttribute('opacity');
                else
                    drawn.g.setAttribute('opacity', opacity);
                drawn.opacity = opacity;
            }
            label_node(drawn, scene, id);
        }
    }
}

/// The marks of id in glide's frame: the next scene's, or the last one's
/// for a node leaving.
export function marks_of({from, to}, id) {
    return id < to.state.length && to.state[id] !== 0 ? to.marks.get(id) : from?.marks.get(id);
}

// Gives a node's element its labels and box, when they changed.
function label_node(drawn, scene, id) {
    const labels = labels_of(scene, id);
    const key = `${labels.value}|${labels.copy}|${labels.heights}|${labels.note}|${labels.note_anchor}|` +
        `${scene.node_width}|${scene.node_height}`;
    drawn.g.dataset.value = labels.value;
    drawn.g.dataset.rank = String(scene.rank[id]);
    if (key === drawn.key)
        return;
    drawn.key = key;
    drawn.g.replaceChildren(...node_parts(labels, scene.node_width, scene.node_height).map(([name, attributes,
        text]) => svg_element(name, attributes, text ?? null)));
}
