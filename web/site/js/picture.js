// The picture on the page: a frame of a glide (glide.js) drawn in the
// container, which zooms and pans. Knows nothing of the program.
//
// Up to detail_limit nodes in view, each node in view is an SVG element,
// kept for its id from frame to frame (only its place, class and labels
// change), drawn at the zoom's scale, box, labels and all. With more in view,
// or nodes too small to read, the picture is an overview on a canvas, edges
// and dots, and only the marked nodes are drawn as elements, so the page
// never holds more than a few thousand elements, whatever the tree's size.
//
// Across and down have scales of their own: zoomed out, the levels still
// fill the picture's height however wide the tree is, so that an overview
// of a hundred thousand nodes shows the tree's shape; zoomed in, the two are
// the same. Nodes are drawn at the scale across, which is never larger than
// the scale down: the levels only ever spread apart. Unless the reader has
// zoomed or panned, each scene is fitted to the picture, and a glide moves
// from one fit to the next.
import {node_class, node_parts} from './node_parts.js';
import {current_palette} from './palette.js';
import {ghost, labels_of, sizes} from './scene.js';

const svg_ns = 'http://www.w3.org/2000/svg';
const detail_limit = 1500;
// The smallest size of a value's text, in pixels, at which nodes are drawn
// as elements with their labels.
const readable_font = 6;
// The largest scale a fit gives, and the zoom's limits.
const largest_fit = 2.5;
const largest_zoom = 8;
const fit_margin = 12;
// How far the keys pan, in pixels, and zoom.
const pan_step = 60;
const zoom_step = 1.5;
// Draw times kept, for whoever measures the picture's speed.
const kept_draw_times = 600;

function element(name, attributes = {}, text = null) {
    const node = document.createElementNS(svg_ns, name);
    for (const [key, value] of Object.entries(attributes))
        node.setAttribute(key, value);
    if (text !== null)
        node.textContent = text;
    return node;
}

const lerp = (a, b, t) => a + (b - a) * t;

export class TreeView {
    constructor(container) {
        this.container = container;
        this.canvas = document.createElement('canvas');
        this.canvas.setAttribute('aria-hidden', 'true');
        this.svg = element('svg', {class: 'tree', role: 'presentation'});
        this.edges = element('g');
        this.nodes = element('g');
        this.svg.append(this.edges, this.nodes);
        container.append(this.canvas, this.svg);
        this.glide = null;
        this.t = 1;
        this.drawn = new Map();  // id to its element's parts, for the nodes drawn
        // The reader's view once zoomed or panned: screen x = world x * sx +
        // tx, screen y = world y * sy + ty.
        this.user_view = null;
        this.frame = 0;
        this.draws = 0;  // frames drawn so far
        this.draw_times = [];  // the last ones' times to draw, in milliseconds
        this.listen();
        new ResizeObserver(() => this.redraw()).observe(container);
    }

    /// Shows frame t of glide (see glide.js), at the next animation frame.
    show(glide, t = 1) {
        this.glide = glide;
        this.t = t;
        this.redraw();
    }

    /// The scene shown, once a glide to it ends.
    get scene() {
        return this.glide?.to ?? null;
    }

    /// Back to fitting the whole tree.
    fit() {
        this.user_view = null;
        this.redraw();
    }

    /// Zooms by factor about the point (px, py) of the picture.
    zoom(factor, px = this.container.clientWidth / 2, py = this.container.clientHeight / 2) {
        const view = this.view_now();
        const scene = this.scene;
        const least = scene ? Math.min(0.5, (this.container.clientWidth - 2 * fit_margin) / scene.width) / 2 : 1;
        const sx = Math.min(largest_zoom, Math.max(least, view.sx * factor));
        const sy = Math.max(scene ? this.fitted(scene).sy : 1, sx);
        this.user_view = {sx, sy, tx: px - (px - view.tx) * (sx / view.sx), ty: py - (py - view.ty) * (sy / view.sy)};
        this.redraw();
    }

