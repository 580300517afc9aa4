#!/usr/bin/env bash
# ctest with the arguments given, then each test that skipped itself with the reason it gave
# (GTEST_SKIP's message and where it was said), read from ctest's log of the run: ctest only
# lists such a test as "(Skipped)". The exit status is ctest's.
# Usage: tools/ctest.sh [CTEST_ARGUMENTS...], e.g. --test-dir build --no-tests=error -j8
set -uo pipefail

dir=.
args=("$@")
for ((i = 0; i < ${#args[@]}; i++)); do
  case ${args[i]} in
    --test-dir) [ $((i + 1)) -lt ${#args[@]} ] && dir=${args[i + 1]} ;;
    --test-dir=*) dir=${args[i]#--test-dir=} ;;
  esac
done
log=$dir/Testing/Temporary/LastTest.log
# A log left by an earlier run must not speak for this one.
rm -f "$log"

status=0
ctest "$@" || status=$?

if [ -f "$log" ]; then
  # A test's output lies between "Output:" and "<end of output>"; GTEST_SKIP prints
  # "FILE:LINE: Skipped", its message, then "[  SKIPPED ] NAME". ctest then writes that the
  # skip expression was found, after the output.
  skipped=$(awk -v source="$(cd "$(dirname "$0")/.." && pwd)/" '
    function flush() {
      if (name != "" && skip) {
        if (reason == "") reason = "(no reason given)"
        printf "  %s: %s%s\n", name, reason, where != "" ? " (" where ")" : ""
      }
      name = ""; skip = 0; reason = ""; where = ""; reading = 0; inside = 0
    }
    /^[0-9]+\/[0-9]+ Test: / { flush(); name = $0; sub(/^[0-9]+\/[0-9]+ Test: /, "", name); next }
    /^Output:$/ { inside = 1; next }
    /^<end of output>$/ { inside = 0; reading = 0; next }
    inside && /^\[  SKIPPED \] / { reading = 0; next }
    inside && /: Skipped$/ {
      where = $0; sub(/: Skipped$/, "", where)
      if (index(where, source) == 1) where = substr(where, length(source) + 1)
      reading = 1; reason = ""; next
    }
    inside && reading { reason = reason == "" ? $0 : reason " / " $0; next }
    !inside && /^Skip regular expression found in output/ { skip = 1 }
    END { flush() }
  ' "$log" | sort)
  if [ -n "$skipped" ]; then
    echo
    echo "Skipped tests, and why:"
    echo "$skipped"
  fi
fi
exit "$status"
