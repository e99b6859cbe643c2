// What the program made of a line, in words: the remarks its first step
// opens with, on the pieces a long line is read in, the number read, the
// words ignored, and a NUL byte. The words come from outside the page, and
// are isolated in its sentences (outside_text.js). Knows nothing of the page.
import {printable} from './bytes.js';
import {outside} from './outside_text.js';

const int32_max = 2147483647;
const capital = (text) => text[0].toUpperCase() + text.slice(1);

/// What to say before a piece's steps when the line came in several:
/// count pieces, this one the piece-th, offset characters in, length long, of
/// a line line_length long.
export function piece_intro(count, piece, offset, length, line_length) {
    if (count === 1)
        return '';
    if (piece === 0)
        return `This line is longer than the program reads at once (${line_length} characters): it reads the ` +
            `line in pieces of ${length}, each a command line of its own. `;
    return `Characters ${offset + 1} to ${offset + length}, read as a line of their own. `;
}

/// What the program made of the words of a command line, where that is not
/// plain: a sentence a remark, each followed by a space, or ''. reading: as
/// watch.read_piece gives it, with the row of the program's command table
/// its word names and that row's argument rule.
export function reading_remarks(reading) {
    const command = printable(reading.command);
    const takes_number = reading.rule === 'number';
    const remarks = [];
    if (takes_number)
        remarks.push(numeral_remark(command, reading));
    const rest = printable(reading.rest);
    const ignored = (takes_number ? rest : `${printable(reading.argument)} ${rest}`).trim();
    if (ignored !== '' && reading.row >= 0 && !takes_number)
        remarks.push(`${command} reads nothing after it: “${outside(ignored)}” is ignored.`);
    else if (ignored !== '' && takes_number)
        remarks.push(`The rest of the line, “${outside(ignored)}”, is ignored: ${command} reads one word ` +
            'after it.');
    if (reading.unseen.length > 0)
        remarks.push('The line holds a NUL byte: the program sees nothing after it.');
    return remarks.filter((remark) => remark !== '').map((remark) => `${remark} `).join('');
}

function numeral_remark(command, {argument, numeral, value}) {
    const typed = printable(argument);
    const read = printable(numeral);
    const word = outside(typed);
    if (typed === '')
        return `${command} has no number after it: the program reads 0.`;
    if (typed === String(value))
        return '';
    const digits = read.replace(/^[+-]/, '');
    if (digits === '')
        return `“${word}” has no digits: read as 0.`;
    const parts = [];
    if (read !== typed)
        parts.push(`“${word}” is read up to its first non-digit, ${outside(read)}`);
    const magnitude = digits.replace(/^0+(?=.)/, '');
    const in_range = magnitude === String(Math.abs(value));
    if (!in_range) {
        const end = value === int32_max ? 'largest' : 'smallest';
        parts.push(`${parts.length > 0 ? 'which' : `“${word}”`} is beyond the 32-bit range: read as ${value}, ` +
            `the ${end} value`);
    } else {
        parts.push(`${parts.length > 0 ? 'so it is' : `“${word}” is`} read as ${value}`);
    }
    return `${capital(parts.join(', '))}.`;
}
