// Bytes as the page handles them: commands and output are bytes, passed to
// and from the program unchanged, and turned into text only to be shown.

const encoder = new TextEncoder();

/// The UTF-8 bytes of text.
export function utf8(text) {
    return encoder.encode(text);
}

/// The parts (Uint8Arrays) one after another; the part itself when there
/// is one.
export function concat_bytes(parts) {
    if (parts.length === 1)
        return parts[0];
    const joined = new Uint8Array(parts.reduce((n, part) => n + part.length, 0));
    let at = 0;
    for (const part of parts) {
        joined.set(part, at);
        at += part.length;
    }
    return joined;
}

/// The lines of bytes, split at each newline, without it. The text after
/// the last newline is a line too, if there is any.
export function split_lines(bytes) {
    const lines = [];
    let start = 0;
    for (let i = 0; i < bytes.length; i++) {
        if (bytes[i] === 0x0a) {
            lines.push(bytes.subarray(start, i));
            start = i + 1;
        }
    }
    if (start < bytes.length)
        lines.push(bytes.subarray(start));
    return lines;
}

/// The lines joined, each followed by a newline.
export function join_lines(lines) {
    let length = 0;
    for (const line of lines)
        length += line.length + 1;
    const bytes = new Uint8Array(length);
    let at = 0;
    for (const line of lines) {
        bytes.set(line, at);
        at += line.length;
        bytes[at++] = 0x0a;
    }
    return bytes;
}

const unreserved = /[A-Za-z0-9\-_.~]/;

/// A URL fragment holding lines: the lines joined by newlines, every byte
/// but letters, digits and -_.~ written as %XX. Any bytes survive the trip.
export function encode_fragment(lines) {
    const parts = [];
    lines.forEach((line, i) => {
        if (i > 0)
            parts.push('%0A');
        for (const byte of line) {
            const c = String.fromCharCode(byte);
            parts.push(byte < 0x80 && unreserved.test(c) ? c : '%' + byte.toString(16).toUpperCase().padStart(2, '0'));
        }
    });
    return parts.join('');
}

/// The lines a fragment (without its #) holds; %XX gives its byte, any
/// other character its UTF-8 bytes, and a % without two hex digits itself.
export function decode_fragment(fragment) {
    const bytes = [];
    for (let i = 0; i < fragment.length;) {
        if (fragment[i] === '%' && /^[0-9A-Fa-f]{2}$/.test(fragment.slice(i + 1, i + 3))) {
            bytes.push(parseInt(fragment.slice(i + 1, i + 3), 16));
            i += 3;
        } else {
            const c = String.fromCodePoint(fragment.codePointAt(i));
            bytes.push(...utf8(c));
            i += c.length;
        }
    }
    const all = Uint8Array.from(bytes);
    const lines = split_lines(all);
    // "a%0A" is two lines, the second empty.
    if (all.length > 0 && all[all.length - 1] === 0x0a)
        lines.push(new Uint8Array(0));
    return lines;
}

const decoder = new TextDecoder('utf-8');

/// A line as text for a caption: UTF-8 where it decodes, control bytes in
/// caret notation (as the program writes them at a terminal).
export function printable(line) {
    // eslint-disable-next-line no-control-regex -- control characters are what it shows otherwise
    return decoder.decode(line).replace(/[\x00-\x1f\x7f]/g, (c) => '^' + String.fromCharCode(c.charCodeAt(0) ^ 0x40));
}

/// printable(line) cut to its first longest characters, and an ellipsis,
/// when it has more; {text, cut}. Only the start of a long line is decoded.
export function printable_start(line, longest) {
    // A character takes 4 bytes at most: more than longest are decoded.
    const characters = Array.from(printable(line.subarray(0, 4 * (longest + 1))));
    if (characters.length <= longest)
        return {text: characters.join(''), cut: false};
    return {text: characters.slice(0, longest).join('') + '\u2026', cut: true};
}
