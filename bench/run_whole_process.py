#!/usr/bin/env python3
"""Times avltree against its two references as whole processes.

    run_whole_process.py [--build DIR] [--rounds N] [--workloads NAME ...]
    run_whole_process.py --growth [--sizes N ...] [--plot FILE]

The references run the same command loop over std::multiset<int32_t>
(reference_multiset) and over boost::intrusive::avl_multiset
(reference_boost_avl), and list their own trees in the same format.

For each workload (see make_workload.py) it writes the seeded script once,
runs each program once to warm up, then runs the three for N rounds, turning
the order round by round, with standard output to /dev/null. It prints a
Markdown table of each program's median wall time and peak RSS (GNU time's
%M), and the median of the per-round ratios of avltree to each reference;
the ratio that counts is the one against the faster reference.

--growth runs the random and churn workloads at each size instead (10^3 to
10^7 values by default) and prints the time per command and the peak RSS per
value; --plot draws both against the number of values with gnuplot.
"""
import argparse
import os
import random
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_workload  # noqa: E402

WORKLOADS = ["random", "ascending", "churn", "duplicates", "listing"]
PROGRAMS = ["avltree", "std::multiset", "boost avl_multiset"]


def run_once(program, script_path):
    """Wall seconds and peak RSS in KiB of one run."""
    with open(script_path, "rb") as script, tempfile.TemporaryFile() as report:
        start = time.perf_counter()
        subprocess.run(["/usr/bin/time", "-f", "%M", "-o", f"/dev/fd/{report.fileno()}", program],
                       stdin=script, stdout=subprocess.DEVNULL, check=True, pass_fds=(report.fileno(),))
        elapsed = time.perf_counter() - start
        report.seek(0)
        return elapsed, int(report.read().split()[-1])


def measure(lines, paths, rounds, workdir):
    """Per program: wall times, peak RSS; per reference: per-round ratios."""
    script_path = os.path.join(workdir, "script.txt")
    with open(script_path, "w") as out:
        out.write("\n".join(lines) + "\n")
    for path in paths:
        run_once(path, script_path)
    times = [[] for _ in paths]
    rss = [0 for _ in paths]
    ratios = [[] for _ in paths[1:]]
    for r in range(rounds):
        this_round = [0.0] * len(paths)
        for k in range(len(paths)):
            i = (k + r) % len(paths)
            elapsed, peak = run_once(paths[i], script_path)
            this_round[i] = elapsed
            times[i].append(elapsed)
            rss[i] = max(rss[i], peak)
        for j in range(1, len(paths)):
            ratios[j - 1].append(this_round[0] / this_round[j])
    os.remove(script_path)
    return [statistics.median(t) for t in times], rss, [statistics.median(r) for r in ratios]


def compare(args, paths):
    print(f"{args.rounds} rounds after a warm-up, the order turning each round; standard output to /dev/null\n")
    print("| workload | avltree (s) | std::multiset (s) | boost (s) | ratio to std::multiset | ratio to boost "
          "| ratio to the faster | avltree RSS (KiB) | std::multiset RSS (KiB) | boost RSS (KiB) |")
    print("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|")
    with tempfile.TemporaryDirectory() as workdir:
        for name in args.workloads:
            lines = make_workload.workload_lines(name, random.Random(args.seed))
            medians, rss, ratios = measure(lines, paths, args.rounds, workdir)
            faster = ratios[0] if medians[1] <= medians[2] else ratios[1]
            print(f"| {name} | {medians[0]:.3f} | {medians[1]:.3f} | {medians[2]:.3f} | {ratios[0]:.3f} "
                  f"| {ratios[1]:.3f} | **{faster:.3f}** | {rss[0]} | {rss[1]} | {rss[2]} |", flush=True)


def grow(args, paths):
    print(f"{args.rounds} rounds a size; ns per command (median) and peak RSS bytes per value\n")
    header = " | ".join(f"{p} ns/cmd" for p in PROGRAMS) + " | " + " | ".join(f"{p} B/value" for p in PROGRAMS)
    print(f"| workload | values | commands | {header} |")
    print("|---|---:|---:|" + "---:|" * 6)
    rows = []
    with tempfile.TemporaryDirectory() as workdir:
        for name in ["random", "churn"]:
            for values in args.sizes:
                lines = make_workload.workload_lines(name, random.Random(args.seed), values)
                medians, rss, _ = measure(lines, paths, args.rounds, workdir)
                per_command = [1e9 * m / len(lines) for m in medians]
                per_value = [1024 * r / values for r in rss]
                rows.append((name, values, per_command, per_value))
                print(f"| {name} | {values:,} | {len(lines):,} | " + " | ".join(f"{x:.0f}" for x in per_command)
                      + " | " + " | ".join(f"{x:.0f}" for x in per_value) + " |", flush=True)
    if args.plot:
        plot(rows, args.plot)


def plot(rows, path):
    script = [
        "set terminal pngcairo size 1200,900 font 'Helvetica,11'", f"set output '{path}'",
        "set multiplot layout 2,2 title 'Whole process against the number of values'",
        "set logscale xy", "set grid", "set key top left", "set xlabel 'values'", "set format x '10^{%T}'",
    ]
    for name in ["random", "churn"]:
        for column, label in [(2, "ns per command"), (3, "peak RSS bytes per value")]:
            script += [f"set title '{name}: {label}'", f"set ylabel '{label}'"]
            plots = []
            data = []
            for k, program in enumerate(PROGRAMS):
                points = [(values, (per_command if column == 2 else per_value)[k])
                          for workload, values, per_command, per_value in rows if workload == name]
                plots.append(f"'-' using 1:2 with linespoints lw 2 title '{program}' noenhanced")
                data.append("\n".join(f"{v} {y}" for v, y in points) + "\ne")
            script.append("plot " + ", ".join(plots))
            script += data
    script.append("unset multiplot")
    subprocess.run(["gnuplot"], input="\n".join(script) + "\n", text=True, check=True)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(here, "..", "build", "bench"))
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--workloads", nargs="+", default=WORKLOADS, choices=WORKLOADS)
    parser.add_argument("--growth", action="store_true")
    parser.add_argument("--sizes", nargs="+", type=int, default=[10**k for k in range(3, 8)])
    parser.add_argument("--plot")
    args = parser.parse_args()
    paths = [os.path.join(args.build, "avltree"), os.path.join(args.build, "bench", "reference_multiset"),
             os.path.join(args.build, "bench", "reference_boost_avl")]
    if args.growth:
        grow(args, paths)
    else:
        compare(args, paths)


if __name__ == "__main__":
    main()
