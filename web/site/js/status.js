// The program's state in a sentence: how it ended, at which line, and which
// lines it did not run; and the status line that shows it.

const count_text = (n) => n.toLocaleString('en');

/// Shows text in element, as an alert when kind is 'failure'.
export function set_status(element, text, kind = '') {
    element.textContent = text;
    element.className = kind;
    element.setAttribute('role', kind === 'failure' ? 'alert' : 'status');
}

/// Where the program ended, ended being the timeline's (see timeline.js) in
/// a session of length lines: {where: ' during line 5' or ' after line 4',
/// unrun: a sentence on the lines not run, or ''}.
export function end_place(ended, length) {
    const where = ended.between ? ` after line ${count_text(ended.at + 1)}` : ` during line ${count_text(ended.at + 1)}`;
    const first_unrun = ended.at + 2;
    const unrun = first_unrun > length ? '' : first_unrun === length ? ` Line ${count_text(length)} was not run.` :
        ` Lines ${count_text(first_unrun)} to ${count_text(length)} were not run.`;
    return {where, unrun};
}

/// The sentence and its kind for a program that ended, at memory_mib MiB.
export function describe_end(ended, length, memory_mib) {
    const {how} = ended;
    if (how.status === 0)
        return ['The input ended: the program freed its tree and exited with status 0. ' +
            'Start a new session to go on.', 'ended'];
    const {where, unrun} = end_place(ended, length);
    if (how.failure === 'check')
        return [`A consistency check failed${where}: the program stopped at once, without its failure report ` +
            `(at a console it ends abnormally, by SIGABRT).${unrun} Start a new session to go on.`, 'failure'];
    if (how.failure)
        return [`The program stopped${where}: ${how.message}.${unrun} Start a new session to go on.`, 'failure'];
    const limit = memory_mib >= 1024 ? `${memory_mib / 1024} GiB` : `${memory_mib} MiB`;
    const again = unrun ? ' Choose a higher limit to run the whole session again, these lines too.' :
        ' Start a new session, with a higher limit, to go on.';
    return [`Memory ran out (the limit is ${limit})${where}: the program wrote its failure report, freed everything ` +
        `and exited with status ${how.status}.${unrun}${again}`, 'failure'];
}
