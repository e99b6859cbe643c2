// The printed page: the session as numbered pictures, each with its step's
// label and text, a line's note with its steps; and, as a worksheet, the same
// page with the answers hidden: practice mode's questions (practice.js),
// each on the picture it is asked on, with room for the answer, in place of
// the steps of every line that asks any. The style sheet shows it, and only
// it, in print.
import {show_sentence} from './outside_text.js';
import {questions_of} from './practice.js';
import {svg_text} from './svg_file.js';

const count_text = (n) => n.toLocaleString('en');

// A picture of scene for the page, described by alt.
function picture(scene, alt) {
    const image = document.createElement('img');
    image.src = `data:image/svg+xml;charset=utf-8,${encodeURIComponent(svg_text(scene))}`;
    image.alt = alt;
    return image;
}

// A numbered figure: its picture and its caption, a sentence after the
// number; more, elements after them.
function figure(className, number, image, sentence, ...more) {
    const made = document.createElement('figure');
    made.className = className;
    const caption = document.createElement('figcaption');
    const label = document.createElement('b');
    label.textContent = `${number} `;
    const text = document.createElement('span');
    show_sentence(text, sentence);
    caption.append(label, text, ...more);
    made.append(image, caption);
    return made;
}

/// Fills element with lines, [{line, label (the line's label), note,
/// steps (the line's steps, as the player has them)}], as a worksheet or
/// not; scene_of(line_steps, index, question) gives the scenes. Resolves
/// once every picture can be printed.
export async function fill_printout(element, lines, {title, worksheet, scene_of}) {
    const heading = document.createElement('h1');
    heading.textContent = worksheet ? `${title}: a worksheet` : title;
    const parts = [heading];
    for (const {line, label, note, steps: line_steps} of lines) {
        const section = document.createElement('section');
        section.className = 'print-line';
        const head = document.createElement('h2');
        show_sentence(head, label);
        section.append(head);
        if (note !== '') {
            const said = document.createElement('p');
            said.className = 'print-note';
            const text = document.createElement('bdi');
            text.textContent = note;
            said.append('Note: ', text);
            section.append(said);
        }
        const {steps} = line_steps;
        const questions = questions_of(steps);
        steps.forEach((step, index) => {
            const number = `${count_text(line + 1)}.${index + 1}`;
            const question = questions.get(index);
            if (question !== undefined) {
                const room = document.createElement('span');
                room.className = 'print-room';
                room.textContent = 'Answer:';
                section.append(figure('print-question', number, picture(scene_of(line_steps, index, question),
                    `The picture the question is asked on, before step ${index + 1}`), question.text, room));
            }
            section.append(figure(`print-step${questions.size > 0 ? ' answer' : ''}`, number,
                picture(scene_of(line_steps, index, null), step.label), `${step.label}. ${step.text}`));
        });
        parts.push(section);
    }
    element.replaceChildren(...parts);
    element.classList.toggle('worksheet', worksheet);
    await Promise.all([...element.querySelectorAll('img')].map((image) => image.decode().catch(() => {})));
}
