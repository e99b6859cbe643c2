// The steps a learner sees of one line: what the program read in it, and
// each moment of each command it ran, as the tree's own events tell them
// (record.js), each with its tree, its marks and its text. Knows nothing of
// the page.
//
// A step is {kind, label, text, tree, marks, piece}: kind is one of the
// names below, label a few words for a list of the steps, text what a
// teacher would say, tree the tree it shows, marks a Map from id to the
// names of that node's marks, and piece the number of the line's piece it
// belongs to (a line longer than the program reads at once is read in
// pieces, each a command line of its own). A step of an insert or a delete
// also holds command ('insert' or 'delete') and start, the tree when the
// command began; and what it tells, by id, for whoever asks it of the step
// (a learner's answer checked, say): below, after each kind.
//
// The texts name a node by its value, and where other nodes hold that value
// too, by its place among them, as the picture numbers them ("the second
// 10"; naming.js).
//
// Kinds, and the marks they set:
//   search         the way down from the root: 'path' on each node passed
//                  (way), 'found' on the node holding the value to delete
//                  (node)
//   leaf           'new' on the new leaf (node), just linked below parent
//                  (-1: as the root): its height is set on the way back up
//   heights        'refreshed' on each node whose height the walk back up
//                  changed, 'new' on the leaf; heights_on, the nodes the
//                  walk passes, whose heights and balances the picture shows
//   unbalanced     'pivot' on the node out of balance (node), 'refreshed' on
//                  the heights changed on the way up to it; heights_on as
//                  for heights; subtrees, the heights of node's two
//                  subtrees, {node, left, right}; case, 'left-right' or the
//                  like
//   rotation       'pivot' on the node that was out of balance, 'moved' on
//                  the other nodes the rotation relinked; a rotation toward
//                  direction ('left' or 'right') at node; half, 1 or 2, for
//                  the two halves of a double rotation
//   predecessor    'found' on the node whose value goes (node),
//                  'predecessor' on the node whose value takes its place
//                  (predecessor)
//   unlinked       'unlinked' on the node that goes (node), which this
//                  step's tree no longer holds: it stands where the step
//                  before has it
//   absent         'path' as for search (way): the value is not in the tree
//   final          the tree after the command ('new' on an inserted node)
//   list, blank, not_a_command, out_of_memory, unrecorded: the tree as it is
// and the page's own, for where the program ran nothing:
//   start          the empty tree, before the first line
//   stopped        the tree before the line during which the program stopped
//   not_run        the tree after the last line that ran, for a line after it
// A search, a leaf, an unlinked and an absent step also hold the command's
// value, as value.
//
// Heights and balances are written as avltree-dot --heights writes them:
// "h3 b+1" is height 3, the right subtree a level taller than the left.
import {printable} from './bytes.js';
import {node_name} from './naming.js';
import {outside} from './outside_text.js';
import {piece_intro, reading_remarks} from './reading_text.js';
import {empty_tree, parents_of, rotated as rotated_tree, Tree} from './tree.js';

const balance_label = (balance) => `b${balance > 0 ? '+' : ''}${balance}`;

/// A node's height and balance, as "h3 b+1", "h1 b0" or "h2 b-1".
export function height_label(height, balance) {
    return `h${height} ${balance_label(balance)}`;
}

/// A node's two subtrees' heights side by side, and its balance: "left 2,
/// right 0: b-2".
export function subtrees_label({left, right}) {
    return `left ${left}, right ${right}: ${balance_label(right - left)}`;
}

