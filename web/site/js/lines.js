// A session's lines, as they were sent: blocks of bytes, each line ended by
// a newline (a script's file is one block, each typed line another), and
// where each line starts. A script of a million lines costs its bytes and
// an offset a line.
import {concat_bytes} from './bytes.js';

export class Lines {
    constructor() {
        // Each block: bytes; starts[i], where its line i starts, and
        // starts[count] = its length; first, the number of its first line.
        this.blocks = [];
        this.length = 0;
    }

    /// Adds the lines of bytes, each ended by a newline; returns the number
    /// of the first.
    add(bytes) {
        const starts = [0];
        for (let i = 0; i < bytes.length; i++)
            if (bytes[i] === 0x0a)
                starts.push(i + 1);
        const first = this.length;
        this.blocks.push({bytes, starts: Int32Array.from(starts), first});
        this.length += starts.length - 1;
        return first;
    }

    block_of(index) {
        let lo = 0;
        let hi = this.blocks.length - 1;
        while (lo < hi) {
            const mid = (lo + hi + 1) >> 1;
            if (this.blocks[mid].first <= index)
                lo = mid;
            else
                hi = mid - 1;
        }
        return this.blocks[lo];
    }

    /// Line index with its newline.
    line(index) {
        return this.bytes(index, index + 1);
    }

    /// The lines [first, end), each with its newline.
    bytes(first, end) {
        const parts = [];
        for (let index = first; index < end;) {
            const block = this.block_of(index);
            const stop = Math.min(end, block.first + block.starts.length - 1);
            parts.push(block.bytes.subarray(block.starts[index - block.first], block.starts[stop - block.first]));
            index = stop;
        }
        return concat_bytes(parts);
    }

    /// The bytes of every line.
    total_bytes() {
        return this.blocks.reduce((n, block) => n + block.bytes.length, 0);
    }

    /// The end of a run of lines from start, before end: one line at least,
    /// at most limit bytes unless one line is longer, and within one block.
    run_end(start, end, limit) {
        const block = this.block_of(start);
        const last = Math.min(end, block.first + block.starts.length - 1) - block.first;
        const from = block.starts[start - block.first];
        let lo = start - block.first + 1;
        let hi = last;
        while (lo < hi) {
            const mid = (lo + hi + 1) >> 1;
            if (block.starts[mid] - from <= limit)
                lo = mid;
            else
                hi = mid - 1;
        }
        return block.first + lo;
    }
}
