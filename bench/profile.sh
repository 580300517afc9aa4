#!/bin/bash
# Where tilo's time goes: callgrind instruction counts (repeatable from run to run, unlike
# timings) of the benchmark jobs, each summarised by its top functions, exclusive and inclusive.
# Raw profiles and summaries go to bench/out/profile/; bench/profile.md discusses them.
#
#   bench/profile.sh                 every input below
#   bench/profile.sh cheaders small  only those
#
# Needs valgrind (Debian: apt-get install -y valgrind) besides what bench/run.sh needs.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
command -v valgrind >/dev/null || { echo "profile.sh: valgrind is missing (apt-get install -y valgrind)" >&2; exit 1; }

# The benchmark's optimisation, with line tables so that costs have names.
cmake -S . -B build-prof -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS=-g >/dev/null
cmake --build build-prof -j4 --target tilo >/dev/null
corpus=bench/corpus
bench/make_corpus.sh --if-needed "$corpus"

out=bench/out/profile
mkdir -p "$out"
tmp=$(mktemp -d "${TMPDIR:-/tmp}/tilo-profile.XXXXXX")
trap 'rm -rf "$tmp"' EXIT

# name | options | input (a wildcard goes to tilo as it stands)
parts=(
  "cheaders|-C2 -R2|$corpus/cheaders.txt"
  "longlines|-C2 -R2|$corpus/longlines.txt"
  "small|-C2 -R2|$corpus/small/*.txt"
  "prose|-C2 -R2|$corpus/prose.txt"
  "prose-W-J|-C2 -R2 -W -J|$corpus/prose.txt"
  "empty|-C2 -R2|$tmp/empty.txt"
)
: >"$tmp/empty.txt"

set -f
for part in "${parts[@]}"; do
  IFS='|' read -r name options input <<<"$part"
  [ $# -eq 0 ] || [[ " $* " == *" $name "* ]] || continue
  # shellcheck disable=SC2086
  valgrind --tool=callgrind --callgrind-out-file="$out/callgrind.$name" \
    build-prof/tilo -NoM "-D$tmp/out.pcl" $options $input >/dev/null 2>&1
  set +f
  # shellcheck disable=SC2086
  bytes=$(cat $input | wc -c)
  set -f
  {
    echo "# $name: tilo -NoM -D<file> $options $(basename "$input"), $bytes input bytes, $(wc -c <"$tmp/out.pcl") output bytes"
    echo
    python3 bench/callgrind_summary.py "$out/callgrind.$name" "$bytes" 15
  } >"$out/$name.md"
  cat "$out/$name.md"
  echo
done
