#!/usr/bin/env python3
"""Times avltree against its two references as whole processes.

    run_whole_process.py [--build DIR] [--rounds N] [--workloads NAME ...] [--values N]
    run_whole_process.py --programs NAME=PATH ... [--rounds N] [--workloads NAME ...] [--values N]
    run_whole_process.py --growth [--sizes N ...] [--plot FILE]
    run_whole_process.py --diff [--build DIR] [--rounds N] [--sizes N ...]

The references run the same command loop over std::multiset<int32_t>
(reference_multiset) and over boost::intrusive::avl_multiset
(reference_boost_avl), and list their own trees in the same format.

For each workload (see make_workload.py) it writes the seeded script once,
runs each program once to warm up, then runs the three for N rounds, turning
the order round by round, with standard output to /dev/null. It prints a
Markdown table of each program's median wall time and peak RSS (GNU time's
%M), and the median of the per-round ratios of avltree to each reference;
the ratio that counts is the one against the faster reference.

--programs times any programs against each other the same way, the first
(avltree, say) against the others: each one's median wall time and peak RSS,
and the medians of the per-round differences (the first's time less its) and
ratios (its time over the first's). The variants in bench/ each take one of
avltree's costs away, so that what a cost takes is avltree's time less the
variant's; two builds of avltree make an A/B.

--values scales every workload to N values (make_workload.py says how) for a
quick try; the figures that count come from the default size.

The state of the machine goes with the figures: the load averages before
each workload (before its script is made) and after its last round (the
runs keep a CPU busy, which adds up to 1 to the 1-minute figure), the free
blocks of 2 MiB or more the kernel holds then (/proc/buddyinfo), and,
around each run of avltree (with --programs, of every program),
/proc/vmstat's counts of huge pages made by collapse (thp_collapse_alloc)
and refused for want of one (thp_collapse_alloc_failed), and of huge pages
given or refused at a page fault (thp_fault_alloc, thp_fault_fallback).
They print in a second table; the counts are the whole system's, so any
other process's huge pages count too. --no-vmstat leaves the counts out; --per-round prints every round's
times and counts as well, and --json FILE writes everything measured.
--quiet-check refuses to start while the 1-minute load average is
--max-load (1 by default) or more.

--diff times avltree-diff (built beside avltree) on the random and churn
workloads at each of --sizes (10^5 and 10^6 values by default), in paired
rounds of four runs, the order turning: avltree twice on the input of
avltree-diff's first run (the script with its lists added, as avltree-diff
gives it; recorded once before the rounds), the two of them the programs'
own time; avltree-diff against avltree; and avltree-diff against avltree
behind sed, once with a sed that changes nothing and once with one that
changes one value nine tenths of the way in, so that they part there. It
prints the medians of the per-round ratios of avltree-diff's time to the
two programs' and of the parting run's to the agreeing one's, and the peak
RSS of avltree-diff and of avltree.

--growth runs the random and churn workloads at each size instead (10^3 to
10^7 values by default) and prints the time per command and the peak RSS per
value; --plot draws both against the number of values with gnuplot.
"""
import argparse
import json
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


VMSTAT_COUNTS = ["thp_collapse_alloc", "thp_collapse_alloc_failed", "thp_fault_alloc", "thp_fault_fallback"]


def read_vmstat():
    """The counts of VMSTAT_COUNTS that /proc/vmstat shows; none elsewhere."""
    counts = {}
    try:
        with open("/proc/vmstat") as vmstat:
            for line in vmstat:
                name, value = line.split()
                if name in VMSTAT_COUNTS:
                    counts[name] = int(value)
    except OSError:
        pass
    return counts