/// The steps of one line, from:
///   before     the tree before it
///   pieces     [{bytes, reading}]: the line's pieces, each as the program
///              reads it (see watch.read_piece)
///   events     the replayed events of its step (record.replay_record)
///   after      the tree after it (the last known, when the program ended)
///   complete   false when the record lost the line's last events
///   ended      how the program ended during the line, or null
///   commands   the program's commands (watch.command_table), whose rows
///              the readings name
/// The program says which of its commands a line's word is; the page tells
/// insert, delete and list step by step, and any other command of the
/// program's by the tree after it.
export function line_steps({before, pieces, events, after, complete = true, ended = null, commands}) {
    const steps = [];
    const line_length = pieces.reduce((n, {bytes}) => n + bytes.length, 0);
    // Where the pieces so far leave the tree, the record, and the line.
    let at = {tree: before, next: 0, offset: 0};
    pieces.forEach(({bytes, reading}, piece) => {
        const intro = piece_intro(pieces.length, piece, at.offset, bytes.length, line_length) +
            reading_remarks(reading);
        const command = reading.row >= 0 ? commands[reading.row].word : null;
        let made;
        if (command === 'insert' || command === 'delete') {
            ({made, ...at} = changing_steps(command, reading, intro, at, {events, after, complete, ended}));
        } else if (command === 'list' || command === null) {
            made = [other_step(at.tree, command, printable(reading.command), intro, commands)];
        } else {
            made = [plain_step('unrecorded', capital(command), after, `${intro}“${command}” is a command ` +
                'of the program\'s that this page does not show step by step: here is the tree after the line.')];
            at = {...at, tree: after, next: events.length};
        }
        at.offset += bytes.length;
        for (const step of made)
            steps.push({...step, piece});
    });
    return steps;
}

// A step with no marks, of the line's first piece.
const plain_step = (kind, label, tree, text) => ({kind, label, text, tree, marks: new Map(), piece: 0});

/// The step before the first of a session's lines (lines: their number).
export function start_step(lines) {
    return plain_step('start', 'The empty tree', empty_tree,
        lines === 0 ? 'The tree is empty. Type a command.' : 'The empty tree, before the first line.');
}

/// The step of the line during which the program stopped (a failed check,
/// or the runtime's stop), showing tree, the tree before it.
export function stopped_step(tree) {
    return plain_step('stopped', 'Stopped', tree, 'The program stopped during this line; this is the tree before it.');
}

/// The step of a line after the one the program ended in, ended being the
/// timeline's ({at, between}): stopped, whether it stopped rather than
/// ended; last_run, the last line that ran (-1: none), whose tree is tree.
export function not_run_step(tree, {at, between}, stopped, last_run) {
    const number = (index) => (index + 1).toLocaleString('en');
    return plain_step('not_run', 'Not run', tree, `Not run: the program had ${stopped ? 'stopped' : 'ended'} ` +
        `${between ? 'after' : 'during'} line ${number(at)}. ` + (last_run >= 0 ?
        `This is the tree after line ${number(last_run)}, the last that ran.` :
        'This is the empty tree, before the first line.'));
}

/// The step where the program runs out of memory, its tree tree, in piece:
/// for a new node (intro: what to say first), or, with reading_on, to read
/// on after the piece's commands.
export function out_of_memory_step(tree, {piece = 0, intro = '', reading_on = false} = {}) {
    const why = reading_on ? 'Then there is no memory left to read on' : 'There is no memory left for a new node';
    return {...plain_step('out_of_memory', 'Out of memory', tree,
        `${intro}${why}: the program writes its failure report, frees everything and ends.`), piece};
}

// The steps of an insert or a delete, from where the line's pieces before it
// left the tree (at.tree) and the record (at.next: its first event not yet
// told); and where this one leaves them.
function changing_steps(word, reading, intro, at, {events, after, complete, ended}) {
    const {tree, next, offset} = at;
    const start = events[next];
    const ours = start !== undefined &&
        (word === 'insert' ? start.kind === 'linked' : start.kind === 'removing' && start.value === reading.value);
    const end = ours ? command_end(events, next) : next;
    if (ours && end < events.length) {
        const last = tree_as_left(events[end]);
        const make = word === 'insert' ? insert_steps : delete_steps;
        const made = make(tree, events.slice(next, end), last, intro).map((step) =>
            ({...step, command: word, start: tree}));
        return {made, tree: last, next: end, offset};
    }
    if (word === 'insert' && !ours && ended !== null)
        return {made: [out_of_memory_step(tree, {intro})], tree, next, offset};
    if (ours || !complete && next === events.length) {
        const why = ended !== null ? 'The program ended before the page could record all of this line' :
            'This line changes the tree more than the page records step by step';
        return {made: [plain_step('unrecorded', 'Not recorded', after, `${intro}${why}: here is the tree after it.`)],
            tree: after, next: events.length, offset};
    }
    if (word === 'delete')
        return {made: [absent_step(tree, reading.value, intro)], tree, next, offset};
    throw new Error('an insert that made no node, and the program goes on');
}

