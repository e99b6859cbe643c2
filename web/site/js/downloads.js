// Downloads: files the page makes, handed to the browser as one download
// each; a line's steps, or every line's, as one zip of numbered SVG
// pictures, since browsers stop a page that starts many downloads at once.
import {svg_text} from './svg_file.js';
import {listing_text} from './tree.js';
import {zip_parts} from './zip.js';

/// Offers one download, what being one of the Download menu's: 'session'
/// (output() giving the parts the program wrote), 'commands' (commands()
/// giving the session's lines' bytes) and 'lesson' (lesson() giving the
/// lesson file's) always; 'listing', 'picture' and 'steps' of the step shown
/// ({line, steps, step}, as the player has it, with label, the line's label,
/// and scene_of(line_steps, index) its scenes), none when no step is shown;
/// and 'all-steps', every line's, from every_line() (resolving to [{line,
/// label, steps}], or null when they are too many to draw), none when there
/// are none. Resolves once offered.
export async function download_what(what, {output, commands, lesson, shown, label, scene_of, every_line}) {
    if (what === 'session') {
        download('session.txt', 'text/plain', output());
        return;
    }
    if (what === 'commands') {
        download('commands.txt', 'text/plain', [commands()]);
        return;
    }
    if (what === 'lesson') {
        download('lesson.txt', 'text/plain', [lesson()]);
        return;
    }
    if (what === 'all-steps') {
        const lines = await every_line();
        if (lines !== null && lines.length > 0)
            download('every-line-steps.zip', 'application/zip', zip_parts(lines.flatMap(({line, label: title, steps}) =>
                steps_files(steps, title, (index) => scene_of(steps, index), `line-${number(line + 1, 3)}/`))));
        return;
    }
    if (shown === null)
        return;
    const step = shown.steps.steps[shown.step];
    if (what === 'listing')
        download('listing.txt', 'text/plain', [listing_text(step.tree)]);
    else if (what === 'picture')
        download('tree.svg', 'image/svg+xml', [svg_text(scene_of(shown.steps, shown.step),
            {caption: {title: label, text: step.text}})]);
    else if (what === 'steps')
        download(`${shown.line < 0 ? 'before' : `line-${shown.line + 1}`}-steps.zip`, 'application/zip',
            zip_parts(steps_files(shown.steps, label, (index) => scene_of(shown.steps, index), '')));
}

/// Offers parts (Blob parts) as the file name, of type.
export function download(name, type, parts) {
    const url = URL.createObjectURL(new Blob(parts, {type}));
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
}

// n with at least digits digits.
const number = (n, digits) => String(n).padStart(digits, '0');

// The steps of a line as SVG files, one a step, numbered: step-01.svg and
// on, in folder (a name's start: '' or 'line-003/'), each captioned with
// title (the line's label), the step's number and label, and its text.
// scene_of(index) gives step index's scene.
function steps_files(line_steps, title, scene_of, folder) {
    const encoder = new TextEncoder();
    const {steps} = line_steps;
    const digits = Math.max(2, String(steps.length).length);
    return steps.map((step, index) => ({
        name: `${folder}step-${number(index + 1, digits)}.svg`,
        bytes: encoder.encode(svg_text(scene_of(index), {caption: {
            title: `${title}. Step ${index + 1} of ${steps.length}: ${step.label}`, text: step.text}})),
    }));
}
