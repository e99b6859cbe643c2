#!/usr/bin/env python3
"""Times avltree against reference_multiset as whole processes.

    run_whole_process.py [--build DIR] [--rounds N] [--workloads NAME ...]

For each workload (see make_workload.py) it writes the seeded script once,
runs each program once to warm up, then alternates the two for N rounds,
swapping which goes first every round, with standard output to /dev/null.
It prints a Markdown table of the median wall time of each program, the
median of the per-round ratios avltree / reference, and each one's peak RSS
(GNU time's %M).
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_workload  # noqa: E402

WORKLOADS = ["random", "ascending", "churn", "duplicates", "listing"]


def run_once(program, script_path):
    """Wall seconds and peak RSS in KiB of one run."""
    with open(script_path, "rb") as script, tempfile.TemporaryFile() as report:
        start = time.perf_counter()
        subprocess.run(["/usr/bin/time", "-f", "%M", "-o", f"/dev/fd/{report.fileno()}", program],
                       stdin=script, stdout=subprocess.DEVNULL, check=True, pass_fds=(report.fileno(),))
        elapsed = time.perf_counter() - start
        report.seek(0)
        return elapsed, int(report.read().split()[-1])


def measure(name, programs, rounds, seed, workdir):
    import random
    script_path = os.path.join(workdir, f"{name}.txt")
    with open(script_path, "w") as out:
        out.write("\n".join(make_workload.workload_lines(name, random.Random(seed))) + "\n")
    for program in programs:
        run_once(program, script_path)
    times = {p: [] for p in programs}
    rss = {p: 0 for p in programs}
    ratios = []
    for r in range(rounds):
        order = programs if r % 2 == 0 else programs[::-1]
        this_round = {}
        for program in order:
            elapsed, peak = run_once(program, script_path)
            this_round[program] = elapsed
            times[program].append(elapsed)
            rss[program] = max(rss[program], peak)
        ratios.append(this_round[programs[0]] / this_round[programs[1]])
    os.remove(script_path)
    return times, rss, ratios


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(here, "..", "build", "bench"))
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--workloads", nargs="+", default=WORKLOADS, choices=WORKLOADS)
    args = parser.parse_args()
    programs = [os.path.join(args.build, "avltree"), os.path.join(args.build, "bench", "reference_multiset")]

    print(f"{args.rounds} alternated rounds after a warm-up; standard output to /dev/null\n")
    print("| workload | avltree median (s) | reference median (s) | median ratio | avltree peak RSS (KiB) | reference peak RSS (KiB) |")
    print("|---|---:|---:|---:|---:|---:|")
    with tempfile.TemporaryDirectory() as workdir:
        for name in args.workloads:
            times, rss, ratios = measure(name, programs, args.rounds, args.seed, workdir)
            a, b = programs
            print(f"| {name} | {statistics.median(times[a]):.3f} | {statistics.median(times[b]):.3f} "
                  f"| {statistics.median(ratios):.3f} | {rss[a]} | {rss[b]} |", flush=True)


if __name__ == "__main__":
    main()
