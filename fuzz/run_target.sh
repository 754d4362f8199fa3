#!/usr/bin/env bash
# Runs one libFuzzer target for a bounded time from a copy of its seed corpus, then prints
#   reliability: fuzz NAME: N inputs tried, M faults found
# Usage: run_target.sh BINARY NAME SECONDS
set -uo pipefail
binary="$1" name="$2" seconds="$3"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp -r "$here/corpus/$name/." "$work/" 2>/dev/null || true
log="$work.log"
"$binary" -max_total_time="$seconds" -rss_limit_mb=2048 -max_len=65536 -artifact_prefix="$work/" "$work" >"$log" 2>&1
status=$?
runs="$(grep -oE '^Done [0-9]+ runs' "$log" | grep -oE '[0-9]+' || true)"
faults=$(( status == 0 ? 0 : 1 ))
echo "reliability: fuzz $name: ${runs:-0} inputs tried, $faults faults found"
if (( status != 0 )); then
  tail -n 40 "$log"
  for crash in "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-*; do
    [[ -e "$crash" ]] && echo "failing input (base64): $(base64 -w0 "$crash" | head -c 4000)"
  done
fi
rm -f "$log"
exit "$status"
