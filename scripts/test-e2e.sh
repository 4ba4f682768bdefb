#!/usr/bin/env bash
# Builds the program with its window and runs the end-to-end tests: the test executable (the
# program with WebDriver automation allowed) under a virtual display, driven by WebKitWebDriver.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVO_BUILD_BENCH=OFF >/dev/null
cmake --build build/release -j "$(nproc)"
program=$root/build/release/src/shell/kelvo-search-automation
if [ ! -x "$program" ]; then
  echo "The test executable was not built: $program" >&2
  exit 1
fi

(cd tests/e2e && { [ node_modules/.package-lock.json -nt package-lock.json ] || npm ci --no-audit --no-fund; })

# A profile of its own, so the tests neither read nor change the user's stored page data.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export KELVO_E2E_PROGRAM=$program
export XDG_DATA_HOME=$scratch/data XDG_CACHE_HOME=$scratch/cache XDG_CONFIG_HOME=$scratch/config
export NO_AT_BRIDGE=1

# The tests start one program at a time: two instances would share the one profile.
run_tests='openbox >/dev/null 2>&1 & wm=$!
node --test --test-concurrency=1 \
  --test-reporter=spec --test-reporter-destination=stdout \
  --test-reporter=tap --test-reporter-destination="$TAP_FILE" specs/ || rc=$?
kill "$wm" 2>/dev/null; exit "${rc:-0}"'
export TAP_FILE=$scratch/results.tap
status=0
(cd tests/e2e && xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- bash -c "$run_tests") || status=$?

passed=$(sed -n 's/^# pass \([0-9]*\)$/\1/p' "$TAP_FILE" | tail -1)
if [ "$status" -eq 0 ] && [ "${passed:-0}" -eq 0 ]; then
  echo "No end-to-end test ran." >&2
  exit 1
fi
exit "$status"
