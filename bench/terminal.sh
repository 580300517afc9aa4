#!/bin/bash
# Printing with the full screen up against printing with standard output redirected: the same
# job, both timed in a tmux pane of 80 x 25, once with the screen shown and once redirected.
#
#   bench/terminal.sh [input]     default: bench/corpus/large.txt (bench/make_corpus.sh makes it)
#
# Needs tmux and /usr/bin/time (Debian: apt-get install -y tmux time).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
input=${1:-bench/corpus/large.txt}
[ -f "$input" ] || bench/make_corpus.sh bench/corpus >/dev/null
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench -j >/dev/null
tilo=$root/build-bench/tilo
tmp=$(mktemp -d)
trap 'tmux -L tilo-bench kill-server 2>/dev/null || true; rm -rf "$tmp"' EXIT

runs=${RUNS:-5}
# One run in the pane: $1 names the result, $2 is what follows the command (a redirection).
in_pane() {
  rm -f "$tmp/out.pcl" "$tmp/done"
  tmux -L tilo-bench new-session -d -s b -x 80 -y 25 \
    "/usr/bin/time -f %e -o $tmp/$1 $tilo -NoM -D$tmp/out.pcl -C2 -R2 $input $2; touch $tmp/done; sleep 5"
  while [ ! -f "$tmp/done" ]; do sleep 0.05; done
  tmux -L tilo-bench kill-server 2>/dev/null || true
}
for i in $(seq "$runs"); do
  in_pane "plain.$i" ">/dev/null"
  in_pane "screen.$i" ""
done
mean() { awk '{s+=$1} END {printf "%.3f", s/NR}' "$@"; }
plain=$(mean "$tmp"/plain.*)
screen=$(mean "$tmp"/screen.*)
echo "input: $input ($(wc -c <"$input") bytes), $runs runs each"
echo "redirected, no screen: ${plain} s"
echo "full screen in tmux:   ${screen} s"
