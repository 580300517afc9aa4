#!/bin/sh
# Builds the benchmark corpus under bench/corpus/ (or the folder given last).
#   bench/make_corpus.sh [--if-needed] [folder]
# --if-needed keeps a corpus that is complete and was made by this generator with these sizes.
# Sizes: CORPUS_HEADERS_MB, CORPUS_PROSE_MB, CORPUS_LONG_MB, CORPUS_SMALL_N, CORPUS_LARGE_MB;
# seed: CORPUS_SEED; the headers come from CORPUS_HEADERS_DIR (/usr/include).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
check=
if [ "${1:-}" = --if-needed ]; then
  check=1
  shift
fi
out=${1:-$here/corpus}
if [ -n "$check" ] && python3 "$here/make_corpus.py" --check "$out"; then
  exit 0
fi
rm -rf "$out"
exec python3 "$here/make_corpus.py" "$out"