// Where the command starting at events[start] ends: at the next command's
// first event, or at the step's end.
function command_end(events, start) {
    let end = start + 1;
    while (end < events.length && !['linked', 'removing', 'ended'].includes(events[end].kind))
        end++;
    return end;
}

// The tree as a command left it, from the event after it: the step's end, a
// removal (which has changed nothing yet), or a new leaf, without the leaf
// (above which no height is refreshed yet).
function tree_as_left(event) {
    if (event.kind !== 'linked')
        return event.tree;
    const {tree, node} = event;
    const left = tree.left.slice();
    const right = tree.right.slice();
    const parent = way_to(tree, node).at(-1) ?? -1;
    if (parent < 0)
        return new Tree({...tree, root: -1, size: 0, left, right});
    (left[parent] === node ? left : right)[parent] = -1;
    return new Tree({root: tree.root, size: tree.size - 1, value: tree.value, height: tree.height, left, right});
}

// The ids from the root down to id's parent, in tree ([] for the root):
// found by going down toward id's value, and below a node that holds that
// value too, on both its sides, so that a large tree is not walked whole.
function way_to(tree, id) {
    const value = tree.value[id];
    // Depth first, without recursion: each entry a node, and the way to it.
    const stack = [[tree.root, []]];
    while (stack.length > 0) {
        const [at, way] = stack.pop();
        if (at === id)
            return way;
        if (at < 0)
            continue;
        const here = tree.value[at];
        const below = [...way, at];
        if (value !== here)
            stack.push([value < here ? tree.left[at] : tree.right[at], below]);
        else
            stack.push([tree.right[at], below], [tree.left[at], below]);
    }
    return [];
}

const marks_of = (pairs) => {
    const marks = new Map();
    for (const [id, name] of pairs)
        if (id >= 0)
            marks.set(id, [...(marks.get(id) ?? []), name]);
    return marks;
};

// What each comparison on the way down from the root decides, to the node
// at the way's end (its last node's child, or the node found); each node
// named by name(id).
function way_down_text(tree, way, value, to, name) {
    const parts = way.map((id, at) => {
        const here = tree.value[id];
        const next = at + 1 < way.length ? way[at + 1] : to;
        const goes_left = next >= 0 ? tree.left[id] === next : value < here;
        const relation = value < here ? 'smaller' : value > here ? 'larger' : 'equal';
        const side = goes_left ? 'left' : 'right';
        const start = at === 0 ? `Start at the root, ${name(id)}` : `At ${name(id)}`;
        if (relation === 'equal')
            return `${start}: ${value} is equal, and equal values go ${side}.`;
        return `${start}: ${value} is ${relation}, so go ${side}.`;
    });
    return parts.join(' ');
}

const side_word = (tree, parent, id) => (tree.left[parent] === id ? 'left' : 'right');
// How the texts of a step showing tree name its nodes.
const namer = (tree) => (id) => node_name(tree, id);
const capital = (text) => text[0].toUpperCase() + text.slice(1);
const sentences = (...parts) => parts.filter((part) => part !== '').join(' ');

