#!/bin/bash
# Throughput benchmark: tilo against enscript making a comparable 4-up job of the same input,
# plus tilo's peak memory on each input. Writes bench/results.md; raw exports go to bench/out/.
#
#   bench/run.sh              build, make the corpus if missing, measure everything
#   HYPERFINE_ARGS="--runs 5" bench/run.sh    extra hyperfine options
#
# Needs cmake, a C++ compiler, python3, hyperfine, enscript and /usr/bin/time
# (Debian: apt-get install -y hyperfine enscript time).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
for tool in hyperfine enscript python3 /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "run.sh: $tool is missing (apt-get install -y hyperfine enscript time)" >&2; exit 1; }
done

cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench -j >/dev/null
tilo=build-bench/tilo

corpus=bench/corpus
if [ ! -f "$corpus/large.txt" ] || [ ! -f "$corpus/prose.txt" ] || [ ! -f "$corpus/longlines.txt" ] || [ ! -d "$corpus/small" ]; then
  echo "== building the corpus"
  bench/make_corpus.sh "$corpus"
fi

out=bench/out
mkdir -p "$out"
tmp=${TMPDIR:-/tmp}/tilo-bench.$$
mkdir -p "$tmp"
trap 'rm -rf "$tmp"' EXIT

# name | input as tilo takes it | input as enscript takes it (the shell expands the wildcard)
parts=(
  "prose|$corpus/prose.txt|$corpus/prose.txt"
  "longlines|$corpus/longlines.txt|$corpus/longlines.txt"
  "small|'$corpus/small/*.txt'|$corpus/small/*.txt"
  "large|$corpus/large.txt|$corpus/large.txt"
)

: >"$out/rss.txt"
for part in "${parts[@]}"; do
  IFS='|' read -r name tilo_in enscript_in <<<"$part"
  echo "== $name"
  tilo_cmd="$tilo -NoM -D$tmp/$name.pcl -C2 -R2 $tilo_in"
  # -U4: four logical pages on each sheet; default page headers; Letter, as tilo's default paper.
  enscript_cmd="enscript -q -U4 -MLetter -o $tmp/$name.ps $enscript_in"
  # shellcheck disable=SC2086
  # Both outputs are removed before each run: emptying an existing file of tens of MB costs
  # either program time that has nothing to do with the job.
  hyperfine --warmup 1 ${HYPERFINE_ARGS:-} --prepare "rm -f $tmp/$name.pcl $tmp/$name.ps" \
    --export-markdown "$out/$name.md" --export-json "$out/$name.json" \
    -n tilo "$tilo_cmd" -n enscript "$enscript_cmd"
  # Peak resident set size of tilo alone, in kilobytes.
  rss=$(eval "/usr/bin/time -v $tilo_cmd" 2>&1 >/dev/null | awk -F': ' '/Maximum resident set size/ {print $2}')
  # Input size in bytes: the one file, or all the files the wildcard matches.
  bytes=$(eval "cat $enscript_in" | wc -c)
  echo "$name $bytes $rss" >>"$out/rss.txt"
  printf '%s\n%s\n' "$tilo_cmd" "$enscript_cmd" | sed "s|$tmp|/tmp|" >"$out/$name.commands"
done

python3 - "$out" "$root/bench/results.md" <<'PY'
import json, os, platform, subprocess, sys
out, results = sys.argv[1], sys.argv[2]
rows = []
for line in open(os.path.join(out, "rss.txt")):
    name, size, rss = line.split()
    data = json.load(open(os.path.join(out, f"{name}.json")))["results"]
    t = {r["command"]: r for r in data}
    tilo, ens = t["tilo"], t["enscript"]
    size = int(size)
    rows.append((name, size, tilo["mean"], tilo["stddev"], ens["mean"], ens["stddev"],
                 ens["mean"] / tilo["mean"], size / 1e6 / tilo["mean"], int(rss) / 1024))

head = "| input | size (MB) | tilo (s) | enscript (s) | ratio (enscript/tilo) | tilo MB/s | tilo peak RSS (MB) |"
lines = [head, "|---|---:|---:|---:|---:|---:|---:|"]
for n, size, tm, ts, em, es, ratio, mbs, rss in rows:
    lines.append(f"| {n} | {size/1e6:.1f} | {tm:.3f} ± {ts:.3f} | {em:.3f} ± {es:.3f} | {ratio:.2f} | {mbs:.1f} | {rss:.1f} |")
table = "\n".join(lines)
print()
print(table)

def sh(cmd):
    try:
        return subprocess.run(cmd, shell=True, capture_output=True, text=True).stdout.strip()
    except Exception:
        return "?"

cpu = sh("grep -m1 'model name' /proc/cpuinfo | cut -d: -f2").strip()
doc = ["# Benchmark results", "",
       "Made by `bench/run.sh`: tilo `-NoM -D<file> -C2 -R2` (2 x 2 page boxes a sheet) against "
       "`enscript -q -U4 -MLetter -o <file>` (4 pages a sheet, default headers) on the corpus of "
       "`bench/make_corpus.sh`. Times are hyperfine means over its runs after one warm-up; "
       "MB/s is input megabytes (10^6 bytes) per second of tilo; peak RSS is tilo's "
       "maximum resident set size from `/usr/bin/time -v`.", "",
       f"Machine: {cpu}, {os.cpu_count()} cores, {platform.system()} {platform.release()}; "
       f"{sh('hyperfine --version')}; {sh('enscript --version | head -1')}.", "",
       table, ""]
for n, *_ in rows:
    cmds = open(os.path.join(out, f"{n}.commands")).read().split("\n")
    doc += [f"## {n}", "", "    " + cmds[0], "    " + cmds[1], "",
            open(os.path.join(out, f"{n}.md")).read().strip(), ""]
open(results, "w").write("\n".join(doc))
print(f"\nwritten to {results}")
PY
