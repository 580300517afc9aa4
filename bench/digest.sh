#!/bin/bash
# Job digests: every job of a fixed set (the benchmark inputs with the benchmark's options, and
# a table of option sets over the corpus, the sample and the test fixtures) runs with a frozen
# clock and fixed file dates, and the SHA-256 of each job's printer output is compared with
# bench/digests.txt. A change meant to make tilo faster must leave every digest as it was.
#
#   bench/digest.sh            compare; fails and names the jobs whose output differs
#   bench/digest.sh --record   write bench/digests.txt from this build
#   TILO=path bench/digest.sh  use that executable instead of building build-bench/tilo
#
# Exit status: 0 all the same, 1 some job's output or exit status differs, 2 an input differs
# from the recorded one (the corpus was made differently, or /usr/include changed), so those
# jobs could not be compared; 3 the tools are missing.
# Needs cmake, a C++ compiler, python3 and faketime (installed with apt-get when missing).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
record=
case "${1:-}" in
  --record) record=1 ;;
  "") ;;
  *) echo "usage: bench/digest.sh [--record]" >&2; exit 3 ;;
esac

if ! command -v faketime >/dev/null; then
  if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null; then
    echo "== installing faketime" >&2
    apt-get install -y faketime >/dev/null 2>&1 || { apt-get update >/dev/null 2>&1 && apt-get install -y faketime >/dev/null 2>&1; } || true
  fi
  command -v faketime >/dev/null || { echo "digest.sh: faketime is missing (apt-get install -y faketime)" >&2; exit 3; }
fi

if [ -z "${TILO:-}" ]; then
  cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build-bench -j4 >/dev/null
  TILO=$root/build-bench/tilo
fi
TILO=$(cd "$(dirname "$TILO")" && pwd)/$(basename "$TILO")

corpus=$root/bench/corpus
bench/make_corpus.sh --if-needed "$corpus"

