#!/usr/bin/env python3
"""Writes a seeded command script for the whole-process benchmark.

    make_workload.py WORKLOAD [--seed N] [--values N] > script.txt

Workloads: random, ascending, churn, duplicates, listing. --values scales
every workload (1,000,000 by default): random, ascending and duplicates
insert N values, churn keeps N / 2 in the tree over N changes, duplicates
then deletes N / 2 and listing lists N / 50 values 100 times.
"""
import argparse
import os
import random
import sys

INT_MIN, INT_MAX = -2**31, 2**31 - 1
DEFAULT_VALUES = 1_000_000


def random_inserts(rng, count):
    return [rng.randint(INT_MIN, INT_MAX) for _ in range(count)]


def workload_lines(name, rng, values=DEFAULT_VALUES):
    if name == "random":
        lines = [f"insert {v}" for v in random_inserts(rng, values)]
    elif name == "ascending":
        lines = [f"insert {v}" for v in range(values)]
    elif name == "churn":
        # values / 2 inserts, then values lines: a present value out, a new
        # one in. The live values stay in a list so a present one can be
        # drawn in constant time.
        live = random_inserts(rng, values // 2)
        lines = [f"insert {v}" for v in live]
        for _ in range(values // 2):
            i = rng.randrange(len(live))
            lines.append(f"delete {live[i]}")
            live[i] = rng.randint(INT_MIN, INT_MAX)
            lines.append(f"insert {live[i]}")
    elif name == "duplicates":
        lines = [f"insert {rng.randrange(1000)}" for _ in range(values)]
        lines += [f"delete {rng.randrange(1000)}" for _ in range(values // 2)]
    elif name == "listing":
        lines = [f"insert {v}" for v in random_inserts(rng, values // 50)]
        lines += ["list"] * 100
        return lines
    else:
        sys.exit(f"unknown workload: {name}")
    lines.append("list")
    return lines


def script_arguments(doc, build=None):
    """The argument parser of a benchmark script whose help is doc, with the
    options they all share: --seed, and with build, --build, the build folder
    (build/BUILD of the checkout by default) that holds the programs."""
    parser = argparse.ArgumentParser(description=doc, formatter_class=argparse.RawDescriptionHelpFormatter)
    if build is not None:
        here = os.path.dirname(os.path.abspath(__file__))
        parser.add_argument("--build", default=os.path.join(here, "..", "build", build))
    parser.add_argument("--seed", type=int, default=1)
    return parser


def main():
    parser = script_arguments(__doc__)
    parser.add_argument("workload")
    parser.add_argument("--values", type=int, default=DEFAULT_VALUES)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    sys.stdout.write("\n".join(workload_lines(args.workload, rng, args.values)) + "\n")


if __name__ == "__main__":
    main()
