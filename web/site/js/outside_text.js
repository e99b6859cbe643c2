// Text from outside the page, a line's words or a file's name, inside the
// page's own sentences: each piece isolated, so that its direction, or a
// right-to-left override in it, never turns a sentence of the page's round.
//
// A sentence is a string in which each outside piece stands between the
// isolate marks FSI and PDI (U+2068, U+2069), which isolate it wherever the
// string goes, by Unicode's own rules. The page shows a piece as a <bdi> of
// its own, and its SVG files as a tspan that is isolated. Inside a piece, the
// isolate marks themselves show as escapes ("<U+2069>"), so that no piece
// can end its own isolation, nor its sentence's; and so do the characters
// that end a paragraph, which by Unicode's rules end every isolation.

const first_strong_isolate = '\u2068';
const pop_isolate = '\u2069';
// eslint-disable-next-line no-control-regex -- the separators are what it finds
const ending_isolation = /[\n\r\u001c-\u001e\u0085\u2029\u2066-\u2069]/g;

/// text as a piece from outside shows, without the characters that would
/// end its isolation: each an escape.
export function piece_text(text) {
    return text.replace(ending_isolation, (c) => `<U+${c.charCodeAt(0).toString(16).toUpperCase().padStart(4, '0')}>`);
}

/// text, a piece from outside, marked off for a sentence.
export function outside(text) {
    return `${first_strong_isolate}${piece_text(text)}${pop_isolate}`;
}

/// The parts of a sentence, [{text, outside}], in order, without the marks.
/// A piece the sentence leaves open (a sentence cut, say) ends with it.
export function sentence_parts(sentence) {
    const parts = [];
    let at = 0;
    while (at < sentence.length) {
        const start = sentence.indexOf(first_strong_isolate, at);
        if (start < 0) {
            parts.push({text: sentence.slice(at), outside: false});
            break;
        }
        if (start > at)
            parts.push({text: sentence.slice(at, start), outside: false});
        const end = sentence.indexOf(pop_isolate, start + 1);
        parts.push({text: sentence.slice(start + 1, end < 0 ? sentence.length : end), outside: true});
        at = end < 0 ? sentence.length : end + 1;
    }
    return parts;
}

/// lines, a sentence cut into lines, each made a sentence of its own: a
/// piece cut between two lines closes at the end of the one and opens again
/// at the start of the next.
export function closed_lines(lines) {
    let open = false;
    return lines.map((line) => {
        const opened = open ? first_strong_isolate + line : line;
        for (const c of line) {
            if (c === first_strong_isolate)
                open = true;
            else if (c === pop_isolate)
                open = false;
        }
        return open ? opened + pop_isolate : opened;
    });
}

/// Shows sentence in element: the page's own words as text, each outside
/// piece in a <bdi> of its own. Nothing changes where it shows already.
export function show_sentence(element, sentence) {
    const parts = sentence_parts(sentence);
    if (element.shown_sentence === sentence && element.textContent === parts.map(({text}) => text).join(''))
        return;
    element.shown_sentence = sentence;
    element.replaceChildren(...parts.map(({text, outside: is_outside}) => {
        if (!is_outside)
            return text;
        const piece = document.createElement('bdi');
        piece.textContent = text;
        return piece;
    }));
}
