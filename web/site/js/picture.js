// The picture on the page: a glide (glide.js) drawn frame by frame in the
// container, which zooms and pans. Knows nothing of the program. The
// picture owns the frames: it is handed a glide, when it starts and how
// long it takes, and it alone asks the browser for frames, for the glide
// and for a zoom, a pan or a resize alike.
//
// Up to detail_limit nodes in view, each node in view is an SVG element
// (svg_layer.js), drawn at the zoom's scale, box, labels and all. With more
// in view, or nodes too small to read, the picture is an overview on a
// canvas (overview_layer.js), edges and dots, and only the marked nodes are
// drawn as elements, so the page never holds more than a few thousand
// elements, whatever the tree's size.
//
// The view (view.js) has a scale across and one down: zoomed out, the levels
// still fill the picture's height however wide the tree is, so that an
// overview of a hundred thousand nodes shows the tree's shape; zoomed in,
// the two are the same. Nodes are drawn at the scale across, which is never
// larger than the scale down: the levels only ever spread apart. Unless the
// reader has zoomed or panned, the picture has a view of its own: each scene
// is fitted to the picture, and a glide moves from one fit to the next. A
// small tree is never drawn smaller than a readable size, though: where its
// fit would draw the values' text smaller than least_label, it is drawn at
// that size, and where it then no longer fits, the view shows the part
// about the nodes the step marks, and glides from one such part to the
// next, as the reader's view pans.
import {ease, once_a_scene} from './glide.js';
import {listen_for_gestures} from './gestures.js';
import {OverviewLayer} from './overview_layer.js';
import {absent, note_place, sizes} from './scene.js';
import {marks_of, svg_element, SvgLayer} from './svg_layer.js';
import {fit_margin, fitted_view, least_zoom, panned_view, View} from './view.js';

const detail_limit = 1500;
// The smallest size of a value's text, in pixels, at which nodes are drawn
// as elements with their labels.
const readable_font = 6;
// The smallest size of a value's text, in pixels, that the picture's own
// view draws a small tree with: the size of the page's controls' text
// (0.9rem), which a browser zoomed to 200% shows 28.8 device pixels tall.
// A small tree is one no more than most_panned times as large as the
// picture at that size: a larger one is fitted whole, so that the reader
// sees its shape, and zooms in to read it.
const least_label = 14.4;
const most_panned = 2;
const largest_zoom = 8;
// Draw times kept, for whoever measures the picture's speed.
const kept_draw_times = 600;

export class TreeView {
    constructor(container) {
        this.container = container;
        const canvas = document.createElement('canvas');
        canvas.setAttribute('aria-hidden', 'true');
        this.svg = svg_element('svg', {class: 'tree', role: 'presentation'});
        container.append(canvas, this.svg);
        this.overview = new OverviewLayer(canvas);
        this.layer = new SvgLayer(this.svg);
        this.glide = null;
        this.t = 1;
        // The glide's clock while it runs: {start, duration, on_end}.
        this.clock = null;
        // The reader's view once zoomed or panned, or null.
        this.user_view = null;
        // Classes some nodes take besides their marks, by id (a reader's
        // choice, say), and who is told of a tap or a click on the picture.
        this.highlights = new Map();
        this.on_tap = null;
        this.frame = 0;
        this.draws = 0;  // frames drawn so far
        this.draw_times = [];  // the last ones' times to draw, in milliseconds
        // Each frame's nodes on the screen, by id, and the ids in view, kept
        // from frame to frame, so that a frame of a large tree makes no
        // garbage.
        this.at = {x: new Float64Array(0), y: new Float64Array(0), shown: new Int32Array(0)};
        this.size = '';
        listen_for_gestures(container, this);
        new ResizeObserver(() => this.redraw()).observe(container);
    }

    /// Shows glide: drawn now at its start, and then a frame at a time until
    /// duration milliseconds after start (performance.now()'s time), when it
    /// calls on_end; or, with no duration, at its end at once, on_end with
    /// it. A glide handed over before one ends stops it: its on_end is never
    /// called.
    play(glide, {start = performance.now(), duration = 0, on_end = () => {}} = {}) {
        this.glide = glide;
        this.clock = duration > 0 ? {start, duration, on_end} : null;
        this.t = duration > 0 ? 0 : 1;
        this.draw_now();
        if (this.clock === null)
            on_end();
    }

    /// Whether a glide is under way.
    get gliding() {
        return this.clock !== null;
    }

    /// Stops the clock and draws the glide shown at fraction t, at once.
    hold(t) {
        this.clock = null;
        this.t = t;
        this.draw_now();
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
        const least = scene ? least_zoom(scene.drawn.right - scene.drawn.left, this.container.clientWidth) : 1;
        const sx = Math.min(largest_zoom, Math.max(least, view.sx * factor));
        const sy = Math.max(scene ? this.fitted(scene.drawn).sy : 1, sx);
        this.user_view = view.scaled_about(sx, sy, px, py);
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
        const sy = Math.max(this.fitted(scene.drawn).sy, 1);
        this.user_view = new View(1, sy, this.container.clientWidth / 2 - x, this.container.clientHeight / 2 - y * sy);
        this.redraw();
    }

