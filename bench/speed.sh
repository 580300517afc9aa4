#!/bin/bash
# Builds the Release tilo, makes the corpus if needed and runs bench/speed.py: every input of the
# speed targets against its peer, side by side, medians, into bench/RESULTS.md.
#
#   bench/speed.sh [GROUP ...]     only those groups (their table goes to bench/out/speed/)
#   RUNS=5 bench/speed.sh          runs per command
#   bench/speed.sh --report        bench/RESULTS.md again from the saved runs
#
# Needs cmake, a C++ compiler, python3, hyperfine, enscript, ghostscript (ps2pdf) and
# /usr/bin/time (Debian: apt-get install -y hyperfine enscript ghostscript time).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
for tool in hyperfine enscript ps2pdf python3 /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "speed.sh: $tool is missing" >&2; exit 1; }
done
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench -j8 >/dev/null
bench/make_corpus.sh --if-needed bench/corpus
exec python3 bench/speed.py "$@"