    /// Shows the nodes of ids (or the root, when there are none) at full
    /// size, in the middle of the picture; the whole tree when it is empty.
    zoom_to(ids) {
        const scene = this.scene;
        if (!scene || scene.tree.size === 0) {
            this.fit();
            return;
        }
        const shown = ids.filter((id) => id < scene.state.length && scene.state[id] !== 0);
        if (shown.length === 0)
            shown.push(scene.tree.root);
        const x = shown.reduce((sum, id) => sum + scene.x[id], 0) / shown.length;
        const y = shown.reduce((sum, id) => sum + scene.y[id], 0) / shown.length;
        const sy = Math.max(this.fitted(scene).sy, 1);
        this.user_view = {sx: 1, sy, tx: this.container.clientWidth / 2 - x, ty: this.container.clientHeight / 2 - y * sy};
        this.redraw();
    }

    pan(dx, dy) {
        const view = this.view_now();
        this.user_view = {...view, tx: view.tx + dx, ty: view.ty + dy};
        this.redraw();
    }

    /// The number of nodes drawn as elements now.
    drawn_nodes() {
        return this.drawn.size;
    }

    // The view that fits scene: {sx, sy, tx, ty}. The levels fill the
    // height, and the nodes, drawn at sx, fit the width and the height both.
    fitted(scene) {
        const w = this.container.clientWidth || 300;
        const h = this.container.clientHeight || 200;
        const sy = Math.min(largest_fit, (h - 2 * fit_margin) / scene.height);
        const sx = Math.min(sy, (w - 2 * fit_margin) / scene.width);
        return {sx, sy, tx: (w - scene.width * sx) / 2, ty: Math.max(fit_margin, (h - scene.height * sy) / 2)};
    }

    // The view of the frame shown: the reader's, or between two fits.
    view_now() {
        if (this.user_view !== null || this.glide === null)
            return this.user_view ?? {sx: 1, sy: 1, tx: 0, ty: 0};
        const to = this.fitted(this.glide.to);
        if (this.glide.from === null)
            return to;
        const from = this.fitted(this.glide.from);
        const e = this.glide.frame(this.t).t;
        return {sx: lerp(from.sx, to.sx, e), sy: lerp(from.sy, to.sy, e), tx: lerp(from.tx, to.tx, e),
            ty: lerp(from.ty, to.ty, e)};
    }

    redraw() {
        if (this.frame)
            return;
        this.frame = requestAnimationFrame(() => {
            this.frame = 0;
            this.draw();
        });
    }

    /// Draws at once.
    draw_now() {
        if (this.frame) {
            cancelAnimationFrame(this.frame);
            this.frame = 0;
        }
        this.draw();
    }

    draw() {
        const start = performance.now();
        const w = this.container.clientWidth;
        const h = this.container.clientHeight;
        const ratio = window.devicePixelRatio || 1;
        if (this.canvas.width !== Math.round(w * ratio) || this.canvas.height !== Math.round(h * ratio)) {
            this.canvas.width = Math.max(1, Math.round(w * ratio));
            this.canvas.height = Math.max(1, Math.round(h * ratio));
            this.svg.setAttribute('viewBox', `0 0 ${w} ${h}`);
        }
        const context = this.canvas.getContext('2d');
        context.setTransform(ratio, 0, 0, ratio, 0, 0);
        context.clearRect(0, 0, w, h);
        if (this.glide === null) {
            this.place_nodes([], null, 1);
            this.edges.replaceChildren();
            return;
        }
        const frame = this.glide.frame(this.t);
        const view = this.view_now();
        const at = {x: new Float64Array(frame.x.length), y: new Float64Array(frame.y.length)};
        const scene = this.glide.to;
        const margin_x = scene.node_width * view.sx;
        const margin_y = scene.node_height * view.sx;
        const shown = [];
        for (const id of this.glide.ids) {
            if (frame.alpha[id] <= 0)
                continue;
            const x = at.x[id] = frame.x[id] * view.sx + view.tx;
            const y = at.y[id] = frame.y[id] * view.sy + view.ty;
            if (x >= -margin_x && x <= w + margin_x && y >= -margin_y && y <= h + margin_y)
                shown.push(id);
        }
        if (shown.length <= detail_limit && view.sx * sizes.value_font >= readable_font) {
            this.place_edges(frame, at, new Set(shown));
            this.place_nodes(shown, frame, view.sx, at);
        } else {
            this.edges.replaceChildren();
            this.draw_overview(context, frame, at, shown, w, h);
            const marked = shown.filter((id) => this.marks_of(id) !== undefined);
            this.place_nodes(marked, frame, Math.max(view.sx, readable_font / sizes.value_font), at);
        }
        this.draws++;
        this.draw_times.push(performance.now() - start);
        if (this.draw_times.length > kept_draw_times)
            this.draw_times.splice(0, this.draw_times.length - kept_draw_times);
    }