function insert_steps(before, events, last, intro) {
    const [linked, ...rest] = events;
    const leaf = linked.node;
    const value = linked.value;
    const way = way_to(linked.tree, leaf);
    const parent = way.length > 0 ? way[way.length - 1] : -1;
    const steps = [];
    const at_leaf = namer(linked.tree);
    const side = side_word(linked.tree, parent, leaf);
    const place = parent < 0 ? `The tree is empty: ${value} becomes the root.` :
        `${capital(namer(before)(parent))} has no ${side} child: ${value} goes there.`;
    steps.push({kind: 'search', label: `Search for ${value}'s place`, value, tree: before, way,
        marks: marks_of(way.map((id) => [id, 'path'])),
        text: intro + sentences(`Insert ${value}.`, way_down_text(linked.tree, way, value, leaf, namer(before)),
            place)});
    steps.push({kind: 'leaf', label: `New leaf ${value}`, value, tree: linked.tree, node: leaf, parent,
        marks: marks_of([[leaf, 'new']]),
        text: parent < 0 ? `${value} is linked as the root, a leaf; its height is set on the way back up.` :
            `${value} is linked as a new leaf, the ${side} child of ${at_leaf(parent)}; its height is set on the ` +
            'way back up.'});
    const unbalanced = rest.find((event) => event.kind === 'unbalanced');
    const heights_tree = unbalanced?.tree ?? last;
    // The way back up: from the leaf to the root, or to the node out of
    // balance, where it stops.
    const up = [leaf, ...way.slice().reverse()];
    const walked = unbalanced ? up.slice(0, up.indexOf(unbalanced.node) + 1) : up;
    const refreshed = up.filter((id) => heights_tree.height[id] !== linked.tree.height[id]);
    const at_heights = namer(heights_tree);
    const shown = refreshed.map((id) => `${at_heights(id)} ${height_label(heights_tree.height[id],
        heights_tree.balance_of(id))}`);
    steps.push({kind: 'heights', label: 'Heights refreshed', tree: heights_tree, heights_on: walked,
        marks: marks_of([...refreshed.map((id) => [id, 'refreshed']), [leaf, 'new']]),
        text: `On the way back up, each height is refreshed: ${shown.join(', ')}.` +
            (refreshed.length < way.length + 1 ? ' The heights above stay as they were.' : '') +
            (unbalanced ? '' : ' Every node is still in balance (b-1, b0 or b+1): no rotation is needed.')});
    if (unbalanced) {
        const rotated = rest[rest.indexOf(unbalanced) + 1];
        steps.push(unbalanced_step(unbalanced, rotated, heights_tree, 'insert', walked));
        steps.push(...rotation_steps(unbalanced.tree, rotated));
    }
    const rotations = unbalanced ? [rest[rest.indexOf(unbalanced) + 1].kind] : [];
    steps.push(final_step('insert', value, last, rotations, marks_of([[leaf, 'new']])));
    return steps;
}

