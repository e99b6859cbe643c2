#!/usr/bin/env python3
"""Plots tree_bench results: time per operation against the number of values.

    tree_bench --benchmark_out=results.json --benchmark_out_format=json
    plot_benchmarks.py results.json docs/tree_bench.png

One panel per operation, one line per container, both axes logarithmic.
Needs gnuplot (Debian's gnuplot-nox).
"""
import collections
import json
import subprocess
import sys

CONTAINERS = ["AvlTree", "StdMultiset", "BoostAvlMultiset"]
LABELS = {"AvlTree": "avltree", "StdMultiset": "std::multiset", "BoostAvlMultiset": "boost::intrusive::avl_multiset"}
OPERATIONS = ["InsertRandom", "InsertAscending", "InsertDuplicates", "DeletePresent", "Search", "List"]


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    with open(sys.argv[1]) as f:
        runs = json.load(f)["benchmarks"]
    # series[operation][container] = [(n, ns per item)]
    series = collections.defaultdict(lambda: collections.defaultdict(list))
    for run in runs:
        if run.get("run_type", "iteration") != "iteration":
            continue
        name, n = run["name"].rsplit("/", 1)
        operation, container = name[len("BM_"):].rstrip(">").split("<")
        series[operation][container].append((int(n), 1e9 / run["items_per_second"]))

    script = [
        "set terminal pngcairo size 1500,900 font 'Helvetica,11'",
        f"set output '{sys.argv[2]}'",
        "set multiplot layout 2,3 title 'Time per operation (ns) against the number of values'",
        "set logscale xy", "set grid", "set key top left", "set xlabel 'values'", "set ylabel 'ns per value'",
        "set format x '10^{%T}'",
    ]
    data = []
    for operation in OPERATIONS:
        plots = []
        for container in CONTAINERS:
            points = sorted(series[operation][container])
            if not points:
                continue
            plots.append(f"'-' using 1:2 with linespoints lw 2 title '{LABELS[container]}' noenhanced")
            data.append("\n".join(f"{n} {ns}" for n, ns in points) + "\ne")
        script.append(f"set title '{operation}'")
        script.append("plot " + ", ".join(plots))
        script.extend(data)
        data = []
    script.append("unset multiplot")
    subprocess.run(["gnuplot"], input="\n".join(script) + "\n", text=True, check=True)


if __name__ == "__main__":
    main()