def free_huge_blocks():
    """The kernel's free memory in blocks of 2 MiB or more, counted in 2 MiB
    (/proc/buddyinfo, every zone); None where it does not show them."""
    order = (2 << 20).bit_length() - os.sysconf("SC_PAGE_SIZE").bit_length()
    try:
        with open("/proc/buddyinfo") as buddyinfo:
            total = 0
            for line in buddyinfo:
                # "Node 0, zone Normal" and then the free blocks of each order.
                for k, count in enumerate(line.split()[4:]):
                    if k >= order:
                        total += int(count) << (k - order)
            return total
    except (OSError, ValueError):
        return None


class Measurement:
    """One workload's runs: times[i][r] is program i's wall time in round r,
    vmstat[i][r] the counts before and after that run (empty when not read),
    rss[i] its largest peak RSS, order[r] the programs in the order round r
    ran them; the load averages and free 2 MiB blocks before the workload's
    script is written and after its last round."""

    def __init__(self, count):
        self.lines = 0
        self.times = [[] for _ in range(count)]
        self.vmstat = [[] for _ in range(count)]
        self.rss = [0] * count
        self.order = []
        self.load_before = self.load_after = None
        self.huge_before = self.huge_after = None

    def medians(self):
        return [statistics.median(t) for t in self.times]

    def round_ratios(self, i, j):
        """Program i's time over program j's, round by round."""
        return [a / b for a, b in zip(self.times[i], self.times[j])]

    def counts_of_runs(self, i, name):
        """The change of one vmstat count over each of program i's runs."""
        return [after[name] - before[name] for before, after in self.vmstat[i] if name in before and name in after]

    def record(self, name, names, paths):
        return {"workload": name, "lines": self.lines, "programs": names, "paths": paths, "times": self.times,
                "order": self.order, "rss_kib": self.rss, "vmstat": self.vmstat, "load_before": self.load_before,
                "load_after": self.load_after, "free_2mib_blocks_before": self.huge_before,
                "free_2mib_blocks_after": self.huge_after}


def measure(lines, paths, rounds, workdir, watched=()):
    """Every program's runs on the script of lines; the counts are read
    around the runs of the programs whose indices are in watched."""
    script_path = os.path.join(workdir, "script.txt")
    with open(script_path, "w") as out:
        out.write("\n".join(lines) + "\n")
    result = Measurement(len(paths))
    result.lines = len(lines)
    for path in paths:
        run_once(path, script_path)
    for r in range(rounds):
        order = [(k + r) % len(paths) for k in range(len(paths))]
        result.order.append(order)
        for i in order:
            before = read_vmstat() if i in watched else {}
            elapsed, peak = run_once(paths[i], script_path)
            after = read_vmstat() if i in watched else {}
            result.times[i].append(elapsed)
            result.vmstat[i].append((before, after))
            result.rss[i] = max(result.rss[i], peak)
    result.load_after = os.getloadavg()
    result.huge_after = free_huge_blocks()
    os.remove(script_path)
    return result


def format_load(load):
    return " ".join(f"{x:.2f}" for x in load)


def format_huge(blocks):
    return "?" if blocks is None else str(blocks)


def format_counts(counts):
    """All of them, and the least and most of one run."""
    if not counts:
        return "?"
    return f"{sum(counts)} ({min(counts)}–{max(counts)})"


def print_machine(measurements, names, watched, vmstat):
    """The second table: the machine's state around each workload."""
    who = "avltree's" if len(watched) == 1 else "each program's"
    print(f"\nLoad averages (1, 5, 15 min) before the workload and after its last round; free 2 MiB blocks "
          f"(/proc/buddyinfo) then" + (f"; huge pages made by collapse / collapses failed in {who} runs "
                                       "(/proc/vmstat; in all, and the least and most a run)" if vmstat else "")
          + "\n")
    columns = ["workload", "load before", "load after", "free 2 MiB blocks before", "after"]
    if vmstat:
        columns += [f"{names[i]}: collapses made / failed" for i in watched]
    print("| " + " | ".join(columns) + " |")
    print("|---|---|---|---:|---:|" + "---:|" * (len(columns) - 5))
    for name, m in measurements:
        cells = [name, format_load(m.load_before), format_load(m.load_after), format_huge(m.huge_before),
                 format_huge(m.huge_after)]
        if vmstat:
            cells += [format_counts(m.counts_of_runs(i, "thp_collapse_alloc")) + " / "
                      + format_counts(m.counts_of_runs(i, "thp_collapse_alloc_failed")) for i in watched]
        print("| " + " | ".join(cells) + " |")


