#!/usr/bin/env bash
# Builds the program with its window and runs the end-to-end tests: the test executable (the
# program with WebDriver automation allowed) under a virtual display, driven by WebKitWebDriver.
# Usage: test-e2e.sh [SUITE...]   (suite files or folders relative to tests/e2e; all of suites/ by
# default)
# KELVO_E2E_BUILD_DIR names the build folder (build/release by default), so several checkouts or
# people can build and test side by side.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

build=${KELVO_E2E_BUILD_DIR:-build/release}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVO_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"
export KELVO_E2E_PROGRAM=$root/$build/src/shell/kelvo-search-automation
if [ ! -x "$KELVO_E2E_PROGRAM" ]; then
  echo "The test executable was not built: $KELVO_E2E_PROGRAM" >&2
  exit 1
fi

(cd tests/e2e && { [ node_modules/.package-lock.json -nt package-lock.json ] || npm ci --no-audit --no-fund; })

args=("$@")
[ ${#args[@]} -gt 0 ] || args=(suites/)
suites=()
for arg in "${args[@]}"; do
  if [ -d "tests/e2e/$arg" ]; then
    while IFS= read -r file; do suites+=("${file#tests/e2e/}"); done \
      < <(find "tests/e2e/$arg" -name '*.test.mjs' | sort)
  else
    suites+=("$arg")
  fi
done

# Each suite file runs in a scratch profile of its own (on-display.sh makes one per call), so the
# modes, layout and theme one suite stores never reach the next. One program at a time.
tap=$(mktemp)
trap 'rm -f "$tap"' EXIT
status=0
passed=0
failed_suites=()
for suite in "${suites[@]}"; do
  suite_status=0
  : >"$tap"
  # A program that never shows its window must fail the run, not hold it up.
  timeout --kill-after=15 900 tests/e2e/on-display.sh node --test --test-concurrency=1 \
    --test-reporter=spec --test-reporter-destination=stdout \
    --test-reporter=tap --test-reporter-destination="$tap" "$suite" || suite_status=$?
  count=$(sed -n 's/^# pass \([0-9]*\)$/\1/p' "$tap" | tail -1)
  passed=$((passed + ${count:-0}))
  if [ "$suite_status" -ne 0 ]; then
    status=$suite_status
    failed_suites+=("$suite")
  fi
done

echo "end-to-end: $passed passed, ${#failed_suites[@]} suite files failed (of ${#suites[@]})"
if [ ${#failed_suites[@]} -gt 0 ]; then
  echo "Failed: ${failed_suites[*]}" >&2
  exit "$status"
fi
if [ "$passed" -eq 0 ]; then
  echo "No end-to-end test ran." >&2
  exit 1
fi