    /// Once the reader has zoomed or panned, moves the view, the least it
    /// takes, so that the nodes of ids in scene stand whole in the picture;
    /// with even_own, also where the picture's own view of scene leaves
    /// some out, and the view is then the reader's.
    bring_into_view(scene, ids, {even_own = false} = {}) {
        const view = this.user_view ?? (even_own ? this.own_view(scene.drawn, () => focus_of(scene)) : null);
        if (view === null || ids.length === 0)
            return;
        const w = this.container.clientWidth;
        const h = this.container.clientHeight;
        const half_x = scene.node_width * view.sx / 2 + fit_margin;
        const half_y = scene.node_height * view.sx / 2 + fit_margin;
        const xs = ids.map((id) => scene.x[id] * view.sx + view.tx);
        const ys = ids.map((id) => scene.y[id] * view.sy + view.ty);
        const shift = (low, high, size, half) => {
            if (low - half >= 0 && high + half <= size)
                return 0;
            return high - low + 2 * half > size ? size / 2 - (low + high) / 2 :
                low - half < 0 ? half - low : size - half - high;
        };
        const dx = shift(Math.min(...xs), Math.max(...xs), w, half_x);
        const dy = shift(Math.min(...ys), Math.max(...ys), h, half_y);
        if (dx !== 0 || dy !== 0) {
            this.user_view = view.moved(dx, dy);
            this.redraw();
        }
    }

    pan(dx, dy) {
        this.user_view = this.view_now().moved(dx, dy);
        this.redraw();
    }

    /// The id of the node whose box holds the point (px, py) of the picture,
    /// in the scene shown, or -1: what a click or a tap on the picture is on.
    node_at(px, py) {
        const scene = this.scene;
        if (scene === null)
            return -1;
        const view = this.view_now();
        const [x, y] = view.invert([px, py]);
        const half_x = scene.node_width / 2;
        const half_y = scene.node_height / 2 * view.sx / view.sy;
        for (const id of scene.order)
            if (Math.abs(scene.x[id] - x) <= half_x && Math.abs(scene.y[id] - y) <= half_y)
                return id;
        return -1;
    }

    /// Gives the nodes of highlights (a Map from id to a class name) that
    /// class, drawn at once.
    highlight(highlights) {
        this.highlights = highlights;
        this.draw_now();
    }

    /// A tap or a click at the point (px, py) of the picture: on_tap is told
    /// of the node there, or -1.
    tap(px, py) {
        this.on_tap?.(this.node_at(px, py));
    }

    /// The number of nodes drawn as elements now.
    drawn_nodes() {
        return this.layer.size;
    }

    // The view that fits box (a world box, a scene's drawn box or a
    // glide's extent).
    fitted(box) {
        return fitted_view(box, this.container.clientWidth || 300, this.container.clientHeight || 200);
    }

    // The picture's own view of box: its fit, or for a small tree that the
    // fit would draw too small to read, the view at the readable size about
    // the world point focus() gives.
    own_view(box, focus) {
        const fit = this.fitted(box);
        const least = least_label / sizes.value_font;
        if (fit.sx >= least || fit.sx * most_panned < least)
            return fit;
        return panned_view(box, this.container.clientWidth || 300, this.container.clientHeight || 200, least, focus());
    }

    // The view of the frame shown: the reader's, or the picture's own view
    // of what the glide shows then, about what its scenes mark, from the
    // last one's to the next one's.
    view_now() {
        if (this.user_view !== null || this.glide === null)
            return this.user_view ?? View.identity;
        const {from, to} = this.glide;
        return this.own_view(this.glide.extent(this.t), () => {
            const [x, y] = focus_of(to);
            if (from === null)
                return [x, y];
            const [x0, y0] = focus_of(from);
            const e = ease(this.t);
            return [x0 + (x - x0) * e, y0 + (y - y0) * e];
        });
    }

    /// Asks for a frame, unless one is asked for already.
    redraw() {
        this.frame ||= requestAnimationFrame((now) => {
            this.frame = 0;
            this.tick(now);
        });
    }

    // A frame: the glide's at the time now, and the next asked for while it
    // runs.
    tick(now) {
        const clock = this.clock;
        if (clock !== null)
            this.t = Math.min(1, Math.max(0, (now - clock.start) / clock.duration));
        this.draw();
        if (clock === null)
            return;
        if (this.t < 1) {
            this.redraw();
            return;
        }
        this.clock = null;
        clock.on_end();
    }