def print_rounds(measurements, names, watched, vmstat, ratio_columns):
    """Every round: the order the programs ran in, their times, the ratios
    of ratio_columns (label, per-round ratios of a Measurement), and the
    counts around the watched programs' runs."""
    print("\nRound by round: the order, the seconds, the ratios" + (
        "; for the watched runs, huge pages made by collapse / collapses failed / huge pages given at a fault / "
        "refused at a fault" if vmstat else "") + "\n")
    columns = ["workload", "round", "order"] + [f"{n} (s)" for n in names] + [label for label, _ in ratio_columns]
    if vmstat:
        columns += [f"{names[i]} THP" for i in watched]
    print("| " + " | ".join(columns) + " |")
    print("|---|---:|---|" + "---:|" * (len(columns) - 3))
    for name, m in measurements:
        ratios = [ratios_of(m) for _, ratios_of in ratio_columns]
        for r in range(len(m.order)):
            cells = [name, str(r + 1), ", ".join(names[i] for i in m.order[r])]
            cells += [f"{m.times[i][r]:.3f}" for i in range(len(names))] + [f"{x[r]:.3f}" for x in ratios]
            if vmstat:
                for i in watched:
                    before, after = m.vmstat[i][r]
                    cells.append(" / ".join(str(after[c] - before[c]) if c in before and c in after else "?"
                                            for c in VMSTAT_COUNTS))
            print("| " + " | ".join(cells) + " |")


def write_json(path, records):
    with open(path, "w") as out:
        json.dump(records, out, indent=1)
        out.write("\n")


def measure_workload(args, name, paths, workdir, watched):
    """measure on one workload, with the machine's state before its script
    is made."""
    load, huge = os.getloadavg(), free_huge_blocks()
    rng = random.Random(args.seed)
    if args.values is None:
        lines = make_workload.workload_lines(name, rng)
    else:
        lines = make_workload.workload_lines(name, rng, args.values)
    result = measure(lines, paths, args.rounds, workdir, watched)
    result.load_before, result.huge_before = load, huge
    return result


def compare(args, paths):
    print(f"{args.rounds} rounds after a warm-up, the order turning each round; standard output to /dev/null\n")
    print("| workload | avltree (s) | std::multiset (s) | boost (s) | ratio to std::multiset | ratio to boost "
          "| ratio to the faster | avltree RSS (KiB) | std::multiset RSS (KiB) | boost RSS (KiB) |")
    print("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|")
    watched = [0] if args.vmstat else []
    measurements = []
    with tempfile.TemporaryDirectory() as workdir:
        for name in args.workloads:
            m = measure_workload(args, name, paths, workdir, watched)
            measurements.append((name, m))
            medians, rss = m.medians(), m.rss
            ratios = [statistics.median(m.round_ratios(0, j)) for j in (1, 2)]
            faster = ratios[0] if medians[1] <= medians[2] else ratios[1]
            print(f"| {name} | {medians[0]:.3f} | {medians[1]:.3f} | {medians[2]:.3f} | {ratios[0]:.3f} "
                  f"| {ratios[1]:.3f} | **{faster:.3f}** | {rss[0]} | {rss[1]} | {rss[2]} |", flush=True)
            if args.json:
                write_json(args.json, [done.record(n, PROGRAMS, paths) for n, done in measurements])
    print_machine(measurements, PROGRAMS, [0], args.vmstat)
    if args.per_round:
        def to_faster(m):
            medians = m.medians()
            return m.round_ratios(0, 1 if medians[1] <= medians[2] else 2)
        print_rounds(measurements, PROGRAMS, [0], args.vmstat, [("ratio to the faster", to_faster)])


