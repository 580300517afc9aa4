#!/usr/bin/env bash
# Checks that every include of the sources climbs no layer: a file in src/FOLDER includes only
# headers of FOLDER and of the folders that src/LAYERS puts on earlier lines, and a test may also
# include tests/. Each include that breaks the order is a line on standard error (the file, the
# line, the include and why); the exit status is then 1.
#
#   tools/check_layers.sh [ROOT]     ROOT: the repository (the script's own by default)
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
layers=$root/src/LAYERS
[ -f "$layers" ] || { echo "check_layers: no $layers" >&2; exit 2; }

# The level of each folder: its line among the layers.
declare -A level
n=0
while read -r line; do
  line=${line%%#*}
  [ -z "${line// /}" ] && continue
  n=$((n + 1))
  for folder in $line; do level[$folder]=$n; done
done <"$layers"

status=0
complain() {
  echo "$1" >&2
  status=1
}

cd "$root"
for dir in src/*/; do
  folder=$(basename "$dir")
  [ -n "${level[$folder]:-}" ] || complain "src/$folder: a folder that src/LAYERS does not place"
done

while IFS= read -r file; do
  folder=${file#src/}
  folder=${folder%%/*}
  own=${level[$folder]:-}
  [ -n "$own" ] || continue
  test=0
  case $file in *_test.cc | *_fuzz.cc) test=1 ;; esac
  while IFS=: read -r number text; do
    target=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^/"]+)\/.*/\1/' <<<"$text")
    [ "$target" = "$folder" ] && continue
    if [ "$target" = tests ]; then
      [ "$test" = 1 ] || complain "$file:$number: $text: only tests include tests/"
      continue
    fi
    theirs=${level[$target]:-}
    if [ -z "$theirs" ]; then
      complain "$file:$number: $text: $target is no folder of src/LAYERS"
    elif [ "$theirs" -gt "$own" ]; then
      complain "$file:$number: $text: $target is above $folder"
    elif [ "$theirs" -eq "$own" ]; then
      complain "$file:$number: $text: $target and $folder are side by side"
    fi
  done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^/"]+/' "$file" || true)
done < <(git ls-files 'src/*.cc' 'src/*.h' 2>/dev/null || find src -name '*.cc' -o -name '*.h')

exit "$status"