function delete_steps(before, events, last, intro) {
    const [removing, ...rest] = events;
    const found = removing.node;
    const value = removing.value;
    const way = way_to(before, found);
    const steps = [];
    const at_start = namer(before);
    const found_text = way.length === 0 ? `The root holds ${value}: found it.` :
        `${capital(at_start(found))} is here: found it.`;
    steps.push({kind: 'search', label: `Search for ${value}`, value, tree: before, way, node: found,
        marks: marks_of([...way.map((id) => [id, 'path']), [found, 'found']]),
        text: intro + sentences(`Delete ${value}.`, way_down_text(before, way, value, found, at_start), found_text)});
    let shown = before;
    // Where the way back up starts: the parent of the node unlinked.
    let start = -1;
    const rotations = [];
    for (let at = 0; at < rest.length; at++) {
        const event = rest[at];
        if (event.kind === 'moved_value') {
            // Named as they were when the command began: the value found,
            // and its predecessor.
            const moved = before.value[event.child];
            const predecessor = at_start(event.child);
            steps.push({kind: 'predecessor', tree: event.tree, node: found, predecessor: event.child,
                label: predecessor === String(moved) ? `Predecessor ${moved} moves up` :
                    `The predecessor, ${predecessor}, moves up`,
                marks: marks_of([[found, 'found'], [event.child, 'predecessor']]),
                text: `${capital(at_start(found))} has two children, so its node stays and takes the value of its ` +
                    `in-order predecessor, ${predecessor}, the largest value in its left subtree. The node that held ` +
                    `${moved}, which has no right child, now holds ${value}: it is the node to unlink.`});
        } else if (event.kind === 'unlinked') {
            const child = event.child;
            start = event.node === found ? way.at(-1) ?? -1 : predecessor_parent(before, found);
            steps.push({kind: 'unlinked', label: `Node ${value} unlinked`, value, tree: event.tree, node: event.node,
                marks: marks_of([[event.node, 'unlinked']]),
                text: child >= 0 ? `The node holding ${value} is unlinked: its only child, ` +
                    `${namer(event.tree)(child)}, takes its place.` :
                    `The node holding ${value} is unlinked: it was a leaf.` +
                    (event.tree.size === 0 ? ' The tree is empty now.' : '')});
        } else if (event.kind === 'unbalanced') {
            steps.push(unbalanced_step(event, rest[at + 1], shown, 'delete', walk_up(event.tree, start, event.node)));
            steps.push(...rotation_steps(event.tree, rest[at + 1]));
            rotations.push(rest[at + 1].kind);
            at++;
        }
        shown = steps[steps.length - 1].tree;
    }
    steps.push(final_step('delete', value, last, rotations, new Map()));
    return steps;
}

// The rotation the program chose names the case: a single rotation for an
// outer grandchild (or, after a deletion, a balanced child), a double one for
// an inner grandchild.
function case_name(event, rotated) {
    const heavy = event.balance > 0 ? 'right' : 'left';
    const inner = event.balance > 0 ? 'left' : 'right';
    return `${heavy}-${rotated.kind === 'rotated_single' ? heavy : inner}`;
}

// The parent of found's in-order predecessor in tree, found having two
// children: the rightmost node of its left subtree.
function predecessor_parent(tree, found) {
    let parent = found;
    for (let at = tree.left[found]; tree.right[at] >= 0; at = tree.right[at])
        parent = at;
    return parent;
}

// The ids from id up to top, its ancestor, in tree; [top] alone when id is
// none. Found by going down from top toward id's value, and where a node on
// the way holds that value too, from the tree's parents.
function walk_up(tree, id, top) {
    if (id < 0)
        return [top];
    const value = tree.value[id];
    const down = [];
    for (let at = top; at >= 0; at = value < tree.value[at] ? tree.left[at] : tree.right[at]) {
        down.push(at);
        if (at === id)
            return down.reverse();
        if (tree.value[at] === value)
            break;
    }
    const parent = parents_of(tree);
    const walked = [];
    for (let at = id; at >= 0; at = parent[at]) {
        walked.push(at);
        if (at === top)
            return walked;
    }
    return [top];
}

// The step of event, a node found out of balance on the way back up
// (walked: the nodes it passed, up to it), before rotated, the rotation the
// program made; shown_before, the tree of the step before.
function unbalanced_step(event, rotated, shown_before, command, walked) {
    const {tree, node, balance} = event;
    const name_of = namer(tree);
    const heavy = balance > 0 ? 'right' : 'left';
    const light = balance > 0 ? 'left' : 'right';
    const name = case_name(event, rotated);
    const label = height_label(tree.height[node], balance);
    let why;
    if (command === 'insert') {
        const [first, second] = name.split('-');
        const went = first === second ? `${first} twice` : `${first}, then ${second}`;
        why = `Below it the new value went ${went}: the ${name} case.`;
    } else {
        const child = balance > 0 ? tree.right[node] : tree.left[node];
        const lean = tree.balance_of(child);
        const leaning = lean === 0 ? 'is balanced' : `leans ${lean > 0 ? 'right' : 'left'}`;
        why = `Its ${heavy} child, ${name_of(child)}, ${leaning}: the ${name} case.`;
    }
    const refreshed = [];
    for (let id = 0; id < shown_before.slots; id++)
        if (shown_before.height[id] !== tree.height[id])
            refreshed.push(id);
    return {kind: 'unbalanced', label: `${capital(name_of(node))} out of balance, ${label}`, tree, node, case: name,
        heights_on: walked,
        subtrees: {node, left: tree.height_of(tree.left[node]), right: tree.height_of(tree.right[node])},
        marks: marks_of([...refreshed.map((id) => [id, 'refreshed']), [node, 'pivot']]),
        text: `${command === 'delete' ? `On the way back up, ${name_of(node)}` : capital(name_of(node))} is out ` +
            `of balance, ${label}: its ${heavy} subtree is two levels taller than its ${light}. ${why}`};
}

