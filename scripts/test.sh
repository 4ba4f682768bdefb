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

# Runs one step and says how long it took.
step() {
  local name=$1 start=$SECONDS
  shift
  echo "== $name"
  "$@"
  echo "== $name: $((SECONDS - start)) s"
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
