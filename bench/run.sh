#!/bin/bash
# Throughput benchmark: for each input of the corpus, one hyperfine run times tilo making a
# 2 x 2 job, enscript making a comparable 4-up job, and cp copying the same input; then tilo's
# peak memory on each input and on a 1 GB input made for the purpose and removed after it.
# Writes bench/results.md; raw exports go to bench/out/.
#
#   bench/run.sh                              build, make the corpus if needed, measure all
#   HYPERFINE_ARGS="--runs 5" bench/run.sh    extra hyperfine options
#   ONLY="cheaders small" bench/run.sh        only those inputs (the 1 GB one is "huge")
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
cmake --build build-bench -j4 >/dev/null
tilo=$root/build-bench/tilo

corpus=bench/corpus
bench/make_corpus.sh --if-needed "$corpus"

out=bench/out
mkdir -p "$out"
tmp=$(mktemp -d "${TMPDIR:-/tmp}/tilo-bench.XXXXXX")
trap 'rm -rf "$tmp"' EXIT

wanted() { [ -z "${ONLY:-}" ] || [[ " $ONLY " == *" $1 "* ]]; }

# name | tilo's options | the input (a wildcard goes to tilo as it stands)
parts=(
  "cheaders|-C2 -R2|$corpus/cheaders.txt"
  "prose|-C2 -R2|$corpus/prose.txt"
  "prose-W-J|-C2 -R2 -W -J|$corpus/prose.txt"
  "longlines|-C2 -R2|$corpus/longlines.txt"
  "small|-C2 -R2|$corpus/small/*.txt"
  "large|-C2 -R2|$corpus/large.txt"
)

# Peak resident set size in kilobytes and elapsed seconds of one run of a command.
measure() {
  /usr/bin/time -f '%M %e' -o "$tmp/time" "$@" >/dev/null 2>&1
  cat "$tmp/time"
}

: >"$out/rss.txt"
cut -d' ' -f1-3 /proc/loadavg >"$out/load.txt"  # how busy the machine was: at the start
for part in "${parts[@]}"; do
  IFS='|' read -r name options input <<<"$part"
  wanted "$name" || continue
  echo "== $name"
  files=$(compgen -G "$input" | LC_ALL=C sort | tr '\n' ' ')
  # Commands run without a shell (-N): the wildcard reaches tilo unexpanded; enscript and cp get
  # the files it matches. Outputs are removed before each run: emptying an existing file of tens
  # of MB would cost time that has nothing to do with the job.
  tilo_cmd="$tilo -NoM -D$tmp/$name.pcl $options $input"
  enscript_cmd="enscript -q -U4 -MLetter -o $tmp/$name.ps $files"
  if [ "$(wc -w <<<"$files")" -gt 1 ]; then  # cp copies many files into a folder
    copy_to="$tmp/$name.copy/"
  else
    copy_to="$tmp/$name.copy"
  fi
  cp_cmd="cp $files$copy_to"
  hyperfine -N --warmup 1 ${HYPERFINE_ARGS:-} \
    --prepare "sh -c 'rm -rf $tmp/$name.pcl $tmp/$name.ps $tmp/$name.copy && mkdir -p $tmp/$name.copy'" \
    --export-markdown "$out/$name.md" --export-json "$out/$name.json" \
    -n tilo "$tilo_cmd" -n enscript "$enscript_cmd" -n cp "$cp_cmd"
  rm -rf "$tmp/$name.pcl"
  set -f  # the wildcard, again, for tilo
  # shellcheck disable=SC2086
  read -r rss _ < <(measure $tilo_cmd)
  set +f
  bytes=$(cat $files | wc -c)
  echo "$name $bytes $rss" >>"$out/rss.txt"
  rm -rf "$tmp/$name".*
  # The commands as the results show them: a long list of files by its first and its count.
  shown=$files
  count=$(wc -w <<<"$files")
  [ "$count" -gt 1 ] && shown="${files%% *} ... ($count files) "
  printf '%s\n%s\n%s\n' "$tilo_cmd" "enscript -q -U4 -MLetter -o $tmp/$name.ps $shown" \
    "cp $shown$copy_to" | sed "s|$tmp|/tmp|g; s|$root/||g" >"$out/$name.commands"
done

# A 1 GB input, for memory: the large prose over and over, made here and removed after.
: >"$out/huge.txt"
if wanted huge; then
  echo "== huge (1 GB, one run each)"
  huge=$tmp/huge.txt
  while [ ! -f "$huge" ] || [ "$(stat -c %s "$huge")" -lt $((1 << 30)) ]; do
    cat "$corpus/large.txt" >>"$huge"
  done
  read -r rss tilo_s < <(measure "$tilo" -NoM "-D$tmp/huge.pcl" -C2 -R2 "$huge")
  rm -f "$tmp/huge.pcl"
  read -r _ cp_s < <(measure cp "$huge" "$tmp/huge.copy")
  echo "huge $(stat -c %s "$huge") $rss $tilo_s $cp_s" >"$out/huge.txt"
  rm -f "$huge" "$tmp/huge.copy"
