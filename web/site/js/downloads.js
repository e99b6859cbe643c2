// Downloads: files the page makes, handed to the browser as one download
// each; a line's steps as one zip of numbered SVG pictures, since browsers
// stop a page that starts many downloads at once.
import {svg_text} from './svg_file.js';
import {zip_parts} from './zip.js';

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

/// The steps of a line as a zip of SVG files, one a step, numbered:
/// step-01.svg and on, each captioned with title (the line's label), the
/// step's number and label, and its text. scene_of(index) gives step
/// index's scene.
export function steps_zip(line_steps, title, scene_of) {
    const encoder = new TextEncoder();
    const {steps} = line_steps;
    const digits = String(steps.length).length;
    const files = steps.map((step, index) => ({
        name: `step-${String(index + 1).padStart(Math.max(2, digits), '0')}.svg`,
        bytes: encoder.encode(svg_text(scene_of(index), {caption: {
            title: `${title}. Step ${index + 1} of ${steps.length}: ${step.label}`, text: step.text}})),
    }));
    return zip_parts(files);
}
