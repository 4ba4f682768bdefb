#!/usr/bin/env bash
# Builds everything and runs every test: the back end's tests under AddressSanitizer and
# UndefinedBehaviorSanitizer (as this user, then as an unprivileged one), the threaded layers
# under ThreadSanitizer, the page's tests and the end-to-end tests. A suite that is missing
# fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."

suites=(scripts/test-unprivileged.sh scripts/test-tsan.sh scripts/test-ui.sh scripts/test-e2e.sh)
for suite in "${suites[@]}"; do
  if [ ! -f "$suite" ]; then
    echo "A test suite is missing: $suite" >&2
    exit 1
  fi
done

# Every step's output is kept, so the run can end on one line that counts what ran.
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

# Runs one step and says how long it took.
step() {
  local name=$1 start=$SECONDS
  shift
  echo "== $name"
  "$@" 2>&1 | tee "$logs/$(printf '%02d' "$(ls "$logs" | wc -l)").log"
  echo "== $name: $((SECONDS - start)) s"
}

# Sums the tests of every runner: ctest's "out of N", Vitest's "Tests N passed" and the
# end-to-end script's "N passed". Skipped C++ tests are counted apart.
summary() {
  local all ran skipped
  all=$(cat "$logs"/*.log | sed 's/\x1b\[[0-9;]*m//g')
  ran=$(printf '%s\n' "$all" | awk '
    /tests passed, 0 tests failed out of/ { n += $NF }
    /^ *Tests +[0-9]+ passed/ { n += $2 }
    /^end-to-end: [0-9]+ passed/ { n += $2 }
    END { print n + 0 }')
  skipped=$(printf '%s\n' "$all" | grep -c '(Skipped)$' || true)
  if [ "$ran" -eq 0 ]; then
    echo "No test ran." >&2
    exit 1
  fi
  echo "total: $((ran - skipped)) passed, 0 failed, $skipped skipped"
}

back_end_tests() {
  cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKELVO_SANITIZE=ON \
    -DKELVO_BUILD_SHELL=OFF -DKELVO_BUILD_BENCH=OFF >/dev/null
  cmake --build build/asan -j "$(nproc)"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build/asan --output-on-failure --no-tests=error -j "$(nproc)"
}

step "set-up" bash scripts/setup.sh
step "back end (ASan + UBSan)" back_end_tests
step "back end as an unprivileged user" bash scripts/test-unprivileged.sh
step "threaded layers (ThreadSanitizer)" bash scripts/test-tsan.sh
step "page" bash scripts/test-ui.sh
step "end to end" bash scripts/test-e2e.sh
summary
