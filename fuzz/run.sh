#!/usr/bin/env bash
# Builds the libFuzzer targets (clang) and runs each for a bounded time from its seed corpus.
# FUZZ_SECONDS sets the time per target (default 30).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${FUZZ_SECONDS:-30}"
cmake --preset fuzz >/dev/null
targets=()
for src in fuzz/*.cpp; do targets+=("fuzz_$(basename "$src" .cpp)"); done
cmake --build --preset fuzz --target "${targets[@]}"
for target in "${targets[@]}"; do
  name="${target#fuzz_}"
  work="$(mktemp -d)"
  cp -r "fuzz/corpus/$name/." "$work/" 2>/dev/null || true
  echo "fuzz: $name for ${seconds}s"
  "./build/fuzz/$target" -max_total_time="$seconds" -rss_limit_mb=2048 -max_len=65536 "$work"
  rm -rf "$work"
done
