#!/usr/bin/env bash
# Builds everything and runs every test: the back end's tests under AddressSanitizer and
# UndefinedBehaviorSanitizer, then the page's tests and the end-to-end tests where present.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

jobs=$(nproc)
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKELVO_SANITIZE=ON \
  -DKELVO_BUILD_SHELL=OFF -DKELVO_BUILD_BENCH=OFF >/dev/null
cmake --build build/asan -j "$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build/asan --output-on-failure --no-tests=error -j "$jobs"

for extra in scripts/test-ui.sh scripts/test-e2e.sh; do
  if [ -f "$extra" ]; then bash "$extra"; fi
done