// The steps of the rotation the program made after event, an unbalanced
// one (see unbalanced_step), on its tree, before. A double rotation is one
// operation in the program, which never holds the tree between its two
// rotations: the page makes that tree from the tree before, and shows the
// two as a step each; the second's tree is the program's own.
function rotation_steps(before, rotated) {
    const {node, child, gchild, tree} = rotated;
    const right_heavy = before.right[node] === child;
    const [toward, away] = right_heavy ? ['left', 'right'] : ['right', 'left'];
    // In-order is the same in every tree of a rotation: so are the names.
    const name = namer(before);
    if (rotated.kind === 'rotated_single') {
        const turn = single_rotation(before, node, child, toward, name);
        return [{kind: 'rotation', label: capital(turn.name), tree, node, direction: toward,
            marks: marks_of([[node, 'pivot'], [child, 'moved']]),
            text: capital(turn.text) + new_root(tree, child, name)}];
    }
    const between = rotated_tree(before, child, right_heavy ? 'left' : 'right', node);
    const first = single_rotation(before, child, gchild, away, name);
    const second = single_rotation(between, node, gchild, toward, name);
    return [
        {kind: 'rotation', label: capital(first.name), tree: between, half: 1, node: child, direction: away,
            marks: marks_of([[node, 'pivot'], [child, 'moved'], [gchild, 'moved']]),
            text: `${capital(first.name)}, then ${second.name}: ${name(gchild)} moves up twice, into ${name(node)}'s ` +
                `place. The program turns both at once; here they are one at a time. First, ${first.text}`},
        {kind: 'rotation', label: capital(second.name), tree, half: 2, node, direction: toward,
            marks: marks_of([[node, 'pivot'], [gchild, 'moved']]),
            text: `Then ${second.text}${new_root(tree, gchild, name)}`},
    ];
}

// A single rotation at node of tree, toward a side, its child on the other
// side moving up: its name ("left rotation at 10") and what it does, in a
// sentence that starts with the name; nodes named by name(id).
function single_rotation(tree, node, child, toward, name) {
    const away = toward === 'left' ? 'right' : 'left';
    const turn = `${toward} rotation at ${name(node)}`;
    const inner = toward === 'left' ? tree.left[child] : tree.right[child];
    return {name: turn, text: `${turn}: its ${away} child ${name(child)} moves up into its place, and ${name(node)} ` +
        `becomes ${name(child)}'s ${toward} child.` + (inner < 0 ? '' : ` ${capital(name(child))}'s ${toward} ` +
        `subtree, at ${name(inner)}, moves across to be ${name(node)}'s ${away} subtree.`)};
}

const new_root = (tree, top, name) => (tree.root === top ? ` ${capital(name(top))} is the new root.` : '');

