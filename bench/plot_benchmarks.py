#!/usr/bin/env python3
"""Plots tree_bench results: time per operation against the number of values.

    tree_bench --benchmark_out=results.json --benchmark_out_format=json
    plot_benchmarks.py results.json docs/tree_bench.png

One panel per operation in the results, one line per container, both axes
logarithmic; results filtered with --benchmark_filter plot what they hold.
Needs gnuplot (Debian's gnuplot-nox).
"""
import collections
import json
import math
import subprocess
import sys

# Panels and lines in this order; any others follow, sorted.
CONTAINERS = ["AvlTree", "StdMultiset", "BoostAvlMultiset"]
LABELS = {"AvlTree": "avltree", "StdMultiset": "std::multiset", "BoostAvlMultiset": "boost::intrusive::avl_multiset"}
OPERATIONS = ["InsertRandom", "InsertAscending", "InsertDuplicates", "DeletePresent", "Churn", "Search", "List"]


def in_order(names, preferred):
    return [n for n in preferred if n in names] + sorted(n for n in names if n not in preferred)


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

    operations = in_order(series.keys(), OPERATIONS)
    if not operations:
        sys.exit(f"{sys.argv[1]}: no benchmark results to plot")
    columns = min(3, len(operations))
    rows = math.ceil(len(operations) / columns)
    script = [
        f"set terminal pngcairo size {500 * columns},{450 * rows} font 'Helvetica,11'",
        f"set output '{sys.argv[2]}'",
        f"set multiplot layout {rows},{columns} title 'Time per operation (ns) against the number of values'",
        "set logscale xy", "set grid", "set key top left", "set xlabel 'values'", "set ylabel 'ns per value'",
        "set format x '10^{%T}'",
    ]
    data = []
    for operation in operations:
        plots = []
        for container in in_order(series[operation].keys(), CONTAINERS):
            points = sorted(series[operation][container])
            plots.append(f"'-' using 1:2 with linespoints lw 2 title '{LABELS.get(container, container)}' noenhanced")
            data.append("\n".join(f"{n} {ns}" for n, ns in points) + "\ne")
        script.append(f"set title '{operation}'")
        script.append("plot " + ", ".join(plots))
        script.extend(data)
        data = []
    script.append("unset multiplot")
    subprocess.run(["gnuplot"], input="\n".join(script) + "\n", text=True, check=True)


if __name__ == "__main__":
    main()
