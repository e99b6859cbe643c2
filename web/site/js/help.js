// The help panel: what the colours and the controls mean, and the four
// rotation cases, each drawn by the page from trees the program itself made
// (a session of its own, run when the panel first opens, then released).
import {mark_meanings, mark_order} from './palette.js';
import {make_scene} from './scene.js';
import {svg_text} from './svg_file.js';
import {Timeline} from './timeline.js';

// Three inserts make each case: the third leaves the first out of balance.
const cases = [
    {name: 'Left-left', values: [30, 20, 10]},
    {name: 'Right-right', values: [10, 20, 30]},
    {name: 'Left-right', values: [30, 10, 20]},
    {name: 'Right-left', values: [10, 30, 20]},
];

const encoder = new TextEncoder();

// The case's steps, from a program whose tree is empty, which is empty again
// after.
async function case_steps(timeline, values) {
    let steps = null;
    for (const value of values)
        ({steps} = await timeline.run(encoder.encode(`insert ${value}\n`)));
    for (const value of values)
        await timeline.run(encoder.encode(`delete ${value}\n`));
    return steps.steps;
}

function arrow() {
    const made = document.createElement('span');
    made.className = 'arrow';
    made.textContent = '→';
    made.setAttribute('aria-hidden', 'true');
    return made;
}

function picture(step, lay_out, alt) {
    const image = document.createElement('img');
    const scene = make_scene(step, lay_out(step.tree), {heights: true, note_room: true});
    image.src = `data:image/svg+xml;charset=utf-8,${encodeURIComponent(svg_text(scene))}`;
    image.alt = alt;
    return image;
}

export class Help {
    /// elements: {dialog, colours (a list), cases (their container)}.
    constructor(elements) {
        this.elements = elements;
        this.drawn = false;
    }

    /// Opens the help; the first time, fills in the colours and draws the
    /// cases with code, the program, and lay_out, tree_layout.js's.
    async open(code, lay_out) {
        const {dialog, colours, cases: container} = this.elements;
        if (!dialog.open)
            dialog.showModal();
        if (this.drawn)
            return;
        this.drawn = true;
        colours.replaceChildren(...[...mark_order].reverse().map((name) => {
            const item = document.createElement('li');
            item.className = `key ${name}`;
            item.textContent = mark_meanings[name];
            return item;
        }));
        try {
            await draw_cases(container, code, lay_out);
        } catch (error) {
            container.textContent = `The cases could not be drawn: ${error.message}`;
            this.drawn = false;
        }
    }
}

// Fills container with the four cases: for each, the tree out of balance and
// the tree after each rotation (a double rotation's two halves, the tree
// between them too), and what the steps say.
async function draw_cases(container, code, lay_out) {
    const timeline = await Timeline.start(code);
    try {
        const figures = [];
        for (const {name, values} of cases) {
            const steps = await case_steps(timeline, values);
            const unbalanced = steps.find((step) => step.kind === 'unbalanced');
            const rotations = steps.filter((step) => step.kind === 'rotation');
            const figure = document.createElement('figure');
            figure.className = `pictures-${1 + rotations.length}`;
            const caption = document.createElement('figcaption');
            const turns = rotations.map((step, at) => (at === 0 ? step.label : step.label.toLowerCase()));
            caption.textContent = `${name}: insert ${values.join(', ')}. ${turns.join(', then ')}.`;
            const text = document.createElement('p');
            text.textContent = [unbalanced, ...rotations].map((step) => step.text).join(' ');
            figure.append(caption, picture(unbalanced, lay_out, unbalanced.text));
            for (const step of rotations)
                figure.append(arrow(), picture(step, lay_out, step.text));
            figure.append(text);
            figures.push(figure);
        }
        container.replaceChildren(...figures);
    } finally {
        timeline.release();
    }
}
