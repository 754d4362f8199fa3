#!/usr/bin/env bash
# The reliability suite: every ctest of the label "reliability" in the plain, ThreadSanitizer and
# fuzz builds (built beforehand: make reliability), then one summary line per table:
#   reliability: TABLE: N cases tried, M faults found
set -uo pipefail
cd "$(dirname "$0")/.."
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
status=0
for preset in reliability reliability-tsan reliability-fuzz; do
  ctest --preset "$preset" >>"$out" 2>&1 || status=1
done
# The lines come once per test run; a failed ctest also shows its output below.
echo "== reliability summary =="
grep -oE 'reliability: [^:]+: [0-9]+ (cases|inputs) tried, [0-9]+ faults found' "$out"
if (( status != 0 )); then
  echo "== failures =="
  grep -E 'Failed|Failure|\*\*\*' "$out" | head -n 60
fi
exit "$status"
