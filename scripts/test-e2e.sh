#!/usr/bin/env bash
# Builds the program with its window and runs the end-to-end tests: the test executable (the
# program with WebDriver automation allowed) under a virtual display, driven by WebKitWebDriver.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVO_BUILD_BENCH=OFF >/dev/null
cmake --build build/release -j "$(nproc)"
export KELVO_E2E_PROGRAM=$root/build/release/src/shell/kelvo-search-automation
if [ ! -x "$KELVO_E2E_PROGRAM" ]; then
  echo "The test executable was not built: $KELVO_E2E_PROGRAM" >&2
  exit 1
fi

(cd tests/e2e && { [ node_modules/.package-lock.json -nt package-lock.json ] || npm ci --no-audit --no-fund; })

# One program at a time: instances started together would share the one scratch profile.
tap=$(mktemp)
trap 'rm -f "$tap"' EXIT
status=0
tests/e2e/on-display.sh node --test --test-concurrency=1 \
  --test-reporter=spec --test-reporter-destination=stdout \
  --test-reporter=tap --test-reporter-destination="$tap" specs/ || status=$?

passed=$(sed -n 's/^# pass \([0-9]*\)$/\1/p' "$tap" | tail -1)
if [ "$status" -eq 0 ] && [ "${passed:-0}" -eq 0 ]; then
  echo "No end-to-end test ran." >&2
  exit 1
fi
exit "$status"
