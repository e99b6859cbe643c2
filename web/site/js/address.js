// The page's address: the session's commands in its fragment (#, then the
// lines, URL-encoded, one per line), so that a copied link reopens the
// session, and the memory limit in its query (?memory=N, in MiB) when it is
// not the default. A new session keeps the last one's address in the
// browser's history, so that Back returns to it.
import {decode_fragment, encode_fragment, join_lines} from './bytes.js';

// Longer addresses are refused by some browsers.
const longest_fragment = 1500000;

export class Address {
    /// default_memory: the limit the address need not name; on_change(bytes,
    /// memory): the reader went to another address (Back, Forward, or one
    /// typed), whose lines and limit these are.
    constructor(default_memory, on_change) {
        this.default_memory = default_memory;
        this.fragment = location.hash.slice(1);
        const changed = () => {
            const fragment = location.hash.slice(1);
            if (fragment !== this.fragment) {
                this.fragment = fragment;
                on_change(this.lines(), this.memory());
            }
        };
        window.addEventListener('hashchange', changed);
        window.addEventListener('popstate', changed);
    }

    /// The lines the address holds, as a script's bytes.
    lines() {
        return this.fragment ? join_lines(decode_fragment(this.fragment)) : new Uint8Array(0);
    }

    /// The memory limit the address names, or null.
    memory() {
        const memory = Number(new URLSearchParams(location.search).get('memory'));
        return memory > 0 ? memory : null;
    }

    /// Puts the session's lines, total_bytes in all, and its limit in the
    /// address; lines() gives them. Whether they fit.
    show(total_bytes, lines, memory) {
        // Each byte takes a character at least, so most long sessions need no
        // encoding to be found too long.
        let fragment = null;
        if (total_bytes <= longest_fragment) {
            fragment = encode_fragment(lines());
            if (fragment.length > longest_fragment)
                fragment = null;
        }
        this.fragment = fragment ?? '';
        history.replaceState(null, '', this.address(memory));
        return fragment !== null;
    }

    /// A new, empty session's address, after the one shown, which Back
    /// returns to.
    push_new(memory) {
        this.fragment = '';
        history.pushState(null, '', this.address(memory));
    }

    address(memory) {
        const query = memory === this.default_memory ? '' : `?memory=${memory}`;
        return `${location.pathname}${query}${this.fragment ? '#' + this.fragment : ''}`;
    }
}
