#!/usr/bin/env python3
"""Top functions of a callgrind profile by exclusive and by inclusive instruction count.

Reads callgrind's own output file (not callgrind_annotate's text), so that code inlined from a
header counts for the function it was inlined into, and call counts come with the costs.

    callgrind_summary.py callgrind.out [input-bytes] [top-n]
"""
import re
import sys
from collections import defaultdict


def short(name):
    name = name.replace("[abi:cxx11]", "")
    name = re.sub(r"std::basic_string_view<char, std::char_traits<char> >", "string_view", name)
    name = re.sub(r"std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >",
                  "string", name)
    # The parameter list only where it tells overloads apart would help; it rarely does here.
    depth, cut = 0, None
    for i, c in enumerate(name):
        if c == "(" and depth == 0 and i > 0:
            cut = i
            break
        if c == "<":
            depth += 1
        elif c == ">":
            depth -= 1
    return name[:cut] if cut else name


def parse(path):
    names = {}  # (kind, id) -> name

    def resolve(kind, text):
        m = re.match(r"\((\d+)\)(?: (.*))?$", text)
        if not m:
            return text
        key = (kind, m.group(1))
        if m.group(2) is not None:
            names[key] = m.group(2)
        return names.get(key, text)

    self_cost = defaultdict(int)
    call_cost = defaultdict(int)
    calls = defaultdict(int)
    fn = None
    target = None
    pending_call = None
    total = 0
    with open(path, errors="replace") as f:
        for raw in f:
            line = raw.rstrip("\n")
            if not line:
                continue
            c = line[0]
            if c.isdigit() or c in "+-*":
                cost = line.split()
                value = int(cost[1]) if len(cost) > 1 else 0
                if pending_call is not None:
                    call_cost[fn] += value
                    calls[target] += pending_call
                    pending_call = None
                else:
                    self_cost[fn] += value
                continue
            key, _, rest = line.partition("=")
            if key == "fn":
                fn = short(resolve("fn", rest))
            elif key == "cfn":
                target = short(resolve("fn", rest))
            elif key in ("fl", "fi", "fe", "cfi", "cfl"):
                resolve("fl", rest)
            elif key in ("ob", "cob"):
                resolve("ob", rest)
            elif key == "calls":
                pending_call = int(rest.split()[0])
            elif key in ("summary", "totals"):
                total = int(rest.split()[0])
    if not total:
        total = sum(self_cost.values())
    inclusive = {k: self_cost[k] + call_cost[k] for k in set(self_cost) | set(call_cost)}
    return total, self_cost, inclusive, calls


def main():
    path = sys.argv[1]
    size = int(sys.argv[2]) if len(sys.argv) > 2 else 0
    top = int(sys.argv[3]) if len(sys.argv) > 3 else 15
    total, self_cost, inclusive, calls = parse(path)
    per = f", {total / size:.1f} per input byte" if size else ""
    print(f"{total:,} instructions{per}")
    print()
    print("| exclusive | % | function | calls |")
    print("|---:|---:|---|---:|")
    for name, cost in sorted(self_cost.items(), key=lambda kv: -kv[1])[:top]:
        print(f"| {cost:,} | {100 * cost / total:.1f} | `{name}` | {calls.get(name, 0):,} |")
    print()
    print("| inclusive | % | function | calls |")
    print("|---:|---:|---|---:|")
    skip = {"main", "(below main)", "__libc_start_main@@GLIBC_2.34", "__libc_start_call_main",
            "_start", "0x000000000001ab70"}
    shown = 0
    for name, cost in sorted(inclusive.items(), key=lambda kv: -kv[1]):
        if name in skip or name.startswith("0x"):
            continue
        print(f"| {cost:,} | {100 * cost / total:.1f} | `{name}` | {calls.get(name, 0):,} |")
        shown += 1
        if shown == top:
            break


if __name__ == "__main__":
    main()
