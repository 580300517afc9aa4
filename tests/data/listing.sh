#!/bin/sh
# Counts the words of each file.
set -eu
export LC_ALL=C
count() {
  local n
  for f in *.txt; do
    n=$(wc -w < "$f") || exit 1
    echo "$f: $n"
  done
}
