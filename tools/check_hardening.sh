#!/usr/bin/env bash
# Checks that the programs and modules of a build have the hardening of CMakeLists.txt, as
# readelf shows it:
#   - position-independent: ELF type DYN; a program also has an interpreter (PT_INTERP) and the
#     PIE flag (DT_FLAGS_1);
#   - full RELRO: a GNU_RELRO segment and BIND_NOW, every relocation done at start;
#   - the stack guard: __stack_chk_fail imported;
#   - checked string and memory calls (_FORTIFY_SOURCE): __*_chk imported, in an optimised
#     build without the sanitizers, by the files whose code has calls the compiler can check
#     (tilo, tilo-cups, tilo-printer-app, tilo-pictures.so). A module whose calls all have
#     sizes unknown when it is compiled keeps the plain calls; what it has is listed;
#   - a module exports its entry tiloModule and nothing else (platform/module_door.h): none of
#     the program's code or the C++ library's that is in it can be bound from outside.
# Usage: tools/check_hardening.sh [BUILD_DIR]   (build by default). Exit status 1 on any miss.
set -euo pipefail
build=${1:-build}
cache=$build/CMakeCache.txt
if [ ! -f "$cache" ]; then
  echo "check_hardening: $build is no CMake build folder (no CMakeCache.txt)" >&2
  exit 2
fi
command -v readelf >/dev/null || {
  echo "check_hardening: readelf is not installed (Debian package binutils)" >&2
  exit 2
}
setting() { sed -n "s/^$1:[A-Z]*=//p" "$cache"; }

fortify=yes
type=$(setting CMAKE_BUILD_TYPE)
type=${type:-RelWithDebInfo} # CMakeLists.txt's default
case $type in
  Release | RelWithDebInfo | MinSizeRel) ;;
  *) fortify="no (build type $type is not optimised)" ;;
esac
for option in TILO_SANITIZE TILO_FUZZ; do
  case $(setting $option) in
    ON | on | TRUE | true | 1 | YES | yes) fortify="no ($option is on)" ;;
  esac
done

failures=0
fail() {
  echo "check_hardening: $1: $2" >&2
  failures=$((failures + 1))
}

check() {  # FILE KIND(program|module) FORTIFY_EXPECTED(yes|no)
  local file=$1 kind=$2 expect_chk=$3
  local header dynamic segments symbols checked before=$failures
  header=$(readelf -hW "$file")
  dynamic=$(readelf -dW "$file")
  segments=$(readelf -lW "$file")
  symbols=$(readelf --dyn-syms -W "$file" | awk '$7 == "UND" { sub(/@.*/, "", $8); print $8 }')

  grep -q 'Type: *DYN' <<<"$header" || fail "$file" "not position-independent (ELF type is not DYN)"
  if [ "$kind" = program ]; then
    grep -q ' INTERP ' <<<"$segments" || fail "$file" "no program interpreter (PT_INTERP)"
    grep -q '(FLAGS_1).*\bPIE\b' <<<"$dynamic" || fail "$file" "DT_FLAGS_1 has no PIE"
  fi
  grep -q ' GNU_RELRO ' <<<"$segments" || fail "$file" "no GNU_RELRO segment"
  grep -Eq '\(FLAGS\).*\bBIND_NOW\b|\(FLAGS_1\).*\bNOW\b' <<<"$dynamic" ||
    fail "$file" "not bound at start (no BIND_NOW): partial RELRO only"
  grep -qx '__stack_chk_fail' <<<"$symbols" || fail "$file" "no stack guard (__stack_chk_fail)"
  checked=$(grep -E '^__.+_chk$' <<<"$symbols" | grep -vx '__stack_chk_fail' | tr '\n' ' ' || true)
  if [ "$fortify" = yes ] && [ "$expect_chk" = yes ] && [ -z "$checked" ]; then
    fail "$file" "no checked calls (__*_chk): built without _FORTIFY_SOURCE?"
  fi
  local exports=
  if [ "$kind" = module ]; then
    exports=$(readelf --dyn-syms -W "$file" |
      awk '$1 ~ /^[0-9]+:$/ && $7 != "UND" { sub(/@.*/, "", $8); print $8 }' | sort -u | tr '\n' ' ')
    [ "$exports" = "tiloModule " ] ||
      fail "$file" "exports $(wc -w <<<"$exports") symbols, not tiloModule alone: ${exports:0:200}"
  fi
  [ "$failures" -eq "$before" ] &&
    echo "$file: PIE, full RELRO, stack guard; checked calls: ${checked:-none}${exports:+; exports: $exports}"
  return 0
}

[ -f "$build/tilo" ] || fail "$build/tilo" "not built"
[ -f "$build/tilo" ] && check "$build/tilo" program yes
[ -f "$build/tilo-cups" ] && check "$build/tilo-cups" program yes
[ -f "$build/tilo-printer-app" ] && check "$build/tilo-printer-app" program yes
modules=0
for module in "$build"/tilo-*.so; do
  [ -f "$module" ] || continue
  modules=$((modules + 1))
  case ${module##*/} in
    tilo-pictures.so) check "$module" module yes ;;
    *) check "$module" module no ;;
  esac
done
[ "$modules" -gt 0 ] || fail "$build" "no module tilo-*.so built"
echo "check_hardening: _FORTIFY_SOURCE expected: $fortify"
if [ "$failures" -gt 0 ]; then
  echo "check_hardening: FAILED, $failures problem(s) in $build" >&2
  exit 1
fi
echo "check_hardening: every program and module of $build is hardened"
