// Drawing the tree: a shape (see layout.js) and what the last step did to
// it, in a picture that zooms and pans.
//
// Up to detail_limit nodes in view, every node in view is an SVG element:
// a value, a small copy number where equal values repeat (in in-order), the
// node's height and balance on demand, and its marks. With more in view the
// picture is an overview on a canvas, edges and dots, and only the marked
// nodes are drawn as elements, so the page never holds more than a few
// thousand elements, whatever the tree's size.
//
// Marks, by in-order rank: 'added', 'removed' (drawn on the tree before the
// step), 'rotated'.

const svg_ns = 'http://www.w3.org/2000/svg';
const detail_limit = 1500;
const level_gap = 56;  // world units between depths
const node_height = 24;
const char_width = 7.2;  // of the value's font, at scale 1

/// The copy number of each rank whose value occurs more than once (1 for
/// the leftmost), else 0.
function copy_numbers(shape) {
    const numbers = new Int32Array(shape.count);
    for (let rank = 0; rank < shape.count;) {
        let end = rank + 1;
        while (end < shape.count && shape.value[end] === shape.value[rank])
            end++;
        if (end - rank > 1)
            for (let r = rank; r < end; r++)
                numbers[r] = r - rank + 1;
        rank = end;
    }
    return numbers;
}

/// The geometry of a shape in world units: each node's centre and the
/// widths the labels need.
function place(shape) {
    let longest = 1;
    for (let rank = 0; rank < shape.count; rank++)
        longest = Math.max(longest, String(shape.value[rank]).length);
    const node_width = Math.max(node_height, longest * char_width + 12);
    const column = node_width + 8;
    const cx = new Float64Array(shape.count);
    const cy = new Float64Array(shape.count);
    for (let rank = 0; rank < shape.count; rank++) {
        cx[rank] = shape.x[rank] * column + column / 2;
        cy[rank] = shape.depth[rank] * level_gap + level_gap / 2;
    }
    // Ranks by x, to find the nodes in view by binary search.
    const by_x = Int32Array.from({length: shape.count}, (_, i) => i);
    let sorted = true;
    for (let i = 1; i < shape.count && sorted; i++)
        sorted = cx[i - 1] <= cx[i];
    if (!sorted)
        by_x.sort((a, b) => cx[a] - cx[b]);
    return {
        cx, cy, by_x, node_width,
        width: Math.max(shape.width, 1) * column,
        height: Math.max(shape.levels, 1) * level_gap,
        copies: copy_numbers(shape),
    };
}

function balance_text(shape, rank) {
    const height = (r) => (r >= 0 ? shape.height[r] : 0);
    const balance = height(shape.right[rank]) - height(shape.left[rank]);
    return `h${shape.height[rank]} ${balance > 0 ? '+' : balance < 0 ? '\u2212' : '\u00b1'}${Math.abs(balance)}`;
}

function element(name, attributes = {}, text = null) {
    const node = document.createElementNS(svg_ns, name);
    for (const [key, value] of Object.entries(attributes))
        node.setAttribute(key, value);
    if (text !== null)
        node.textContent = text;
    return node;
}

// One node's SVG, as a string (for the whole picture's file) or an element.
function node_parts(shape, geometry, rank, marks, heights) {
    const value = shape.value[rank];
    const classes = ['node', ...(marks.get(rank) || [])].join(' ');
    const half = geometry.node_width / 2;
    const parts = [
        ['rect', {x: -half, y: -node_height / 2, width: geometry.node_width, height: node_height, rx: node_height / 2}],
        ['text', {class: 'value', y: 1, 'dominant-baseline': 'middle', 'text-anchor': 'middle'}, String(value)],
    ];
    const copy = geometry.copies[rank];
    if (copy > 0)
        parts.push(['text', {class: 'copy', x: half - 2, y: node_height / 2 + 9, 'text-anchor': 'end'}, `#${copy}`]);
    if (heights)
        parts.push(['text', {class: 'height', y: -node_height / 2 - 5, 'text-anchor': 'middle'}, balance_text(shape, rank)]);
    const group = {class: classes, 'data-rank': rank, 'data-value': value,
        transform: `translate(${geometry.cx[rank].toFixed(1)} ${geometry.cy[rank].toFixed(1)})`};
    return {group, parts};
}