// rotations: the kinds of the rotation events, 'rotated_single' or
// 'rotated_double', in order.
function final_step(command, value, tree, rotations, marks) {
    const root = tree.root;
    const size = tree.size.toLocaleString('en');
    const shape = tree.size === 0 ? 'the tree is empty' :
        `the tree has ${size} node${tree.size === 1 ? '' : 's'} and height ${tree.height[root]}`;
    const doubles = rotations.filter((kind) => kind === 'rotated_double').length;
    let turns = '';
    if (rotations.length === 1)
        turns = doubles === 1 ? ', after a double rotation' : ', after one rotation';
    else if (rotations.length > 1)
        turns = `, after ${rotations.length} rotations on the way up` +
            (doubles === 0 ? '' : doubles === rotations.length ? ', each a double one' :
                `, ${doubles === 1 ? 'one' : doubles} of them double`);
    return {kind: 'final', label: 'Done', tree, marks,
        text: `${capital(command)} ${value} is done${turns}: ${shape}.`};
}

// A deletion of a value the tree does not hold: the tree tells nothing of a
// search that finds nothing, so the way down is the search's own, a smaller
// value going left and a larger one right.
function absent_step(tree, value, intro) {
    const way = [];
    for (let id = tree.root; id >= 0; id = value < tree.value[id] ? tree.left[id] : tree.right[id])
        way.push(id);
    const name = namer(tree);
    const last = way[way.length - 1];
    const end = way.length === 0 ? 'The tree is empty' : `${capital(name(last))} has no ` +
        `${value < tree.value[last] ? 'left' : 'right'} child`;
    return {kind: 'absent', label: `${value} is not in the tree`, value, tree, way,
        marks: marks_of(way.map((id) => [id, 'path'])),
        text: intro + sentences(`Delete ${value}.`, way_down_text(tree, way, value, -1, name),
            `${end}: ${value} is not in the tree, and nothing changes.`)};
}

/// What the program writes after a word that is none of its commands.
export const unknown_word_suffix = ': not a command.';

// The step of a list (command 'list'), or of a word that is no command of
// the program's (command null): an empty line, or another word, the
// program's commands being commands.
function other_step(tree, command, word, intro, commands) {
    if (command === 'list')
        return plain_step('list', 'List', tree, `${intro}list writes the tree sideways, smallest value first, one ` +
            'line a node and a $ for each empty subtree; the tree stays as it is.');
    if (word === '')
        return plain_step('blank', 'Empty line', tree, `${intro}An empty line: the program does nothing.`);
    const said = outside(word);
    const words = commands.map((row) => row.word);
    const named = words.length > 1 ? `${words.slice(0, -1).join(', ')} and ${words.at(-1)}` : words.join('');
    return plain_step('not_a_command', `${said}: not a command`, tree, `${intro}“${said}” is not a command: the ` +
        `program answers “${said}${unknown_word_suffix}” and the tree stays as it is. Its commands are ${named}` +
        `${words.every((name) => name === name.toLowerCase()) ? ', in lower case' : ''}.`);
}

/// A line's outcome in a few words, from its steps: "added 30, left
/// rotation at 10", "4 is not in the tree", "foo: not a command"; a phrase a
/// piece of the line, joined by semicolons.
export function line_outcome(steps) {
    const phrases = [];
    let phrase = null;
    let piece = -1;
    for (const step of steps) {
        if (step.piece !== piece) {
            piece = step.piece;
            phrase = [];
            phrases.push(phrase);
        }
        const said = step_outcome(step);
        if (said !== '')
            phrase.push(said);
    }
    const text = phrases.filter((words) => words.length > 0).map((words) => words.join(', ')).join('; ');
    return text === '' ? 'nothing to do' : text;
}

function step_outcome(step) {
    switch (step.kind) {
    case 'leaf':
        return `added ${step.value}`;
    case 'unlinked':
        return `removed ${step.value}`;
    case 'rotation':
        return (step.half === 2 ? 'then ' : '') + step.label[0].toLowerCase() + step.label.slice(1);
    case 'absent':
    case 'not_a_command':
        return step.label;
    case 'list':
        return 'listed the tree';
    case 'blank':
        return 'an empty line';
    case 'out_of_memory':
        return 'out of memory';
    case 'unrecorded':
        return 'not recorded step by step';
    default:
        return '';
    }
}
