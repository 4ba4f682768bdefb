#!/usr/bin/env bash
# Builds the program and prints the window shell's speed figures: start-up to a visible window,
# and the round trip of a trivial command from the page (on a virtual display).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVO_BUILD_BENCH=OFF >/dev/null
cmake --build build/release -j "$(nproc)"
(cd tests/e2e && { [ node_modules/.package-lock.json -nt package-lock.json ] || npm ci --no-audit --no-fund; })
export KELVO_E2E_PROGRAM=$root/build/release/src/shell/kelvo-search-automation
tests/e2e/on-display.sh node bench/shell-speed.mjs "$root/build/release/src/shell/kelvo-search"
