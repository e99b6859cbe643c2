// Seeded command scripts for the tests: each seed gives the same bytes on
// every run and every machine.
//
// A script mixes what the program meets from people and from other
// programs: inserts and deletes over a small range, so that equal values and
// hits are common, with the ends of the 32-bit range, numerals beyond it,
// signs, leading zeros and trailing junk; listings; blank lines; unknown
// words with bytes of 0x80 and above, control bytes and NUL; lines longer
// than 1023 bytes, which arrive in pieces; CRLF endings; and, for some
// seeds, a last line without a newline.

/// A generator of 32-bit numbers (mulberry32).
export function make_random(seed) {
    let state = seed >>> 0;
    const next = () => {
        state = (state + 0x6d2b79f5) >>> 0;
        let t = state;
        t = Math.imul(t ^ (t >>> 15), t | 1);
        t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
        return (t ^ (t >>> 14)) >>> 0;
    };
    return {
        below: (n) => next() % n,
        chance: (p) => next() / 4294967296 < p,
        pick: (list) => list[next() % list.length],
    };
}

const blanks = [' ', '\t', '\v', '\f', '\r'];

function numeral(random) {
    const r = random.below(100);
    if (r < 80)
        return String(random.below(80) - 20);
    return random.pick(['2147483647', '-2147483648', '2147483648', '-2147483649', '99999999999999999999', '+7',
        '007', '-0', '12ab', '', 'x', ' 5', '--3', '+-3', '4294967301']);
}

function blank_run(random) {
    let s = '';
    for (let n = random.below(3); n > 0; n--)
        s += random.pick(blanks);
    return s;
}

// A word of odd bytes: printable ASCII, bytes of 0x80 and above, control
// bytes other than the newline, and now and then a NUL.
function odd_word(random) {
    const bytes = [];
    for (let n = 1 + random.below(12); n > 0; n--) {
        const r = random.below(10);
        if (r < 4)
            bytes.push(0x21 + random.below(94));
        else if (r < 7)
            bytes.push(0x80 + random.below(128));
        else if (r < 9)
            bytes.push(random.pick([0x01, 0x02, 0x07, 0x08, 0x1b, 0x1f, 0x7f, 0x0e]));
        else
            bytes.push(0);
    }
    return Buffer.from(bytes);
}

function command_line(random) {
    const r = random.below(100);
    if (r < 40)
        return Buffer.from(`${blank_run(random)}insert${blank_run(random) || ' '}${numeral(random)}${blank_run(random)}`, 'latin1');
    if (r < 65)
        return Buffer.from(`${blank_run(random)}delete ${numeral(random)}`, 'latin1');
    if (r < 68)
        return Buffer.from(random.pick(['list', 'list 5', ' list', 'list\t']), 'latin1');
    if (r < 72)
        return Buffer.from(blank_run(random), 'latin1');
    if (r < 76)
        return Buffer.from(random.pick(['LIST', 'lists', 'Insert 7', 'insert5', 'del 3', 'frobnicate']), 'latin1');
    if (r < 90)
        return Buffer.concat([odd_word(random), Buffer.from(random.chance(0.5) ? ' 3' : '')]);
    // Longer than 1023 bytes: the pieces after the first are lines of
    // their own, and may start in a word or with a command.
    const length = 1024 + random.below(2000);
    const head = random.pick(['insert 5', 'delete 5', 'list', 'x']);
    const filler = random.pick([' ', 'a', '\t', '9']);
    let text = head + filler.repeat(Math.max(0, 1023 - head.length - random.below(3)));
    text += random.pick(['list', 'insert 11', 'delete 11', '', 'q']);
    while (text.length < length)
        text += filler;
    return Buffer.from(text, 'latin1');
}

/// The script for seed: count lines, each ended by LF or, now and then,
/// CRLF; listings are rare enough that the output stays small.
export function make_script(seed, count) {
    const random = make_random(seed);
    const parts = [];
    for (let i = 0; i < count; i++) {
        parts.push(command_line(random));
        if (i < count - 1 || seed % 3 !== 0)
            parts.push(Buffer.from(random.chance(0.05) ? '\r\n' : '\n'));
    }
    return Buffer.concat(parts);
}
