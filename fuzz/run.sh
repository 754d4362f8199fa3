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
  bash fuzz/run_target.sh "./build/fuzz/$target" "${target#fuzz_}" "$seconds"
done
