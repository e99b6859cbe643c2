// The picture's input gestures: a drag pans, two fingers pinch to zoom, the
// wheel zooms about the pointer, a tap or a click that does not move is a
// tap, and with the picture focused, Shift and the arrow keys pan, + and -
// zoom and 0 fits the whole tree again. Each calls the picture's own pan,
// zoom, tap and fit (picture.js); the arrow keys without Shift are the
// player's (controls.js).

/// How far the keys pan, in pixels, and how much a zoom step zooms (the
/// zoom buttons' step too).
const pan_step = 60;
export const zoom_step = 1.5;
// How far a pointer may move, in pixels, and still tap.
const tap_slop = 6;

/// Listens on container for the gestures, and calls picture's pan(dx, dy),
/// zoom(factor, px, py), tap(px, py) and fit().
export function listen_for_gestures(container, picture) {
    const pointers = new Map();
    let pinch = 0;
    // Where the one pointer down went down, while it may still tap.
    let tapping = null;
    container.addEventListener('pointerdown', (event) => {
        container.setPointerCapture(event.pointerId);
        pointers.set(event.pointerId, [event.clientX, event.clientY]);
        tapping = pointers.size === 1 ? [event.clientX, event.clientY] : null;
    });
    const release = (event) => {
        pointers.delete(event.pointerId);
        pinch = 0;
    };
    container.addEventListener('pointerup', (event) => {
        release(event);
        if (tapping !== null && pointers.size === 0) {
            const box = container.getBoundingClientRect();
            picture.tap(event.clientX - box.left, event.clientY - box.top);
        }
        tapping = null;
    });
    container.addEventListener('pointercancel', (event) => {
        release(event);
        tapping = null;
    });
    container.addEventListener('pointermove', (event) => {
        const last = pointers.get(event.pointerId);
        if (!last)
            return;
        // A pointer that may still tap stays where it went down until it
        // moves too far for a tap; then the drag pans from there.
        if (tapping !== null && Math.hypot(event.clientX - tapping[0], event.clientY - tapping[1]) <= tap_slop)
            return;
        tapping = null;
        pointers.set(event.pointerId, [event.clientX, event.clientY]);
        if (pointers.size === 1) {
            picture.pan(event.clientX - last[0], event.clientY - last[1]);
        } else if (pointers.size === 2) {
            const [a, b] = [...pointers.values()];
            const distance = Math.hypot(a[0] - b[0], a[1] - b[1]);
            const box = container.getBoundingClientRect();
            if (pinch > 0)
                picture.zoom(distance / pinch, (a[0] + b[0]) / 2 - box.left, (a[1] + b[1]) / 2 - box.top);
            pinch = distance;
        }
    });
    container.addEventListener('wheel', (event) => {
        event.preventDefault();
        const box = container.getBoundingClientRect();
        picture.zoom(Math.exp(-event.deltaY / 300), event.clientX - box.left, event.clientY - box.top);
    }, {passive: false});
    container.addEventListener('keydown', (event) => {
        const pans = {ArrowLeft: [pan_step, 0], ArrowRight: [-pan_step, 0], ArrowUp: [0, pan_step],
            ArrowDown: [0, -pan_step]};
        const actions = {'+': () => picture.zoom(zoom_step), '=': () => picture.zoom(zoom_step),
            '-': () => picture.zoom(1 / zoom_step), '0': () => picture.fit()};
        if (event.ctrlKey || event.metaKey || event.altKey)
            return;
        const action = event.shiftKey && pans[event.key] ? () => picture.pan(...pans[event.key]) : actions[event.key];
        if (action) {
            event.preventDefault();
            event.stopPropagation();
            action();
        }
    });
}
