// What the page asks of its program besides running lines: the record of a
// step (see step_watch.h), the tree copied out of it or into a fresh one, and
// how it reads a line (line_reading.cpp), each by the program's own code.
// Every call is made while the program waits for input, on a program
// started by run.js.
import {event_words, NodeIds, state_words} from './record.js';
import {tree_from_in_order} from './tree.js';

const chunk_words = 3;  // a TreeChunkEntry: node, value, height
const reading_words = 10;  // line_reading.h's CommandLineReading
// The argument rules of the command table's rows, by the numbers the
// program gives them (line_reading.h).
const argument_rules = ['none', 'number'];

// Lines that make the program show the watcher where its tree is, and leave
// it empty again.
const tree_finding_lines = new TextEncoder().encode('insert 0\ndelete 0\n');

/// Sets the watcher to learn where the tree is at its first change, which
/// listing and restoring need. Call once the program has started.
export function watch_for_tree(program) {
    program.module._watch_for_tree();
}

/// Records the tree's events from now on.
export function begin_step(program) {
    program.module._begin_step_record();
}

/// Ends the step begun and gives its record: {events, states} (Int32Arrays
/// of the program's words) and complete. When the program has ended during
/// the step, its tree is gone: the record holds the events before that.
export function end_step(program) {
    const module = program.module;
    if (program.ended === null)
        module._end_step_record();
    const words = (pointer, count) => module.HEAP32.slice(pointer >> 2, (pointer >> 2) + count);
    return {
        events: words(module._step_record_events(), module._step_record_event_count() * event_words),
        states: words(module._step_record_states(), module._step_record_state_count() * state_words),
        complete: Boolean(module._step_record_complete()),
    };
}

/// The program's tree, its nodes in in-order: {values, heights, addresses},
/// Int32Arrays indexed by rank.
export function list_tree(program) {
    const module = program.module;
    module._begin_tree_listing();
    const chunk = module._tree_chunk() >> 2;
    let addresses = new Int32Array(module._tree_chunk_size());
    let values = addresses.slice();
    let heights = addresses.slice();
    let total = 0;
    for (let count; (count = module._list_tree_chunk()) !== 0; total += count) {
        if (count < 0)
            throw new Error('the tree is too deep to list');
        if (total + count > addresses.length)
            [addresses, values, heights] = [addresses, values, heights].map((array) => grown(array, total + count));
        const heap = module.HEAP32;
        for (let i = 0, word = chunk; i < count; i++, word += chunk_words) {
            addresses[total + i] = heap[word];
            values[total + i] = heap[word + 1];
            heights[total + i] = heap[word + 2];
        }
    }
    return {values: values.subarray(0, total), heights: heights.subarray(0, total),
        addresses: addresses.subarray(0, total)};
}

/// The tree of nodes listed as list_tree lists them, numbered in in-order,
/// and their ids: {tree, ids}.
export function tree_of_listing({values, heights, addresses}) {
    return {tree: tree_from_in_order(values, heights), ids: new NodeIds(addresses)};
}

// array in a new array of twice the length at least.
function grown(array, least) {
    const wider = new Int32Array(Math.max(least, 2 * array.length));
    wider.set(array);
    return wider;
}

// How many chunks a restore builds before it lets the page answer what
// came meanwhile (a key, a line typed): some 65,000 nodes.
const chunks_at_once = 16;

/// Builds, in a program whose tree is empty, the tree whose nodes in in-order
/// have these values and heights. Resolves to the new nodes' addresses by
/// rank, or to null when the program's memory ran out (its tree is then
/// still empty).
export async function restore_tree(program, values, heights) {
    const module = program.module;
    if (values.length === 0)
        return new Int32Array(0);
    if (!module._begin_tree_restore()) {
        watch_for_tree(program);
        await program.send(tree_finding_lines);
        if (!module._begin_tree_restore())
            throw new Error('the program has no empty tree to restore into');
    }
    const chunk = module._tree_chunk() >> 2;
    const size = module._tree_chunk_size();
    const addresses = new Int32Array(values.length);
    let ok = true;
    for (let start = 0, chunks = 0; start < values.length && ok; start += size, chunks++) {
        if (chunks > 0 && chunks % chunks_at_once === 0)
            await new Promise((resolve) => setTimeout(resolve, 0));
        const count = Math.min(size, values.length - start);
        // The heap's view is read again after each call, which may grow the
        // memory.
        let heap = module.HEAP32;
        for (let i = 0, word = chunk; i < count; i++, word += chunk_words) {
            heap[word + 1] = values[start + i];
            heap[word + 2] = heights[start + i];
        }
        ok = Boolean(module._restore_tree_chunk(count));
        heap = module.HEAP32;
        for (let i = 0, word = chunk; i < count && ok; i++, word += chunk_words)
            addresses[start + i] = heap[word];
    }
    return module._finish_tree_restore() && ok ? addresses : null;
}

/// The longest piece of a line the program reads as one command line.
export function longest_piece(program) {
    return program.module._command_line_capacity();
}

/// The program's commands, the rows of its command table, in order: [{word
/// (the command word, as text), rule (how it reads its argument: 'none' or
/// 'number')}].
export function command_table(program) {
    const module = program.module;
    const rows = [];
    for (let row = 0; row < module._command_table_size(); row++) {
        const start = module._command_table_word(row);
        const end = module.HEAPU8.indexOf(0, start);
        rows.push({word: new TextDecoder().decode(module.HEAPU8.subarray(start, end)),
            rule: argument_rules[module._command_table_rule(row)]});
    }
    return rows;
}

/// How the program reads bytes, one piece of a line (see longest_piece)
/// without its newline: {command, argument, rest} (subarrays of bytes: the
/// two words and what follows them, which nothing reads), unseen (what
/// follows a NUL byte, which the program never sees), value (the argument's
/// value), numeral (the bytes of the argument that value was read from), row
/// (the row of the program's command table the command word names, -1 for
/// none) and rule (that row's argument rule, as command_table has it; 'none'
/// without a row).
export function read_piece(program, bytes) {
    const module = program.module;
    const length = Math.min(bytes.length, longest_piece(program));
    module.HEAPU8.set(bytes.subarray(0, length), module._command_line_text());
    const at = module._read_command_line(length) >> 2;
    const [seen, command_start, command_length, argument_start, argument_length, rest_start, value, numeral_length,
        row, rule] = module.HEAP32.subarray(at, at + reading_words);
    return {
        command: bytes.subarray(command_start, command_start + command_length),
        argument: bytes.subarray(argument_start, argument_start + argument_length),
        rest: bytes.subarray(rest_start, seen),
        unseen: bytes.subarray(seen, length),
        value,
        numeral: bytes.subarray(argument_start, argument_start + numeral_length),
        row,
        rule: argument_rules[rule],
    };
}
