#!/usr/bin/env python3
"""Times several tilo executables on the same job, their runs interleaved.

hyperfine runs all runs of one command, then all of the next: on a shared machine a change of
load between them moves the comparison more than a small change of the program does. Here every
round runs each executable once, in a shuffled order, so that all of them meet the same load;
the minimum and the median of each are given (wall time, and user + system time from the
kernel's accounting of the child).

    bench/compare.py [--runs N] [--options "-C2 -R2"] INPUT NAME=EXE [NAME=EXE ...]

INPUT may hold a wildcard, which goes to tilo as it stands. Output goes to a temporary file that
is removed before each run. Prints a Markdown table.
"""
import argparse
import os
import random
import shlex
import statistics
import sys
import tempfile
import time


def run_once(argv):
    start = time.perf_counter()
    pid = os.posix_spawn(argv[0], argv, os.environ,
                         file_actions=[(os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0),
                                       (os.POSIX_SPAWN_OPEN, 2, os.devnull, os.O_WRONLY, 0)])
    _, status, usage = os.wait4(pid, 0)
    wall = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"compare.py: {' '.join(argv)} failed")
    return wall, usage.ru_utime + usage.ru_stime


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=30)
    parser.add_argument("--options", default="-C2 -R2")
    parser.add_argument("input")
    parser.add_argument("exes", nargs="+", metavar="NAME=EXE")
    args = parser.parse_args()
    exes = [e.split("=", 1) for e in args.exes]
    out = tempfile.mkdtemp(prefix="tilo-compare.")
    times = {name: [] for name, _ in exes}
    try:
        for round_ in range(args.runs + 1):  # the first round warms the caches and is not kept
            order = list(exes)
            random.shuffle(order)
            for name, exe in order:
                target = os.path.join(out, "out.pcl")
                if os.path.exists(target):
                    os.remove(target)
                argv = [os.path.abspath(exe), "-NoM", "-D" + target]
                argv += shlex.split(args.options) + [args.input]
                result = run_once(argv)
                if round_ > 0:
                    times[name].append(result)
    finally:
        for f in os.listdir(out):
            os.remove(os.path.join(out, f))
        os.rmdir(out)
    print(f"{args.input} {args.options}, {args.runs} interleaved rounds")
    print()
    print("| executable | wall min (ms) | wall median (ms) | user + sys min (ms) | user + sys median (ms) |")
    print("|---|---:|---:|---:|---:|")
    for name, _ in exes:
        walls = [w * 1000 for w, _ in times[name]]
        cpus = [c * 1000 for _, c in times[name]]
        print(f"| {name} | {min(walls):.1f} | {statistics.median(walls):.1f} | "
              f"{min(cpus):.1f} | {statistics.median(cpus):.1f} |")


if __name__ == "__main__":
    main()
