#!/usr/bin/env bash
# Checks that tools/glyphgen.cc still makes, byte for byte, the BDF fonts of the built-in glyphs and
# the small soft font that are committed: builds the generator in a temporary folder, runs it there
# (it also reads each font back through FreeType's BDF driver) and compares each output with its
# committed copy. Needs g++, pkg-config, libfreetype-dev, fonts-dejavu-core and fonts-dejavu-extra
# (the oblique face).
set -euo pipefail
cd "$(dirname "$0")/.."

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
read -ra cflags <<<"$(pkg-config --cflags freetype2)"
read -ra libs <<<"$(pkg-config --libs freetype2)"
g++ -std=c++20 -O2 -Wall -Wextra -Isrc "${cflags[@]}" tools/glyphgen.cc src/platform/cp437.cc \
  "${libs[@]}" -o "$work/glyphgen"
mkdir "$work/out"
"$work/glyphgen" --out "$work/out"

# Every output the generator writes, with the place where its committed copy lives.
committed=(fonts/tilo-regular.bdf fonts/tilo-bold.bdf fonts/tilo-oblique.bdf
  tests/data/tilo-small.sfp)
status=0
for path in "${committed[@]}"; do
  name=$(basename "$path")
  if ! cmp "$path" "$work/out/$name"; then
    echo "check_glyphs: $path is not what tools/glyphgen.cc makes" >&2
    status=1
  fi
done
written=$(find "$work/out" -type f | wc -l)
if [ "$written" -ne ${#committed[@]} ]; then
  echo "check_glyphs: the generator wrote $written files, this check knows ${#committed[@]}" >&2
  status=1
fi
if [ $status -eq 0 ]; then
  echo "check_glyphs: the generator reproduces all ${#committed[@]} committed files"
else
  echo "check_glyphs: rerun the generator as tools/README.md says and commit its output" >&2
fi
exit $status
