// The picture's view: where the world of a scene (scene.js's units) shows
// on the screen, as one value, a scale and a translation, with apply and
// invert, as d3-zoom's transform is. Across and down have scales of their
// own (see picture.js): screen x = world x * sx + tx, screen y = world y *
// sy + ty. Views are never changed once made.

export class View {
    constructor(sx, sy, tx, ty) {
        this.sx = sx;
        this.sy = sy;
        this.tx = tx;
        this.ty = ty;
        Object.freeze(this);
    }

    /// The screen point [x, y] of a world point.
    apply([x, y]) {
        return [x * this.sx + this.tx, y * this.sy + this.ty];
    }

    /// The world point [x, y] of a screen point.
    invert([x, y]) {
        return [(x - this.tx) / this.sx, (y - this.ty) / this.sy];
    }

    /// This view with scales sx and sy, the screen point (px, py) standing
    /// still.
    scaled_about(sx, sy, px, py) {
        return new View(sx, sy, px - (px - this.tx) * (sx / this.sx), py - (py - this.ty) * (sy / this.sy));
    }

    /// This view moved by (dx, dy) screen pixels.
    moved(dx, dy) {
        return new View(this.sx, this.sy, this.tx + dx, this.ty + dy);
    }

    /// The view a fraction t of the way from this one to to.
    toward(to, t) {
        const lerp = (a, b) => a + (b - a) * t;
        return new View(lerp(this.sx, to.sx), lerp(this.sy, to.sy), lerp(this.tx, to.tx), lerp(this.ty, to.ty));
    }
}

View.identity = new View(1, 1, 0, 0);

// The largest scale a fit gives, and the margin it leaves, in pixels. A
// small tree, drawn at the largest scale, still grows as the browser zooms
// in, its picture's height allowing (laptops at 150% and 200% do).
const largest_fit = 2.2;
export const fit_margin = 12;

/// The view that fits a world box {left, top, right, bottom} in a picture w
/// by h pixels: the levels fill the height, and the nodes, drawn at the
/// scale across, fit the width and the height both.
export function fitted_view({left, top, right, bottom}, w, h) {
    const [width, height] = [right - left, bottom - top];
    const sy = Math.min(largest_fit, (h - 2 * fit_margin) / height);
    const sx = Math.min(sy, (w - 2 * fit_margin) / width);
    return new View(sx, sy, (w - width * sx) / 2 - left * sx, Math.max(fit_margin, (h - height * sy) / 2) - top * sy);
}

/// The view that draws the nodes of a world box at scale least at the
/// smallest, the levels filling the height where they can, in a picture w by
/// h pixels: each way the box then fits, it stands in the middle; each way
/// it does not, the picture shows the part about the world point [x, y],
/// as near the middle as the box's ends allow.
export function panned_view(box, w, h, least, [x, y]) {
    const sx = least;
    const sy = Math.max(least, fitted_view(box, w, h).sy);
    return new View(sx, sy, placed(box.left, box.right, sx, w, x), placed(box.top, box.bottom, sy, h, y));
}

// The translation along a screen's axis size pixels long that places the
// world from low to high, at scale: in the middle when it fits; else with
// the world point at as near the middle as the world's ends allow, neither
// end further in than the margin.
function placed(low, high, scale, size, at) {
    const span = (high - low) * scale;
    if (span <= size)
        return (size - span) / 2 - low * scale;
    return Math.min(fit_margin - low * scale, Math.max(size - fit_margin - high * scale, size / 2 - at * scale));
}

/// The smallest scale across a zoom may give, for a world width in a
/// picture w pixels wide.
export function least_zoom(width, w) {
    return Math.min(0.5, (w - 2 * fit_margin) / width) / 2;
}