def compare_programs(args, names, paths):
    first = names[0]
    print(f"{args.rounds} rounds after a warm-up, the order turning each round; standard output to /dev/null; "
          f"the differences and ratios are the medians of the per-round ones, against {first}\n")
    print(f"| workload | program | median (s) | {first} - it (s) | it / {first} | peak RSS (KiB) |")
    print("|---|---|---:|---:|---:|---:|")
    watched = list(range(len(paths))) if args.vmstat else []
    measurements = []
    with tempfile.TemporaryDirectory() as workdir:
        for name in args.workloads:
            m = measure_workload(args, name, paths, workdir, watched)
            measurements.append((name, m))
            medians = m.medians()
            for i, program in enumerate(names):
                difference = statistics.median(a - b for a, b in zip(m.times[0], m.times[i]))
                ratio = statistics.median(m.round_ratios(i, 0))
                print(f"| {name} | {program} | {medians[i]:.3f} | {difference:+.3f} | {ratio:.3f} | {m.rss[i]} |",
                      flush=True)
            if args.json:
                write_json(args.json, [done.record(n, names, paths) for n, done in measurements])
    print_machine(measurements, names, list(range(len(paths))), args.vmstat)
    if args.per_round:
        ratio_columns = [(f"{names[i]} / {first}", lambda m, i=i: m.round_ratios(i, 0)) for i in range(1, len(names))]
        print_rounds(measurements, names, list(range(len(paths))), args.vmstat, ratio_columns)


def run_command(command, script_path):
    """Wall seconds and peak RSS in KiB of one run of command, the script on
    its standard input when script_path is given; its exit status may be
    anything but a signal's."""
    with open(script_path or os.devnull, "rb") as script, tempfile.TemporaryFile() as report:
        start = time.perf_counter()
        done = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", f"/dev/fd/{report.fileno()}"] + command,
                              stdin=script, stdout=subprocess.DEVNULL, pass_fds=(report.fileno(),))
        elapsed = time.perf_counter() - start
        if done.returncode < 0 or done.returncode > 2:
            sys.exit(f"{command[0]} ended with {done.returncode}")
        report.seek(0)
        return elapsed, int(report.read().split()[-1])