tmp=$(mktemp -d "${TMPDIR:-/tmp}/tilo-digest.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
work=$tmp/work
mkdir -p "$work" "$tmp/bin"

# The inputs, under the names the headers show, all dated the same moment. The corpus files are
# linked, not copied; their own dates are set, which nothing else relies on.
for entry in cheaders.txt prose.txt longlines.txt large.txt small mixed.txt dots.txt dots-inc.txt; do
  ln -s "$corpus/$entry" "$work/$entry"
done
cp samples/sample.txt tests/data/tilo-small.sfp "$work/"
stamp='2024-01-02 03:04:06'
touch -d "$stamp" "$work"/*.txt "$work"/*.sfp
find "$corpus/small" -name '*.txt' -exec touch -d "$stamp" {} +

# name | stored settings (bench/stored_settings.py) | options | inputs (wildcards go to tilo)
jobs=(
  "cheaders||-C2 -R2|cheaders.txt"
  "prose||-C2 -R2|prose.txt"
  "prose-wrap-justify||-C2 -R2 -W -J|prose.txt"
  "longlines||-C2 -R2|longlines.txt"
  "small||-C2 -R2|small/*.txt"
  "large||-C2 -R2|large.txt"
  "sample|||sample.txt"
  "sample-wrap||-W|sample.txt"
  "sample-justify||-J|sample.txt"
  "sample-wrap-justify||-W -J|sample.txt"
  "sample-3x2||-C3 -R2|sample.txt"
  "sample-a4||-S4|sample.txt"
  "sample-landscape|paper=5||sample.txt"
  "sample-proportional|proportional=on|-I1234|sample.txt"
  "sample-no-headers|headers=blank||sample.txt"
  "sample-user-font||-Ntilo-small.sfp|sample.txt"
  "sample-permanent||-P -I77|sample.txt"
  "sample-resident-legal||-R -S3|sample.txt"
  "prose-odd||-O|prose.txt"
  "prose-even||-E|prose.txt"
  "prose-duplex||-X|prose.txt"
  "cheaders-tab4-lines30||-T4 -L30|cheaders.txt"
  "cheaders-wrap||-W|cheaders.txt"
  "cheaders-proportional|proportional=on||cheaders.txt"
  "cheaders-landscape-5x5|paper=8|-C5 -R5 -Z|cheaders.txt"
  "longlines-wrap-justify||-W -J|longlines.txt"
  "longlines-truncate|truncate=on||longlines.txt"
  "small-break-zigzag||-B -Z -C3 -R3|small/*.txt"
  "mixed|||mixed.txt"
  "mixed-wrap-justify||-W -J|mixed.txt"
  "mixed-truncate-double|truncate=on|-2 -NoF|mixed.txt"
  "mixed-user-font-justify||-Ntilo-small.sfp -W -J|mixed.txt"
  "mixed-greybars-margins|greybars=2|-NoG -MT300 -ML250 -MR200 -MB150 -L0 -T3|mixed.txt"
  "dots|dots=on||dots.txt"
  "dots-wrap-proportional|dots=on proportional=on|-W|dots.txt"
)

# One executable per distinct set of stored settings.
executable() {
  local settings=$1
  [ -z "$settings" ] && { echo "$TILO"; return; }
  local copy=$tmp/bin/tilo-$(echo "$settings" | tr ' =' '_-')
  # shellcheck disable=SC2086
  [ -x "$copy" ] || python3 bench/stored_settings.py "$TILO" "$copy" $settings
  echo "$copy"
}

# The digests of this run, in the form of the record.
now=$tmp/digests.txt
{
  echo "# Made by bench/digest.sh --record: each input's SHA-256, then each job's exit status and"
  echo "# the SHA-256 of its printer output (clock 2024-03-14 13:05:00 UTC, files dated $stamp)."
  echo "# cheaders.txt is this machine's /usr/include: another machine records its own digests."
  for entry in cheaders.txt prose.txt longlines.txt large.txt small mixed.txt dots.txt dots-inc.txt sample.txt tilo-small.sfp; do
    if [ -d "$work/$entry" ]; then
      sum=$(cd "$work/$entry/" && find . -type f | LC_ALL=C sort | xargs sha256sum | sha256sum)
    else
      sum=$(sha256sum <"$work/$entry")
    fi
    echo "input $entry ${sum%% *}"
  done
} >"$now"

set -f  # a wildcard in a job goes to tilo as it stands
for job in "${jobs[@]}"; do
  IFS='|' read -r name settings options inputs <<<"$job"
  bin=$(executable "$settings")
  read -ra args <<<"$options $inputs"
  rm -f "$tmp/out.pcl"
  code=0
  (cd "$work" && TZ=UTC NO_FAKE_STAT=1 faketime '2024-03-14 13:05:00' \
    "$bin" -NoM "-D$tmp/out.pcl" "${args[@]}" >"$tmp/stdout" 2>&1 </dev/null) || code=$?
  if [ -f "$tmp/out.pcl" ]; then
    sum=$(sha256sum <"$tmp/out.pcl")
    sum=${sum%% *}
  else
    sum=none
  fi
  echo "job $name $code $sum" >>"$now"
  printf '%-28s %3s %s\n' "$name" "$code" "$sum"
done
set +f

record_file=bench/digests.txt
if [ -n "$record" ]; then
  cp "$now" "$record_file"
  echo "recorded $(grep -c '^job ' "$record_file") jobs in $record_file"
  exit 0
fi
[ -f "$record_file" ] || { echo "digest.sh: no $record_file yet (bench/digest.sh --record)" >&2; exit 3; }

python3 - "$record_file" "$now" <<'PY'
import sys

def load(path):
    inputs, jobs = {}, {}
    for line in open(path):
        f = line.split()
        if f and f[0] == "input":
            inputs[f[1]] = f[2]
        elif f and f[0] == "job":
            jobs[f[1]] = (f[2], f[3])
    return inputs, jobs

old_in, old_jobs = load(sys.argv[1])
new_in, new_jobs = load(sys.argv[2])
changed_inputs = sorted(k for k in new_in if old_in.get(k) != new_in[k])
differ = [n for n in new_jobs if n in old_jobs and new_jobs[n] != old_jobs[n]]
missing = [n for n in old_jobs if n not in new_jobs]
added = [n for n in new_jobs if n not in old_jobs]
for n in differ:
    (oc, os_), (nc, ns) = old_jobs[n], new_jobs[n]
    what = f"exit status {oc} -> {nc}" if oc != nc else f"output {os_[:12]} -> {ns[:12]}"
    print(f"DIFFERS  {n}: {what}")
for n in missing:
    print(f"MISSING  {n}: in the record, not run")
for n in added:
    print(f"NEW      {n}: not in the record")
for k in changed_inputs:
    print(f"INPUT    {k} is not the recorded input: the jobs that read it cannot be compared")
same = len(new_jobs) - len(differ) - len(added)
print(f"{same} of {len(new_jobs)} jobs as recorded")
if changed_inputs:
    sys.exit(2)
sys.exit(1 if differ or missing or added else 0)
PY
