// "Check my program": a student's own tree program against this one, as
// avltree-diff checks it, by avltree-diff's own C++ in the layout module
// (answer_check.cpp). The page offers the session's commands with a list
// after every line; the student runs their program on them and drops, pastes
// or chooses what it wrote; the page runs the program on the same lines and
// shows avltree-diff's answer: its report, the line where their trees part
// from the program's, and both trees side by side with the parting node
// marked. Then the page goes to that line's steps.
import create_layout from '../layout.js';
import {start_program} from './run.js';

/// What the download is called, and the names the report gives.
export const check_script_name = 'avltree-check.txt';
const session_name = 'the session';
const their_name = 'your program';
// The names of DifferenceKind (tree_diff.h), in its order, for the page's
// data-kind.
const kind_names = ['none', 'subtree_missing', 'subtree_extra', 'value_elsewhere', 'balance_broken',
    'equal_values_other_side'];
// A tree of more nodes is not drawn: the report draws the part around the
// parting.
const most_drawn_nodes = 2000;
const node_gap = 40;
const level_gap = 50;
const radius = 15;
const svg_ns = 'http://www.w3.org/2000/svg';

export class Check {
    /// elements: {box, script, output, file, chosen, run, outcome, trees,
    /// report}; hooks: {commands() (the session's lines' bytes), code() (the
    /// compiled program), memory_limit() (in bytes), locate_file(name) (the
    /// layout module's files), download(name, type, parts), go_to(line)}.
    constructor(elements, hooks) {
        this.elements = elements;
        this.hooks = hooks;
        this.theirs = null;  // {name, bytes} of a file dropped or chosen
        elements.script.addEventListener('click', () => this.offer_script());
        elements.run.addEventListener('click', () => this.check());
        elements.output.addEventListener('input', () => this.take_file(null));
        elements.file.addEventListener('change', () => this.take_file(elements.file.files[0] ?? null));
        // Dropped here, a file is their output, not a script to run.
        elements.box.addEventListener('dragover', (event) => {
            event.preventDefault();
            event.stopPropagation();
        });
        elements.box.addEventListener('drop', (event) => {
            event.preventDefault();
            event.stopPropagation();
            document.body.classList.remove('dragging');
            this.take_file(event.dataTransfer.files[0] ?? null);
        });
    }

    async offer_script() {
        const module = await this.module();
        if (check_script(module, this.hooks.commands(), this.elements.outcome) !== null)
            this.hooks.download(check_script_name, 'text/plain', [text_out(module)]);
    }

    async take_file(file) {
        this.theirs = file === null ? null : {name: file.name, bytes: new Uint8Array(await file.arrayBuffer())};
        this.elements.chosen.textContent = file === null ? '' :
            `${file.name}, ${this.theirs.bytes.length.toLocaleString('en')} bytes`;
        if (file !== null)
            this.elements.output.value = '';
    }

    /// Checks what their program wrote; resolves once the answer is shown.
    async check() {
        const {outcome, report} = this.elements;
        const theirs = this.theirs?.bytes ?? new TextEncoder().encode(this.elements.output.value);
        const commands = this.hooks.commands();
        if (commands.length === 0 || this.hooks.code() === null) {
            show_outcome(outcome, commands.length === 0 ? 'The session has no lines to check yet.' :
                'The program is still loading.', {});
            return;
        }
        show_outcome(outcome, 'Running the program on the same lines…', {});
        report.hidden = true;
        this.elements.trees.hidden = true;
        try {
            const module = await this.module();
            const script = check_script(module, commands, outcome);
            if (script === null)
                return;
            const ours = await this.our_output(text_out(module));
            const found = module._check_answers(script, commands.length, copy_in(module, ours.bytes), ours.bytes.length,
                ours.status, copy_in(module, theirs), theirs.length, c_string(module, session_name),
                c_string(module, their_name));
            const line = module._check_line();
            const kind = kind_names[module._check_kind()] ?? '';
            report.textContent = new TextDecoder().decode(text_out(module));
            report.hidden = false;
            this.show_trees(module);
            const shown_line = line.toLocaleString('en');
            show_outcome(outcome, [
                'Your program agrees with avltree on every line.',
                `Your program parts from avltree after line ${shown_line}.`,
                `Your program's output stops before its answer to line ${shown_line} is whole.`,
                'avltree itself could not run these lines, as its report says.'][found],
            {line: found === 0 ? '' : String(line), kind, found: ['agree', 'parted', 'stopped', 'failed'][found]});
            if (found !== 0 && line > 0)
                await this.hooks.go_to(line - 1);
            outcome.scrollIntoView({block: 'start'});
        } catch (error) {
            show_outcome(outcome, `The check could not be made: ${error.message ?? error}`, {found: 'error'});
        }
    }

    // A module of its own for each check, whose memory goes with it.
    module() {
        return create_layout({locateFile: this.hooks.locate_file});
    }

    // What the program writes for input, and its exit status.
    async our_output(input) {
        const program = await start_program(this.hooks.code(), {memory_limit: this.hooks.memory_limit(),
            terminal: false});
        try {
            const parts = [...program.startup_output, ...(await program.send(input)).output];
            const end = await program.end();
            parts.push(...end.output);
            const bytes = await new Blob(parts.filter(({fd}) => fd === 1).map((part) => part.bytes)).arrayBuffer();
            return {bytes: new Uint8Array(bytes), status: end.ended.status ?? 1};
        } finally {
            program.release();
        }
    }

