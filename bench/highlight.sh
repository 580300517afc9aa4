#!/bin/bash
# Source listings: tilo highlighting C headers against enscript highlighting the same file, and
# tilo printing it plain for scale. Writes bench/results-highlight.md; raw exports go to
# bench/out/.
#
#   bench/highlight.sh                         build, make the input if missing, measure
#   HYPERFINE_ARGS="--runs 5" bench/highlight.sh
#
# The input is bench/corpus/cheaders.txt: the corpus builder's when it makes one, else the first
# 5 MB (cut at a line end) of every header under /usr/include, concatenated in the byte order of
# their paths. Its name says nothing of C, so both programs are told the language.
# Needs cmake, a C++ compiler, KF5SyntaxHighlighting, python3, hyperfine, enscript and
# /usr/bin/time (Debian: apt-get install -y libkf5syntaxhighlighting-dev hyperfine enscript time).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
for tool in hyperfine enscript python3 /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "highlight.sh: $tool is missing" >&2; exit 1; }
done

cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench -j4 --target tilo tilo_highlight_module >/dev/null
tilo=build-bench/tilo
[ -f build-bench/tilo-highlight.so ] || { echo "highlight.sh: tilo was built without highlighting" >&2; exit 1; }

corpus=bench/corpus
input=$corpus/cheaders.txt
if [ ! -f "$input" ]; then
  mkdir -p "$corpus"
  find /usr/include -name '*.h' -type f -print0 | LC_ALL=C sort -z | xargs -0 cat 2>/dev/null |
    python3 -c 'import sys; d = sys.stdin.buffer.read(5000000); sys.stdout.buffer.write(d[:d.rfind(b"\n") + 1])' >"$input"
fi

out=bench/out
mkdir -p "$out"
tmp=${TMPDIR:-/tmp}/tilo-bench-highlight.$$
mkdir -p "$tmp"
trap 'rm -rf "$tmp"' EXIT

# Line numbers come with the listing when this tilo has them.
numbers=
if "$tilo" --help | grep -q -- '--numbers'; then numbers=--numbers; fi
tilo_cmd="$tilo -NoM -D$tmp/hl.pcl -C2 -R2 $numbers --highlight=C $input"
plain_cmd="$tilo -NoM -D$tmp/plain.pcl -C2 -R2 $input"
enscript_cmd="enscript -q -U4 -C --highlight -Ec -MLetter -o $tmp/hl.ps $input"
# shellcheck disable=SC2086
hyperfine --warmup 1 ${HYPERFINE_ARGS:-} --prepare "rm -f $tmp/hl.pcl $tmp/plain.pcl $tmp/hl.ps" \
  --export-markdown "$out/highlight.md" --export-json "$out/highlight.json" \
  -n "tilo${numbers:+ $numbers} --highlight" "$tilo_cmd" -n enscript "$enscript_cmd" -n "tilo plain" "$plain_cmd"
rss=$(/usr/bin/time -v $tilo_cmd 2>&1 >/dev/null | awk -F': ' '/Maximum resident set size/ {print $2}')

python3 - "$out" "$root/bench/results-highlight.md" "$(wc -c <"$input")" "$rss" \
  "$tilo_cmd" "$enscript_cmd" "$plain_cmd" "$tmp" <<'PY'
import json, os, sys
out, results, size, rss, *cmds, tmp = sys.argv[1:]
data = json.load(open(os.path.join(out, "highlight.json")))["results"]
size = int(size)
lines = ["| command | time (s) | MB/s |", "|---|---:|---:|"]
for r in data:
    lines.append(f"| {r['command']} | {r['mean']:.3f} ± {r['stddev']:.3f} | {size / 1e6 / r['mean']:.1f} |")
ratio = data[1]["mean"] / data[0]["mean"]
doc = ["# Source listings: highlighting benchmark", "",
       "Made by `bench/highlight.sh` on bench/corpus/cheaders.txt "
       f"({size / 1e6:.1f} MB of C headers). enscript time / highlighting tilo time: "
       f"{ratio:.2f}; tilo's peak RSS highlighting: {int(rss) / 1024:.1f} MB.", "",
       "\n".join(lines), ""] + ["    " + c.replace(tmp, "/tmp") for c in cmds] + [""]
open(results, "w").write("\n".join(doc))
print("\n".join(lines))
print(f"\nwritten to {results}")
PY
