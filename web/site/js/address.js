// The page's address: the session's commands in its fragment (#, then the
// lines, URL-encoded, one per line), so that a copied link reopens the
// session; and in its query, the memory limit (memory=N, in MiB) when it is
// not the default, practise when practice mode is on, so that a link opens
// in it, and the notes of a lesson (note3=text: line 3's note). A new
// session keeps the last one's address in the browser's history, so that
// Back returns to it.
import {decode_fragment, encode_fragment, join_lines} from './bytes.js';

// Longer addresses are refused by some browsers.
const longest_fragment = 1500000;
const note_name = /^note([1-9]\d*)$/;

export class Address {
    /// default_memory: the limit the address need not name; on_change(bytes,
    /// settings): the reader went to another address (Back, Forward, or one
    /// typed), whose lines and settings (see settings()) these are.
    constructor(default_memory, on_change) {
        this.default_memory = default_memory;
        this.fragment = location.hash.slice(1);
        const changed = () => {
            const fragment = location.hash.slice(1);
            if (fragment !== this.fragment) {
                this.fragment = fragment;
                on_change(this.lines(), this.settings());
            }
        };
        window.addEventListener('hashchange', changed);
        window.addEventListener('popstate', changed);
    }

    /// The lines the address holds, as a script's bytes.
    lines() {
        return this.fragment ? join_lines(decode_fragment(this.fragment)) : new Uint8Array(0);
    }

    /// What the query says: {memory (the limit it names, or null), practise,
    /// notes ([index, text], index from 0)}.
    settings() {
        const query = new URLSearchParams(location.search);
        const memory = Number(query.get('memory'));
        const notes = [];
        for (const [name, text] of query) {
            const number = note_name.exec(name);
            if (number)
                notes.push([Number(number[1]) - 1, text]);
        }
        return {memory: memory > 0 ? memory : null, practise: query.has('practise'), notes};
    }

    /// Puts the session's lines, total_bytes in all, and its settings
    /// ({memory, practise, notes: a lessons.js Notes}) in the address;
    /// lines() gives them. Whether they fit.
    show(total_bytes, lines, settings) {
        // Each byte takes a character at least, so most long sessions need no
        // encoding to be found too long.
        let fragment = null;
        if (total_bytes <= longest_fragment) {
            fragment = encode_fragment(lines());
            if (fragment.length > longest_fragment)
                fragment = null;
        }
        this.fragment = fragment ?? '';
        history.replaceState(null, '', this.address(settings));
        return fragment !== null;
    }

    /// Shows settings in the address, its lines as they are.
    show_settings(settings) {
        history.replaceState(null, '', this.address(settings));
    }

    /// A new, empty session's address, after the one shown, which Back
    /// returns to.
    push_new(settings) {
        this.fragment = '';
        history.pushState(null, '', this.address(settings));
    }

    address({memory, practise = false, notes = null}) {
        const query = [];
        if (memory !== this.default_memory)
            query.push(`memory=${memory}`);
        if (practise)
            query.push('practise');
        for (const [index, text] of notes?.entries() ?? [])
            query.push(`note${index + 1}=${encodeURIComponent(text)}`);
        return `${location.pathname}${query.length > 0 ? `?${query.join('&')}` : ''}` +
            `${this.fragment ? '#' + this.fragment : ''}`;
    }
}
