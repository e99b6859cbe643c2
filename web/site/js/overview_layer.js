// The picture's overview layer: a frame of a large tree, or of nodes too
// small to read, drawn on a canvas as edges and dots, whatever the tree's
// size; the picture draws the marked nodes over it as elements.
import {current_palette} from './palette.js';

export class OverviewLayer {
    /// canvas: the element to draw on.
    constructor(canvas) {
        this.canvas = canvas;
        // Per pixel, kept from frame to frame: see draw.
        this.pixels = {size: 0, drawn_from: new Int32Array(1), taken: new Uint8Array(1)};
    }

    /// Clears the canvas, sized to w by h pixels at the device's ratio, and
    /// gives its context.
    clear(w, h, ratio) {
        const canvas = this.canvas;
        if (canvas.width !== Math.round(w * ratio) || canvas.height !== Math.round(h * ratio)) {
            canvas.width = Math.max(1, Math.round(w * ratio));
            canvas.height = Math.max(1, Math.round(h * ratio));
        }
        const context = canvas.getContext('2d');
        context.setTransform(ratio, 0, 0, ratio, 0, 0);
        context.clearRect(0, 0, w, h);
        return context;
    }

    /// Draws glide's frame, the nodes of shown at (at.x, at.y) in a picture
    /// w by h, zoomed to scale across, on context (from clear).
    draw(context, glide, frame, at, shown, w, h, scale) {
        const palette = current_palette();
        const {from, to, steady, entering, leaving} = glide;
        // An edge within a pixel, as most of a large tree's are in the
        // overview, is not drawn: its nodes' dots cover it. Nor is one whose
        // ends fall on the pixels of an edge drawn already, as the lower
        // levels' edges of a large tree mostly do: for each pixel, the pixel
        // of the upper end of the last edge drawn down to it (and 1 more).
        const {drawn_from, taken} = this.cleared_pixels(Math.max(1, w * h));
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
        stroke(entering, to, frame.arriving);
        stroke(leaving, from, frame.leaving);
        context.globalAlpha = 1;
        context.fillStyle = palette['node-stroke'];
        const dot = Math.max(1, Math.min(3, 6 * to.node_width * scale / to.column));
        // Nodes less than a pixel apart are one dot: drawn once, however
        // many share it, as in the overview of a large tree most do.
        for (const id of shown) {
            const x = Math.round(at.x[id]);
            const y = Math.round(at.y[id]);
            if (x < 0 || y < 0 || x >= w || y >= h || taken[y * w + x])
                continue;
            taken[y * w + x] = 1;
            context.fillRect(x - dot / 2, y - dot / 2, dot, dot);
        }
    }

    // The arrays of size pixels, cleared.
    cleared_pixels(size) {
        if (this.pixels.size !== size)
            this.pixels = {size, drawn_from: new Int32Array(size), taken: new Uint8Array(size)};
        this.pixels.drawn_from.fill(0);
        this.pixels.taken.fill(0);
        return this.pixels;
    }
}