    // The marks of id in the frame: the next scene's, or the last one's for
    // a node leaving.
    marks_of(id) {
        const {from, to} = this.glide;
        return id < to.state.length && to.state[id] !== 0 ? to.marks.get(id) : from?.marks.get(id);
    }

    // The scene whose labels and sizes id takes in the frame.
    scene_of(id) {
        const {from, to} = this.glide;
        return id < to.state.length && to.state[id] !== 0 ? to : from;
    }

    // The edges, by kind, between the nodes placed at (at.x, at.y), for the
    // edges with a node in shown.
    place_edges(frame, at, shown) {
        const {from, to, steady, entering, leaving} = this.glide;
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
            const opacity = kind === 'entering' ? frame.t : kind === 'leaving' ? 1 - frame.t : 1;
            paths.push(element('path', {class: `edge${kind === 'path' ? ' path' : ''}`, d: segments.join(''),
                opacity: opacity.toFixed(3)}));
        }
        this.edges.replaceChildren(...paths);
    }

    // Draws the nodes of ids at scale, each kept for its id; removes the
    // others.
    place_nodes(ids, frame, scale, at) {
        const keep = new Set(ids);
        for (const [id, drawn] of this.drawn) {
            if (!keep.has(id)) {
                drawn.g.remove();
                this.drawn.delete(id);
            }
        }
        for (const id of ids) {
            const scene = this.scene_of(id);
            const is_ghost = scene.state[id] === ghost;
            let drawn = this.drawn.get(id);
            if (drawn === undefined) {
                drawn = {g: element('g', {'data-id': id}), key: '', cls: '', transform: '', opacity: ''};
                this.nodes.append(drawn.g);
                this.drawn.set(id, drawn);
            }
            const cls = node_class(this.marks_of(id), is_ghost);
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
            this.label_node(drawn, scene, id);
        }
    }

    // Gives a node's element its labels and box, when they changed.
    label_node(drawn, scene, id) {
        const labels = labels_of(scene, id);
        const key = `${labels.value}|${labels.copy}|${labels.heights}|${scene.node_width}|${scene.node_height}`;
        drawn.g.dataset.value = labels.value;
        drawn.g.dataset.rank = String(scene.rank[id]);
        if (key === drawn.key)
            return;
        drawn.key = key;
        drawn.g.replaceChildren(...node_parts(labels, scene.node_width, scene.node_height).map(([name, attributes,
            text]) => element(name, attributes, text ?? null)));
    }

    draw_overview(context, frame, at, shown, w, h) {
        const palette = current_palette();
        const {from, to, steady, entering, leaving} = this.glide;
        // An edge within a pixel, as most of a large tree's are in the
        // overview, is not drawn: its nodes' dots cover it. Nor is one whose
        // ends fall on the pixels of an edge drawn already, as the lower
        // levels' edges of a large tree mostly do: for each pixel, the pixel
        // of the upper end of the last edge drawn down to it (and 1 more).
        const drawn_from = new Int32Array(Math.max(1, w * h));
        const pixel = (x, y) => {
            const px = Math.round(x);
            const py = Math.round(y);
            return px >= 0 && py >= 0 && px < w && py < h ? py * w + px + 1 : 0;
        };
        const stroke = (ids, scene, alpha) => {
            if (alpha <= 0)
                return;
            context.globalAlpha = alpha;
            context.beginPath();
            for (const id of ids) {
                const up = scene.parent[id];
                const x1 = at.x[up];
                const y1 = at.y[up];
                const x2 = at.x[id];
                const y2 = at.y[id];
                if (Math.abs(x2 - x1) < 1 && Math.abs(y2 - y1) < 1)
                    continue;
                const upper = pixel(x1, y1);
                const lower = pixel(x2, y2);
                if (upper !== 0 && lower !== 0) {
                    if (drawn_from[lower - 1] === upper)
                        continue;
                    drawn_from[lower - 1] = upper;
                }
                context.moveTo(x1, y1);
                context.lineTo(x2, y2);
            }
            context.stroke();
        };
        context.strokeStyle = palette.edge;
        context.lineWidth = 1;
        stroke(steady, to, 1);
        stroke(entering, to, frame.t);
        stroke(leaving, from, 1 - frame.t);
        context.globalAlpha = 1;
        context.fillStyle = palette['node-stroke'];
        const dot = Math.max(1, Math.min(3, 6 * to.node_width * this.view_now().sx / to.column));
        // Nodes less than a pixel apart are one dot: drawn once, however
        // many share it, as in the overview of a large tree most do.
        const taken = new Uint8Array(Math.max(1, w * h));
        for (const id of shown) {
            const x = Math.round(at.x[id]);
            const y = Math.round(at.y[id]);
            if (x < 0 || y < 0 || x >= w || y >= h || taken[y * w + x])
                continue;
            taken[y * w + x] = 1;
            context.fillRect(x - dot / 2, y - dot / 2, dot, dot);
        }
    }

    listen() {
        const pointers = new Map();
        let pinch = 0;
        this.container.addEventListener('pointerdown', (event) => {
            this.container.setPointerCapture(event.pointerId);
            pointers.set(event.pointerId, [event.clientX, event.clientY]);
        });
        const release = (event) => {
            pointers.delete(event.pointerId);
            pinch = 0;
        };
        this.container.addEventListener('pointerup', release);
        this.container.addEventListener('pointercancel', release);
        this.container.addEventListener('pointermove', (event) => {
            const last = pointers.get(event.pointerId);
            if (!last)
                return;
            pointers.set(event.pointerId, [event.clientX, event.clientY]);
            if (pointers.size === 1) {
                this.pan(event.clientX - last[0], event.clientY - last[1]);
            } else if (pointers.size === 2) {
                const [a, b] = [...pointers.values()];
                const distance = Math.hypot(a[0] - b[0], a[1] - b[1]);
                const box = this.container.getBoundingClientRect();
                if (pinch > 0)
                    this.zoom(distance / pinch, (a[0] + b[0]) / 2 - box.left, (a[1] + b[1]) / 2 - box.top);
                pinch = distance;
            }
        });
        this.container.addEventListener('wheel', (event) => {
            event.preventDefault();
            const box = this.container.getBoundingClientRect();
            this.zoom(Math.exp(-event.deltaY / 300), event.clientX - box.left, event.clientY - box.top);
        }, {passive: false});
        // The arrow keys step through the steps (controls.js); with Shift
        // they pan.
        this.container.addEventListener('keydown', (event) => {
            const pans = {ArrowLeft: [pan_step, 0], ArrowRight: [-pan_step, 0], ArrowUp: [0, pan_step],
                ArrowDown: [0, -pan_step]};
            const actions = {'+': () => this.zoom(zoom_step), '=': () => this.zoom(zoom_step),
                '-': () => this.zoom(1 / zoom_step), '0': () => this.fit()};
            if (event.ctrlKey || event.metaKey || event.altKey)
                return;
            const action = event.shiftKey && pans[event.key] ? () => this.pan(...pans[event.key]) : actions[event.key];
            if (action) {
                event.preventDefault();
                event.stopPropagation();
                action();
            }
        });
    }
}

/// The zoom's step, for the buttons.
export const zoom_factor = zoom_step;