def time_diff(args, build):
    avltree, diff = os.path.join(build, "avltree"), os.path.join(build, "avltree-diff")
    print(f"{args.rounds} paired rounds after a warm-up, the order turning each round; the ratios are the "
          "medians of the per-round ones\n")
    print("| workload | values | lines | two avltree runs (s) | avltree-diff (s) | its ratio to the two "
          "| agreeing behind sed (s) | parting behind sed (s) | parting / agreeing | avltree-diff RSS (KiB) "
          "| avltree RSS (KiB) | RSS ratio |")
    print("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|")
    with tempfile.TemporaryDirectory() as workdir:
        script_path = os.path.join(workdir, "script.txt")
        input_path = os.path.join(workdir, "first_run.txt")
        for name in ["random", "churn"]:
            for values in args.sizes:
                lines = make_workload.workload_lines(name, random.Random(args.seed), values)
                with open(script_path, "w") as out:
                    out.write("\n".join(lines) + "\n")
                # The first run's input, as avltree-diff writes it to a
                # program that agrees.
                recorder = f'tee "$0" | exec {avltree}'
                run_command([diff, script_path, "--", "sh", "-c", recorder, input_path], None)
                changed = lines[len(lines) * 9 // 10]
                commands = [
                    [avltree],
                    [diff, script_path, "--", avltree],
                    [diff, script_path, "--", "sh", "-c", f"sed 's/^never$/x/' | exec {avltree}"],
                    [diff, script_path, "--", "sh", "-c", f"sed 's/^{changed}$/{changed}0/' | exec {avltree}"],
                ]
                stdin_of = [input_path, None, None, None]
                times = [[] for _ in commands]
                rss = [0] * len(commands)
                for i, command in enumerate(commands):
                    run_command(command, stdin_of[i])
                for r in range(args.rounds):
                    for k in range(len(commands)):
                        i = (k + r) % len(commands)
                        runs = 2 if i == 0 else 1
                        elapsed = 0.0
                        for _ in range(runs):
                            seconds, peak = run_command(commands[i], stdin_of[i])
                            elapsed += seconds
                            rss[i] = max(rss[i], peak)
                        times[i].append(elapsed)
                medians = [statistics.median(t) for t in times]
                to_two = statistics.median(d / p for d, p in zip(times[1], times[0]))
                parting = statistics.median(p / a for p, a in zip(times[3], times[2]))
                print(f"| {name} | {values:,} | {len(lines):,} | {medians[0]:.3f} | {medians[1]:.3f} | **{to_two:.2f}** "
                      f"| {medians[2]:.3f} | {medians[3]:.3f} | **{parting:.2f}** | {rss[1]} | {rss[0]} "
                      f"| **{rss[1] / rss[0]:.2f}** |", flush=True)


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
                result = measure(lines, paths, args.rounds, workdir)
                medians, rss = result.medians(), result.rss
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


def parse_program(text):
    name, equals, path = text.partition("=")
    if not equals or not name or not path:
        raise argparse.ArgumentTypeError(f"not NAME=PATH: {text}")
    if not os.access(path, os.X_OK):
        raise argparse.ArgumentTypeError(f"not an executable: {path}")
    return name, path


def main():
    parser = make_workload.script_arguments(__doc__, build="bench")
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--workloads", nargs="+", default=WORKLOADS, choices=WORKLOADS)
    parser.add_argument("--values", type=int, help="every workload's size (a quick try; not for figures)")
    parser.add_argument("--programs", nargs="+", type=parse_program, metavar="NAME=PATH",
                        help="time these against the first of them instead of avltree against the references")
    parser.add_argument("--vmstat", action=argparse.BooleanOptionalAction, default=True,
                        help="read the huge page counts around the runs (default: on)")
    parser.add_argument("--per-round", action="store_true", help="print every round's times and counts")
    parser.add_argument("--json", metavar="FILE", help="write every time, order, count and load to FILE")
    parser.add_argument("--quiet-check", action="store_true",
                        help="refuse to start while the 1-minute load average is --max-load or more")
    parser.add_argument("--max-load", type=float, default=1.0)
    parser.add_argument("--growth", action="store_true")
    parser.add_argument("--diff", action="store_true", help="time avltree-diff against the programs it runs")
    parser.add_argument("--sizes", nargs="+", type=int,
                        help="the sizes of --growth (10^3 to 10^7) or --diff (10^5 and 10^6)")
    parser.add_argument("--plot")
    args = parser.parse_args()
    load = os.getloadavg()[0]
    if args.quiet_check and load >= args.max_load:
        sys.exit(f"{sys.argv[0]}: the 1-minute load average is {load:.2f}, not under {args.max_load:g}; "
                 "wait for a quiet machine, raise --max-load, or leave out --quiet-check")
    paths = [os.path.join(args.build, "avltree"), os.path.join(args.build, "bench", "reference_multiset"),
             os.path.join(args.build, "bench", "reference_boost_avl")]
    if args.diff:
        args.sizes = args.sizes or [10**5, 10**6]
        time_diff(args, args.build)
    elif args.growth:
        args.sizes = args.sizes or [10**k for k in range(3, 8)]
        grow(args, paths)
    elif args.programs:
        compare_programs(args, [name for name, _ in args.programs], [path for _, path in args.programs])
    else:
        compare(args, paths)


if __name__ == "__main__":
    main()