fi

python3 - "$out" "$root/bench/results.md" <<'PY'
import json, os, platform, subprocess, sys
out, results = sys.argv[1], sys.argv[2]

def ms(r):
    return f"{r['mean'] * 1000:.1f} ± {r['stddev'] * 1000:.1f}"

rows = []
for line in open(os.path.join(out, "rss.txt")):
    name, size, rss = line.split()
    t = {r["command"]: r for r in json.load(open(os.path.join(out, f"{name}.json")))["results"]}
    tilo, ens, cp = t["tilo"], t["enscript"], t["cp"]
    size = int(size)
    ratio = ens["mean"] / tilo["mean"]
    of_cp = cp["mean"] / tilo["mean"]  # tilo's speed as a share of cp's
    rss_mb = int(rss) / 1024
    met = [("10x enscript", ratio >= 10), ("1/3 of cp", of_cp >= 1 / 3), ("4 MB", rss_mb <= 4)]
    missed = ", ".join(n for n, ok in met if not ok)
    rows.append(f"| {name} | {size / 1e6:.1f} | {ms(tilo)} | {ms(ens)} | {ms(cp)} | {ratio:.1f} | "
                f"{of_cp:.2f} | {size / 1e6 / tilo['mean']:.0f} | {rss_mb:.2f} | {missed or 'all met'} |")
huge = open(os.path.join(out, "huge.txt")).read().split()
if huge:
    _, size, rss, tilo_s, cp_s = huge
    size, rss_mb = int(size), int(rss) / 1024
    of_cp = float(cp_s) / float(tilo_s) if float(tilo_s) > 0 else 0
    rows.append(f"| huge (one run) | {size / 1e6:.0f} | {float(tilo_s) * 1000:.0f} | – | {float(cp_s) * 1000:.0f} | – | "
                f"{of_cp:.2f} | {size / 1e6 / max(float(tilo_s), 0.001):.0f} | {rss_mb:.2f} | "
                f"{'all met' if rss_mb <= 4 else '4 MB'} |")

head = ("| input | size (MB) | tilo (ms) | enscript (ms) | cp (ms) | enscript / tilo | cp / tilo | "
        "tilo MB/s | tilo peak RSS (MB) | targets missed |")
table = "\n".join([head, "|---|---:|---:|---:|---:|---:|---:|---:|---:|---|"] + rows)
print()
print(table)

def sh(cmd):
    try:
        return subprocess.run(cmd, shell=True, capture_output=True, text=True).stdout.strip()
    except Exception:
        return "?"

cpu = sh("grep -m1 'model name' /proc/cpuinfo | cut -d: -f2").strip()
load = open(os.path.join(out, "load.txt")).read().strip() + " at the start, " + sh("cut -d' ' -f1-3 /proc/loadavg")
doc = ["# Benchmark results", "",
       "Made by `bench/run.sh`. For each input one hyperfine run (no shell, one warm-up) times "
       "tilo `-NoM -D<file> -C2 -R2` (2 x 2 page boxes a sheet), `enscript -q -U4 -MLetter -o <file>` "
       "(4 pages a sheet, default headers) and `cp` copying the same input; times are means ± "
       "standard deviation. The inputs are those of `bench/make_corpus.sh`: `cheaders` is 5 MB of "
       "this machine's /usr/include headers, `prose-W-J` is the prose with tilo's -W -J (enscript "
       "and cp as for prose).", "",
       "enscript / tilo: how many times as fast as enscript tilo is (target 10). cp / tilo: tilo's "
       "speed as a share of cp's (target at least 0.33). MB/s: input megabytes (10^6 bytes) a "
       "second. Peak RSS: tilo's maximum resident set size from `/usr/bin/time` (target 4 MB); "
       "`huge` is the large prose repeated to 1 GB, one run of tilo and of cp, made in a "
       "temporary folder and removed. hyperfine runs each command's runs one after the other, so "
       "on a shared machine a change of load between them moves the ratios: compare runs made "
       "when the load average is low, and repeat a run whose standard deviations are large.", "",
       f"Machine: {cpu}, {os.cpu_count()} cores, {platform.system()} {platform.release()}, load average "
       f"{load} at the end; {sh('hyperfine --version')}; {sh('enscript --version | head -1')}.", "",
       table, ""]
for line in open(os.path.join(out, "rss.txt")):
    n = line.split()[0]
    cmds = open(os.path.join(out, f"{n}.commands")).read().rstrip("\n").split("\n")
    doc += [f"## {n}", ""] + ["    " + c for c in cmds] + ["",
            open(os.path.join(out, f"{n}.md")).read().strip(), ""]
open(results, "w").write("\n".join(doc))
print(f"\nwritten to {results}")
PY
