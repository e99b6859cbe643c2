#!/usr/bin/env python3
"""Times a listing's way to an SVG picture: avltree-dot and neato -n2 beside dot.

    run_pictures.py [--build DIR] [--sizes N ...] [--dot-sizes N ...]
                    [--rounds N] [--timeout SECONDS] [--seed S]

For each size it lists a tree of that many random values below 10^6 (the
seeded script of inserts that avltree runs once, then "list"), and times:

- avltree-dot turning the listing into DOT (with its positions);
- neato -n2 -Tsvg drawing that DOT as it stands;
- dot -Tsvg laying the same DOT out itself, at the --dot-sizes only.

Each program runs on files, with standard output to /dev/null where nothing
reads it, and under a timeout of its own (a run that passes it is shown as
"> TIMEOUT s"). Times are medians of N rounds after a warm-up run, the order
of the two drawing programs turning each round; peak RSS comes from GNU
time's %M. The table gives the whole way from listing to SVG both ways and
the ratio of dot's way to neato -n2's.

dot takes minutes at 20,000 values: run this on a quiet machine, and give
--dot-sizes and --timeout to suit it. A smoke test: --sizes 50 200 --rounds 1.
"""
import os
import random
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_workload  # noqa: E402


def timed(command, stdin_path, stdout_path, timeout):
    """Wall seconds and peak RSS in KiB of one run, or None on a timeout."""
    with open(stdin_path, "rb") as stdin, open(stdout_path, "wb") as stdout, tempfile.TemporaryFile() as report:
        start = time.perf_counter()
        try:
            subprocess.run(["/usr/bin/time", "-f", "%M", "-o", f"/dev/fd/{report.fileno()}"] + command,
                           stdin=stdin, stdout=stdout, check=True, pass_fds=(report.fileno(),), timeout=timeout)
        except subprocess.TimeoutExpired:
            return None
        elapsed = time.perf_counter() - start
        report.seek(0)
        return elapsed, int(report.read().split()[-1])


def make_listing(avltree, values, seed, path):
    rng = random.Random(seed)
    script = "".join(f"insert {rng.randrange(10**6)}\n" for _ in range(values)) + "list\n"
    with open(path, "wb") as out:
        subprocess.run([avltree], input=script.encode(), stdout=out, check=True)


def median_run(command, stdin_path, stdout_path, rounds, timeout):
    """Median seconds and largest RSS over the rounds, or None on a timeout."""
    times, rss = [], 0
    for _ in range(rounds):
        result = timed(command, stdin_path, stdout_path, timeout)
        if result is None:
            return None
        times.append(result[0])
        rss = max(rss, result[1])
    return statistics.median(times), rss


def show(result, timeout):
    return f"> {timeout:g}" if result is None else f"{result[0]:.3f}"


def main():
    parser = make_workload.script_arguments(__doc__, build="release")
    parser.add_argument("--sizes", nargs="+", type=int, default=[2000, 20000, 100000, 1000000])
    parser.add_argument("--dot-sizes", nargs="+", type=int, default=[2000, 20000])
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--timeout", type=float, default=1800, help="seconds a program may take, each run")
    args = parser.parse_args()
    avltree = os.path.join(args.build, "avltree")
    avltree_dot = os.path.join(args.build, "avltree-dot")
    for program in (avltree, avltree_dot):
        if not os.access(program, os.X_OK):
            sys.exit(f"{program} is not built")

    print(f"{args.rounds} rounds after a warm-up, random values below 10^6; seconds (median) and peak RSS (KiB)\n")
    print("| values | avltree-dot (s) | neato -n2 (s) | listing to SVG with neato -n2 (s) | dot (s) "
          "| listing to SVG with dot (s) | ratio dot / neato -n2 | avltree-dot RSS | neato -n2 RSS | dot RSS |")
    print("|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|")
    with tempfile.TemporaryDirectory() as workdir:
        listing = os.path.join(workdir, "listing.txt")
        graph = os.path.join(workdir, "tree.dot")
        for values in args.sizes:
            make_listing(avltree, values, args.seed, listing)
            convert = [avltree_dot]
            neato = ["neato", "-n2", "-Tsvg"]
            dot = ["dot", "-Tsvg"]
            # The warm-up runs, which also write the DOT the drawings read.
            timed(convert, listing, graph, args.timeout)
            with_dot = values in args.dot_sizes
            converted = median_run(convert, listing, graph, args.rounds, args.timeout)
            if converted is None:
                print(f"| {values:,} | > {args.timeout:g} |" + " - |" * 8, flush=True)
                continue
            drawn = {"neato": [], "dot": []}
            rss = {"neato": 0, "dot": 0}
            timed_out = {"neato": False, "dot": not with_dot}
            for r in range(args.rounds + 1):
                order = [("neato", neato), ("dot", dot)]
                for name, command in order[r % 2:] + order[:r % 2]:
                    if timed_out[name]:
                        continue
                    result = timed(command, graph, os.devnull, args.timeout)
                    if result is None:
                        timed_out[name] = True
                    elif r > 0:
                        drawn[name].append(result[0])
                        rss[name] = max(rss[name], result[1])
            neato_result = None if timed_out["neato"] else (statistics.median(drawn["neato"]), rss["neato"])
            dot_result = None if timed_out["dot"] else (statistics.median(drawn["dot"]), rss["dot"])
            whole_neato = None if neato_result is None else (converted[0] + neato_result[0], 0)
            whole_dot = None if dot_result is None else (converted[0] + dot_result[0], 0)
            ratio = f"{whole_dot[0] / whole_neato[0]:.1f}" if whole_dot and whole_neato else "-"
            dot_cells = [show(dot_result, args.timeout), show(whole_dot, args.timeout)] if with_dot else ["-", "-"]
            print(f"| {values:,} | {converted[0]:.3f} | {show(neato_result, args.timeout)} "
                  f"| {show(whole_neato, args.timeout)} | {dot_cells[0]} | {dot_cells[1]} | {ratio} "
                  f"| {converted[1]} | {neato_result[1] if neato_result else '-'} "
                  f"| {dot_result[1] if dot_result else '-'} |", flush=True)


if __name__ == "__main__":
    main()