    show_trees(module) {
        const {trees} = this.elements;
        trees.replaceChildren();
        const sides = [0, 1].map((side) => module._check_tree_size(side));
        trees.hidden = module._check_kind() < 0;
        if (trees.hidden)
            return;
        for (const [side, title] of [[0, 'avltree'], [1, 'Your program']]) {
            const figure = document.createElement('figure');
            const caption = document.createElement('figcaption');
            caption.textContent = title;
            figure.append(caption);
            figure.append(sides[side] > most_drawn_nodes ?
                Object.assign(document.createElement('p'), {textContent: `${sides[side].toLocaleString('en')} ` +
                    'nodes, too many to draw here: the report shows them around the node where the trees part.'}) :
                draw_tree(module, side));
            trees.append(figure);
        }
    }
}

// Makes the check's input for commands in the module, and gives where the
// commands are; null, as the page says, when the session is too large.
function check_script(module, commands, outcome) {
    const script = copy_in(module, commands);
    if (module._make_check_script(script, commands.length))
        return script;
    show_outcome(outcome, 'The session\'s trees are too large to list after every line: avltree-diff lists them ' +
        'after every line while they hold about a million values in all. Check a shorter session.', {found: 'large'});
    return null;
}

// Copies bytes into the module's memory; the module goes with its check.
function copy_in(module, bytes) {
    const at = module._malloc(Math.max(1, bytes.length));
    if (at === 0)
        throw new Error('not enough memory');
    module.HEAPU8.set(bytes, at);
    return at;
}

const c_string = (module, text) => copy_in(module, new TextEncoder().encode(`${text}\0`));

const text_out = (module) => module.HEAPU8.slice(module._check_text(), module._check_text() + module._check_text_size());

function show_outcome(element, text, {line = '', kind = '', found = ''}) {
    element.textContent = text;
    Object.assign(element.dataset, {line, kind, found});
}

// Side's tree after the line found, as an SVG picture: each node where the
// layout puts it, those that differ outlined, the one where they part marked.
function draw_tree(module, side) {
    const count = module._check_tree_size(side);
    const ints = (pointer) => module.HEAP32.slice(pointer >> 2, (pointer >> 2) + count);
    const values = ints(module._check_tree_values(side));
    const lefts = ints(module._check_tree_lefts(side));
    const rights = ints(module._check_tree_rights(side));
    const differs = module.HEAPU8.slice(module._check_tree_differs(side), module._check_tree_differs(side) + count);
    const parting = module._check_tree_parting(side);
    const svg = document.createElementNS(svg_ns, 'svg');
    svg.classList.add('check-tree');
    svg.dataset.side = side === 0 ? 'here' : 'there';
    if (count === 0 || !module._lay_out_shape(count, module._check_tree_root(side), module._check_tree_lefts(side),
        module._check_tree_rights(side))) {
        svg.setAttribute('viewBox', `0 0 ${4 * radius} ${2 * radius}`);
        svg.append(svg_element('text', {x: 2 * radius, y: radius, class: 'empty'}, 'empty'));
        return svg;
    }
    const xs = module.HEAPF64.slice(module._shape_xs() >> 3, (module._shape_xs() >> 3) + count);
    const depths = ints(module._shape_depths());
    // Half a node's room more each side, and a level more below, for an
    // empty place marked beside the outermost node or below the deepest.
    const margin = radius + 4 + node_gap / 2;
    const at = (node) => ({x: margin + xs[node] * node_gap, y: radius + 4 + depths[node] * level_gap});
    const width = module._shape_width() * node_gap + 2 * margin;
    const height = module._shape_levels() * level_gap + 2 * (radius + 4);
    svg.setAttribute('viewBox', `0 0 ${width} ${height}`);
    svg.setAttribute('width', String(width));
    for (let node = 0; node < count; node++)
        for (const child of [lefts[node], rights[node]])
            if (child >= 0)
                svg.append(svg_element('line', {x1: at(node).x, y1: at(node).y, x2: at(child).x, y2: at(child).y}));
    if (parting < 0 && module._check_kind() > 0) {
        // Nothing here where the trees part: the empty place below its
        // parent, or the root's, is marked.
        const place = empty_place(module, lefts, rights, module._check_tree_root(side));
        const {x, y} = place.parent < 0 ? {x: width / 2, y: radius + 4 - level_gap} : at(place.parent);
        svg.append(svg_element('circle', {class: 'parting empty', r: radius,
            cx: x + (place.parent < 0 ? 0 : (place.right ? 0.5 : -0.5) * node_gap), cy: y + level_gap}));
    }
    for (let node = 0; node < count; node++) {
        const group = svg_element('g', {class: ['node', differs[node] ? 'differs' : '', node === parting ? 'parting' :
            ''].join(' ').trim(), 'data-value': values[node]});
        group.append(svg_element('circle', {cx: at(node).x, cy: at(node).y, r: radius}));
        group.append(svg_element('text', {x: at(node).x, y: at(node).y}, String(values[node])));
        svg.append(group);
    }
    return svg;
}

// The node whose child is missing on the way to where the trees part (-1:
// the tree is empty), and on which side.
function empty_place(module, lefts, rights, root) {
    const path = module.HEAPU8.slice(module._check_path(), module._check_path() + module._check_path_size());
    let parent = -1;
    let node = root;
    for (const step of path) {
        if (node < 0)
            break;
        parent = node;
        node = step ? rights[node] : lefts[node];
    }
    return {parent, right: path[path.length - 1] === 1};
}

function svg_element(name, attributes, text = null) {
    const element = document.createElementNS(svg_ns, name);
    for (const [key, value] of Object.entries(attributes))
        element.setAttribute(key, String(value));
    if (text !== null)
        element.textContent = text;
    return element;
}
