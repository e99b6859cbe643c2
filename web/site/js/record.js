// A step's record, as the page's program keeps it (see step_watch.h),
// replayed onto the tree before the step: the tree at each event, with ids
// that follow each node through the step, whatever the rotations do, so
// that equal values stay themselves.
//
// The program names nodes by address; NodeIds turns addresses into ids. A
// leaf linked during a step gets the next free id, even at the address of a
// node unlinked earlier, which loses its address. Replaying a program's
// steps one after another, each onto the tree the last one left, keeps the
// ids of every node for as long as the program runs.
import {event_kinds} from './event_kinds.js';
import {Tree} from './tree.js';

/// The record's 32-bit words: per event kind, node, child, gchild, balance,
/// value, root, first_state, state_count; per state node, lchild, rchild,
/// value, height.
export const event_words = 9;
export const state_words = 5;

/// The ids of a program's nodes by address: those of a tree listed or
/// restored in a table, made when first asked (a step that changes nothing
/// asks nothing of a million nodes), and those later steps changed beside it.
/// A tree restored has its nodes' addresses in the order of their ids, as
/// they were made: a search of the addresses finds them, with no table.
export class NodeIds {
    /// addresses: each id's, for the ids from 0.
    constructor(addresses) {
        // Shared with the forks, so that the table is made once for all.
        this.table = {addresses, sorted: null, keys: null, ids: null, shift: 0, mask: 0};
        this.changed = new Map();  // address to id, -1 once unlinked
    }

    /// The id of the node at address, -1 for address 0. Throws for an
    /// address no node has.
    id_of(address) {
        if (address === 0)
            return -1;
        const changed = this.changed.get(address);
        if (changed !== undefined && changed >= 0)
            return changed;
        if (changed === undefined) {
            const table = this.table;
            table.sorted ??= increasing(table.addresses);
            if (table.sorted) {
                const id = search(table.addresses, address);
                if (id >= 0)
                    return id;
            } else {
                made_table(table);
                for (let at = slot(table, address); table.keys[at] !== 0; at = (at + 1) & table.mask)
                    if (table.keys[at] === address)
                        return table.ids[at];
            }
        }
        throw new Error(`the record names a node at ${address} that the tree does not hold`);
    }

    /// The node at address has id now (-1: none has).
    set(address, id) {
        this.changed.set(address, id);
    }

    /// A copy to change, sharing the table.
    fork() {
        const copy = Object.create(NodeIds.prototype);
        Object.assign(copy, this, {changed: new Map(this.changed)});
        return copy;
    }
}

// Whether the addresses go up with their ids.
function increasing(addresses) {
    for (let id = 1; id < addresses.length; id++)
        if (addresses[id] <= addresses[id - 1])
            return false;
    return true;
}

// The id whose address, in increasing addresses, is address, or -1.
function search(addresses, address) {
    let low = 0;
    let high = addresses.length - 1;
    while (low <= high) {
        const middle = (low + high) >> 1;
        if (addresses[middle] < address)
            low = middle + 1;
        else if (addresses[middle] > address)
            high = middle - 1;
        else
            return middle;
    }
    return -1;
}

// Nodes are eight-byte aligned; address 0 is no node's.
function slot(table, address) {
    return Math.imul(address >>> 3, 0x9e3779b1) >>> table.shift;
}

// table with its open-addressing hash of addresses to ids made.
function made_table(table) {
    if (table.keys !== null)
        return table;
    const {addresses} = table;
    let bits = 4;
    while ((1 << bits) < 2 * addresses.length)
        bits++;
    table.shift = 32 - bits;
    table.mask = (1 << bits) - 1;
    table.keys = new Int32Array(1 << bits);
    table.ids = new Int32Array(1 << bits);
    for (let id = 0; id < addresses.length; id++) {
        let at = slot(table, addresses[id]);
        while (table.keys[at] !== 0)
            at = (at + 1) & table.mask;
        table.keys[at] = addresses[id];
        table.ids[at] = id;
    }
    return table;
}

// The arrays of the tree being replayed, copied before an event first
// changes them, so that each event's tree keeps its own.
class Replay {
    constructor(tree, slots) {
        const widen = (array) => {
            const wide = new Int32Array(slots).fill(-1);
            wide.set(array);
            return wide;
        };
        const names = ['value', 'height', 'left', 'right'];
        this.root = tree.root;
        this.size = tree.size;
        // Arrays widened for new ids are this replay's own already.
        this.owned = new Set(tree.slots === slots ? [] : names);
        for (const name of names)
            this[name] = tree.slots === slots ? tree[name] : widen(tree[name]);
    }

    own(name) {
        if (!this.owned.has(name)) {
            this[name] = this[name].slice();
            this.owned.add(name);
        }
    }

    set(id, left, right, value, height) {
        if (this.left[id] !== left || this.right[id] !== right) {
            this.own('left');
            this.own('right');
            this.left[id] = left;
            this.right[id] = right;
        }
        for (const [name, number] of [['value', value], ['height', height]]) {
            if (this[name][id] !== number) {
                this.own(name);
                this[name][id] = number;
            }
        }
    }

    /// The tree now; the next change copies again.
    tree() {
        this.owned.clear();
        return new Tree(this);
    }
}

/// Replays record ({events, states}: Int32Arrays of the program's words) onto
/// the tree before it, {tree, ids} (a NodeIds). Returns {events, after}: the
/// events in order, each {kind, node, child, gchild (ids, -1 for none),
/// balance, value, tree (just after the event)}, and {tree, ids} after the
/// last. Throws when the record does not fit the tree.
export function replay_record(before, record) {
    const {events, states} = record;
    const event_count = events.length / event_words;
    let linked = 0;
    for (let e = 0; e < event_count; e++)
        linked += event_kinds[events[e * event_words]] === 'linked' ? 1 : 0;
    const ids = before.ids.fork();
    const replay = new Replay(before.tree, before.tree.slots + linked);
    let next_id = before.tree.slots;
    const replayed = [];
    let tree = before.tree;
    for (let e = 0; e < event_count; e++) {
        const [kind_number, node, child, gchild, balance, value, root, first, count] =
            events.subarray(e * event_words, (e + 1) * event_words);
        const kind = event_kinds[kind_number];
        if (kind === 'linked') {
            ids.set(node, next_id++);
            replay.size++;
        }
        const named = {node: ids.id_of(node), child: ids.id_of(child), gchild: ids.id_of(gchild)};
        for (let s = first; s < first + count; s++) {
            const at = s * state_words;
            replay.set(ids.id_of(states[at]), ids.id_of(states[at + 1]), ids.id_of(states[at + 2]), states[at + 3],
                states[at + 4]);
        }
        if (kind === 'unlinked') {
            ids.set(node, -1);
            replay.size--;
        }
        replay.root = ids.id_of(root);
        tree = replay.tree();
        replayed.push({kind, ...named, balance, value, tree});
    }
    return {events: replayed, after: {tree, ids}};
}