function escape_xml(text) {
    return String(text).replace(/[<>&"]/g, (c) => ({'<': '&lt;', '>': '&gt;', '&': '&amp;', '"': '&quot;'})[c]);
}

const attributes_text = (attributes) =>
    Object.entries(attributes).map(([key, value]) => ` ${key}="${escape_xml(value)}"`).join('');

/// The whole picture as an SVG file's text, every node drawn, in the light
/// colours.
export function picture_svg(shape, marks, {heights = false} = {}) {
    const geometry = place(shape);
    const out = [`<svg xmlns="${svg_ns}" viewBox="0 0 ${geometry.width} ${geometry.height}" width="${geometry.width}" height="${geometry.height}">`,
        '<style>',
        '.edge{stroke:#8a8f98;stroke-width:1.5;fill:none}',
        '.node rect{fill:#fff;stroke:#3b4452;stroke-width:1.5}',
        '.node text{font:13px sans-serif;fill:#1d232c}',
        '.node .copy,.node .height{font-size:10px;fill:#5a6270}',
        '.added rect{fill:#d9f5de;stroke:#1c7c32;stroke-width:3}',
        '.rotated rect{fill:#fde7c8;stroke:#a85b00;stroke-width:3}',
        '.removed rect{fill:#fbdada;stroke:#b3261e;stroke-width:3;stroke-dasharray:4 3}',
        '</style>'];
    const edges = [];
    for (let rank = 0; rank < shape.count; rank++) {
        const up = shape.parent[rank];
        if (up >= 0)
            edges.push(`M${geometry.cx[up].toFixed(1)} ${geometry.cy[up].toFixed(1)}L${geometry.cx[rank].toFixed(1)} ${geometry.cy[rank].toFixed(1)}`);
    }
    if (edges.length > 0)
        out.push(`<path class="edge" d="${edges.join('')}"/>`);
    for (let rank = 0; rank < shape.count; rank++) {
        const {group, parts} = node_parts(shape, geometry, rank, marks, heights);
        out.push(`<g${attributes_text(group)}>`);
        for (const [name, attributes, text] of parts)
            out.push(`<${name}${attributes_text(attributes)}>${text === undefined ? '' : escape_xml(text)}</${name}>`);
        out.push('</g>');
    }
    out.push('</svg>\n');
    return out.join('\n');
}

/// The picture in container: a canvas for the overview under an SVG for the
/// nodes, zoomed and panned by the pointer, the wheel, the keyboard and the
/// methods below.
///
/// Across and down have scales of their own: zoomed out, the levels still
/// fill the picture's height however wide the tree is, so that an overview
/// of a hundred thousand nodes shows the tree's shape; zoomed in past that,
/// the two are the same. Nodes are drawn at a size of their own, never
/// wider than their column, and only when that size leaves them readable.
export class TreeView {
    constructor(container) {
        this.container = container;
        this.canvas = document.createElement('canvas');
        this.canvas.setAttribute('aria-hidden', 'true');
        this.svg = element('svg', {class: 'tree', role: 'presentation'});
        this.layer = element('g');
        this.svg.append(this.layer);
        container.append(this.canvas, this.svg);
        this.shape = null;
        this.geometry = null;
        this.marks = new Map();
        this.heights = false;
        // Screen x = world x * sx + tx, screen y = world y * sy + ty.
        this.sx = 1;
        this.sy = 1;
        this.tx = 0;
        this.ty = 0;
        this.sy_least = 1;  // the down scale at which the levels fill the height
        this.moved_by_user = false;
        this.frame = 0;
        this.on_change = () => {};
        this.listen();
        new ResizeObserver(() => {
            if (!this.moved_by_user)
                this.fit_view();
            this.redraw();
        }).observe(container);
    }

    /// Draws shape (null: no tree to show) with marks (rank to class names).
    /// The view fits the tree unless the reader has zoomed or panned.
    show(shape, marks = new Map()) {
        this.shape = shape;
        this.geometry = shape ? place(shape) : null;
        this.marks = marks;
        if (!this.moved_by_user)
            this.fit_view();
        this.redraw();
    }

    set_heights(on) {
        this.heights = on;
        this.redraw();
    }

    /// Back to the whole tree.
    fit() {
        this.moved_by_user = false;
        this.fit_view();
        this.redraw();
    }

    /// Zooms by factor about the point (px, py) of the picture.
    zoom(factor, px = this.container.clientWidth / 2, py = this.container.clientHeight / 2) {
        const least = this.geometry ? Math.min(0.5, (this.container.clientWidth - 16) / this.geometry.width) / 2 : 1;
        const sx = Math.min(8, Math.max(least, this.sx * factor));
        const sy = Math.max(this.sy_least, Math.min(sx, 8));
        this.tx = px - (px - this.tx) * (sx / this.sx);
        this.ty = py - (py - this.ty) * (sy / this.sy);
        this.sx = sx;
        this.sy = sy;
        this.moved_by_user = true;
        this.redraw();
    }

    /// Shows the nodes of ranks (or the root, when there are none) at full
    /// size, in the middle of the picture; the whole tree when it is empty.
    zoom_to(ranks) {
        if (!this.geometry)
            return;
        if (this.shape.count === 0) {
            this.fit();
            return;
        }
        const shown = ranks.length > 0 ? ranks : [this.shape.parent.indexOf(-1)];
        const x = shown.reduce((sum, rank) => sum + this.geometry.cx[rank], 0) / shown.length;
        const y = shown.reduce((sum, rank) => sum + this.geometry.cy[rank], 0) / shown.length;
        this.sx = 1;
        this.sy = Math.max(this.sy_least, 1);
        this.tx = this.container.clientWidth / 2 - x * this.sx;
        this.ty = this.container.clientHeight / 2 - y * this.sy;
        this.moved_by_user = true;
        this.redraw();
    }

    pan(dx, dy) {
        this.tx += dx;
        this.ty += dy;
        this.moved_by_user = true;
        this.redraw();
    }

    /// The number of nodes drawn as elements now.
    drawn_nodes() {
        return this.layer.querySelectorAll('.node').length;
    }

    fit_view() {
        const w = this.container.clientWidth || 300;
        const h = this.container.clientHeight || 200;
        if (!this.geometry) {
            this.sx = this.sy = this.sy_least = 1;
            this.tx = this.ty = 0;
            return;
        }
        const {width, height} = this.geometry;
        this.sx = Math.min(1.4, (w - 16) / width);
        this.sy_least = Math.min(1.4, (h - 16) / height);
        this.sy = Math.max(this.sy_least, Math.min(this.sx, 8));
        this.tx = (w - width * this.sx) / 2;
        this.ty = Math.max(8, (h - height * this.sy) / 2);
    }

    redraw() {
        if (this.frame)
            return;
        this.frame = requestAnimationFrame(() => {
            this.frame = 0;
            this.draw();
            this.on_change();
        });
    }

    /// Draws at once (for tests and the first picture).
    draw_now() {
        if (this.frame) {
            cancelAnimationFrame(this.frame);
            this.frame = 0;
        }
        this.draw();
    }

    // The size nodes are drawn at: as their column allows across, as the
    // levels allow down.
    node_scale() {
        const {node_width} = this.geometry;
        return Math.min(1.4, this.sx * (node_width + 8) / node_width, this.sy * level_gap / (node_height * 2));
    }

    visible_ranks() {
        const {cx, cy, by_x, node_width} = this.geometry;
        const w = this.container.clientWidth;
        const h = this.container.clientHeight;
        const x0 = (-this.tx - node_width) / this.sx;
        const x1 = (w - this.tx + node_width) / this.sx;
        const y0 = (-this.ty - node_height * 2) / this.sy;
        const y1 = (h - this.ty + node_height * 2) / this.sy;
        let lo = 0;
        let hi = by_x.length;
        while (lo < hi) {
            const mid = (lo + hi) >> 1;
            if (cx[by_x[mid]] < x0)
                lo = mid + 1;
            else
                hi = mid;
        }
        const ranks = [];
        for (let i = lo; i < by_x.length && cx[by_x[i]] <= x1; i++) {
            const rank = by_x[i];
            if (cy[rank] >= y0 && cy[rank] <= y1)
                ranks.push(rank);
        }
        return ranks;
    }

    draw() {
        const w = this.container.clientWidth;
        const h = this.container.clientHeight;
        const ratio = window.devicePixelRatio || 1;
        this.canvas.width = Math.max(1, Math.round(w * ratio));
        this.canvas.height = Math.max(1, Math.round(h * ratio));
        this.svg.setAttribute('viewBox', `0 0 ${w} ${h}`);
        const context = this.canvas.getContext('2d');
        context.setTransform(ratio, 0, 0, ratio, 0, 0);
        context.clearRect(0, 0, w, h);
        if (!this.shape) {
            this.layer.replaceChildren();
            return;
        }
        const ranks = this.visible_ranks();
        const scale = this.node_scale();
        if (ranks.length <= detail_limit && scale >= 0.3) {
            this.draw_elements(ranks, scale, true);
            return;
        }
        this.draw_overview(context, ranks);
        this.draw_elements(ranks.filter((rank) => this.marks.has(rank)), Math.max(scale, 0.5), false);
    }

    screen_x(rank) {
        return this.geometry.cx[rank] * this.sx + this.tx;
    }

    screen_y(rank) {
        return this.geometry.cy[rank] * this.sy + this.ty;
    }

    draw_elements(ranks, scale, with_edges) {
        const shape = this.shape;
        const content = [];
        if (with_edges) {
            const segments = [];
            const shown = new Set(ranks);
            const point = (rank) => `${this.screen_x(rank).toFixed(1)} ${this.screen_y(rank).toFixed(1)}`;
            for (const rank of ranks) {
                const up = shape.parent[rank];
                if (up >= 0)
                    segments.push(`M${point(up)}L${point(rank)}`);
                for (const child of [shape.left[rank], shape.right[rank]])
                    if (child >= 0 && !shown.has(child))
                        segments.push(`M${point(rank)}L${point(child)}`);
            }
            if (segments.length > 0)
                content.push(element('path', {class: 'edge', d: segments.join('')}));
        }
        for (const rank of ranks) {
            const {group, parts} = node_parts(shape, this.geometry, rank, this.marks, this.heights);
            group.transform = `translate(${this.screen_x(rank).toFixed(1)} ${this.screen_y(rank).toFixed(1)}) ` +
                `scale(${scale.toFixed(3)})`;
            const g = element('g', group);
            for (const [name, attributes, text] of parts)
                g.append(element(name, attributes, text ?? null));
            content.push(g);
        }
        this.layer.replaceChildren(...content);
    }

    draw_overview(context, ranks) {
        const shape = this.shape;
        const style = getComputedStyle(this.container);
        context.strokeStyle = style.getPropertyValue('--edge').trim() || '#888';
        context.lineWidth = 1;
        context.beginPath();
        for (const rank of ranks) {
            const up = shape.parent[rank];
            if (up < 0)
                continue;
            context.moveTo(this.screen_x(up), this.screen_y(up));
            context.lineTo(this.screen_x(rank), this.screen_y(rank));
        }
        context.stroke();
        context.fillStyle = style.getPropertyValue('--node-stroke').trim() || '#333';
        const dot = Math.max(1, Math.min(3, 6 * this.sx));
        // Nodes less than a pixel apart are one dot: drawn once, however
        // many share it, as in the overview of a large tree most do.
        const width = this.container.clientWidth;
        const height = this.container.clientHeight;
        const taken = new Uint8Array(width * height);
        for (const rank of ranks) {
            const x = Math.round(this.screen_x(rank));
            const y = Math.round(this.screen_y(rank));
            if (x < 0 || y < 0 || x >= width || y >= height || taken[y * width + x])
                continue;
            taken[y * width + x] = 1;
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
        this.container.addEventListener('keydown', (event) => {
            const step = 60;
            const actions = {
                ArrowLeft: () => this.pan(step, 0),
                ArrowRight: () => this.pan(-step, 0),
                ArrowUp: () => this.pan(0, step),
                ArrowDown: () => this.pan(0, -step),
                '+': () => this.zoom(1.5),
                '=': () => this.zoom(1.5),
                '-': () => this.zoom(1 / 1.5),
                '0': () => this.fit(),
            };
            const action = actions[event.key];
            if (action && !event.ctrlKey && !event.metaKey && !event.altKey) {
                event.preventDefault();
                action();
            }
        });
    }
}