    /// Draws at once.
    draw_now() {
        if (this.frame) {
            cancelAnimationFrame(this.frame);
            this.frame = 0;
        }
        this.draw();
        if (this.clock !== null)
            this.redraw();
    }

    draw() {
        const start = performance.now();
        const w = this.container.clientWidth;
        const h = this.container.clientHeight;
        const ratio = window.devicePixelRatio || 1;
        const context = this.overview.clear(w, h, ratio);
        if (this.size !== `${w} ${h}`) {
            this.size = `${w} ${h}`;
            this.svg.setAttribute('viewBox', `0 0 ${w} ${h}`);
        }
        if (this.glide === null) {
            this.layer.clear();
            return;
        }
        const glide = this.glide;
        const frame = glide.frame(this.t);
        const view = this.view_now();
        if (this.at.x.length < frame.x.length) {
            const slots = frame.x.length;
            this.at = {x: new Float64Array(slots), y: new Float64Array(slots), shown: new Int32Array(slots)};
        }
        const at = this.at;
        const scene = glide.to;
        const margin_x = scene.node_width * view.sx;
        const margin_y = scene.node_height * view.sx;
        const {ids} = glide;
        const {x: frame_x, y: frame_y, alpha} = frame;
        const {x: at_x, y: at_y, shown: in_view} = at;
        const {sx, sy, tx, ty} = view;
        let count = 0;
        for (let k = 0; k < ids.length; k++) {
            const id = ids[k];
            const x = at_x[id] = frame_x[id] * sx + tx;
            const y = at_y[id] = frame_y[id] * sy + ty;
            if (alpha[id] > 0 && x >= -margin_x && x <= w + margin_x && y >= -margin_y && y <= h + margin_y)
                in_view[count++] = id;
        }
        const shown = at.shown.subarray(0, count);
        const highlights = this.highlights;
        if (shown.length <= detail_limit && view.sx * sizes.value_font >= readable_font) {
            this.layer.place_edges(glide, frame, at, new Set(shown));
            this.layer.place_nodes(glide, frame, shown, view.sx, at, highlights);
        } else {
            this.layer.place_edges(glide, frame, at, null);
            this.overview.draw(context, glide, frame, at, shown, w, h, view.sx);
            this.layer.place_nodes(glide, frame, marked_in_view(glide, frame, at, highlights, w, h, margin_x, margin_y),
                Math.max(view.sx, readable_font / sizes.value_font), at, highlights);
        }
        this.draws++;
        this.draw_times.push(performance.now() - start);
        if (this.draw_times.length > kept_draw_times)
            this.draw_times.splice(0, this.draw_times.length - kept_draw_times);
    }
}

// The world point at the middle of what scene marks: the box round its
// marked nodes and its subtrees note; the root, where it marks none; made
// once a scene.
const focus_points = new WeakMap();
const focus_of = (scene) => once_a_scene(focus_points, scene, find_focus);

function find_focus({x, y, state, marks, note, tree, drawn, node_width, node_height}) {
    let [left, top, right, bottom] = [Infinity, Infinity, -Infinity, -Infinity];
    const hold = (box_left, box_top, width, height) => {
        [left, top] = [Math.min(left, box_left), Math.min(top, box_top)];
        [right, bottom] = [Math.max(right, box_left + width), Math.max(bottom, box_top + height)];
    };
    for (const id of marks.keys())
        if (id < state.length && state[id] !== absent)
            hold(x[id] - node_width / 2, y[id] - node_height / 2, node_width, node_height);
    if (note !== null) {
        const place = note_place(note.text, note.anchor, node_width, node_height);
        hold(x[note.node] + place.left, y[note.node] + place.top, place.width, place.height);
    }
    if (left === Infinity)
        return tree.root < 0 ? [(drawn.left + drawn.right) / 2, (drawn.top + drawn.bottom) / 2] : [x[tree.root], y[tree.root]];
    return [(left + right) / 2, (top + bottom) / 2];
}

// The ids in view (at) of the nodes glide's scenes mark, or highlights
// does: found from the marks, which are few, not from the nodes, which may
// be many.
function marked_in_view({from, to}, frame, at, highlights, w, h, margin_x, margin_y) {
    const in_glide = (scene, id) => scene !== null && id < scene.state.length && scene.state[id] !== 0;
    const marked = new Set();
    for (const id of [...highlights.keys(), ...to.marks.keys(), ...from?.marks.keys() ?? []])
        if ((in_glide(to, id) || in_glide(from, id)) && (highlights.has(id) || marks_of({from, to}, id) !== undefined))
            marked.add(id);
    const in_view = (id) => frame.alpha[id] > 0 && at.x[id] >= -margin_x && at.x[id] <= w + margin_x &&
        at.y[id] >= -margin_y && at.y[id] <= h + margin_y;
    return [...marked].filter(in_view).sort((a, b) => a - b);
}
