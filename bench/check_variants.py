#!/usr/bin/env python3
"""Checks that avltree's benchmark variants answer exactly as avltree does.

    check_variants.py [--build DIR] [--values N] [--seed N] [--programs NAME=PATH ...]

Each variant takes one of avltree's costs away (see bench/CMakeLists.txt);
its time is worth comparing only while its output is avltree's. This runs
avltree and every variant on each workload of make_workload.py, scaled to N
values (20,000 by default), and on a script of odd lines (blank lines,
unknown words with control and non-ASCII bytes, a NUL byte, a line longer
than the read buffer, out-of-range and missing arguments, no final newline),
standard output to a file, and that script once more with standard output
on a terminal. Standard output, standard error and the exit status must be
avltree's, byte for byte. Exit status 1 when any differs.
"""
import os
import pty
import random
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_workload  # noqa: E402
import run_whole_process  # noqa: E402

WORKLOADS = ["random", "ascending", "churn", "duplicates", "listing"]
VARIANTS = ["variant_no_teardown", "control_second_build", "variant_static_lines", "variant_arena_nodes",
            "variant_untuned_heap"]

ODD_LINES = b"\n".join([
    b"", b"   ", b"\t \v\f\r", b"list", b"insert", b"insert abc", b"insert 99999999999999",
    b"insert -99999999999999", b"insert +12", b"insert 007", b"delete 5", b"delete -2147483648",
    b"frobnicate 3", b"  insert   7  extra words", b"insert\t8", b"\x01\x02\x1b[2J\x7f", b"caf\xc3\xa9 1",
    b"\xff\xfe\x80", b"a" * 3000, b"insert 1\x00junk", b"\x00", b"INSERT 3", b"list", b"delete", b"list extra",
    b"delete 7", b"delete 7", b"list", b"insert 42",
])


def run_to_file(path, script, workdir):
    """Exit status, standard output and standard error of one run."""
    with tempfile.TemporaryFile(dir=workdir) as out, tempfile.TemporaryFile(dir=workdir) as err:
        status = subprocess.run([path], stdin=script, stdout=out, stderr=err).returncode
        out.seek(0)
        err.seek(0)
        return status, out.read(), err.read()


def run_to_terminal(path, script):
    """Exit status and what a terminal on standard output showed."""
    main_end, program_end = pty.openpty()
    process = subprocess.Popen([path], stdin=script, stdout=program_end, stderr=subprocess.DEVNULL)
    os.close(program_end)
    shown = b""
    while True:
        try:
            piece = os.read(main_end, 1 << 16)
        except OSError:  # Linux ends a terminal whose last writer has gone with EIO
            break
        if not piece:
            break
        shown += piece
    os.close(main_end)
    return process.wait(), shown


def compare(label, programs, run):
    """Runs each program; prints and returns the names of those unlike the first."""
    results = [run(path) for _, path in programs]
    different = [name for (name, _), result in zip(programs[1:], results[1:]) if result != results[0]]
    size = len(results[0][1])
    verdict = "identical" if not different else "DIFFERENT: " + ", ".join(different)
    print(f"{label}: status {results[0][0]}, {size:,} bytes of output: {verdict}", flush=True)
    return different


def main():
    parser = make_workload.script_arguments(__doc__, build="bench")
    parser.add_argument("--values", type=int, default=20_000)
    parser.add_argument("--programs", nargs="+", type=run_whole_process.parse_program, metavar="NAME=PATH",
                        help="the programs to hold against avltree instead of the variants and their control")
    args = parser.parse_args()
    programs = [("avltree", os.path.join(args.build, "avltree"))]
    if args.programs:
        programs += args.programs
    else:
        programs += [(name, os.path.join(args.build, "bench", name)) for name in VARIANTS]
    different = []
    with tempfile.TemporaryDirectory() as workdir:
        script_path = os.path.join(workdir, "script.txt")

        def from_script(run):
            def run_path(path):
                with open(script_path, "rb") as script:
                    return run(path, script)
            return run_path

        to_file = from_script(lambda path, script: run_to_file(path, script, workdir))
        for name in WORKLOADS:
            lines = make_workload.workload_lines(name, random.Random(args.seed), args.values)
            with open(script_path, "w") as out:
                out.write("\n".join(lines) + "\n")
            different += compare(f"{name} ({len(lines):,} lines)", programs, to_file)
        with open(script_path, "wb") as out:
            out.write(ODD_LINES)
        different += compare("odd lines", programs, to_file)
        different += compare("odd lines at a terminal", programs, from_script(run_to_terminal))
    sys.exit(1 if different else 0)


if __name__ == "__main__":
    main()
