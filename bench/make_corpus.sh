#!/bin/sh
# Builds the benchmark corpus under bench/corpus/ (or the folder given as $1).
# Sizes: CORPUS_PROSE_MB, CORPUS_LONG_MB, CORPUS_SMALL_N, CORPUS_LARGE_MB; seed: CORPUS_SEED.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
out=${1:-$here/corpus}
rm -rf "$out"
exec python3 "$here/make_corpus.py" "$out"
