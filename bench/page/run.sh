#!/usr/bin/env bash
# Page benchmark: builds the test executable and runs page benchmarks on a virtual display.
# Usage: bench/page/run.sh [BENCH...]   (scripts of bench/page, stream-bench.mjs by default;
# KELVO_BENCH_BUILD_DIR names the build folder, build/bench-page by default)
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
build=${KELVO_BENCH_BUILD_DIR:-build/bench-page}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVO_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target kelvo-search-automation
export KELVO_E2E_PROGRAM=$root/$build/src/shell/kelvo-search-automation
(cd tests/e2e && { [ node_modules/.package-lock.json -nt package-lock.json ] || npm ci --no-audit --no-fund; })
benches=("$@")
[ ${#benches[@]} -gt 0 ] || benches=(stream-bench.mjs)
for bench in "${benches[@]}"; do
  tests/e2e/on-display.sh node "$root/bench/page/$bench"
done
