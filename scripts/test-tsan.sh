#!/usr/bin/env bash
# Builds the back end under ThreadSanitizer and runs the tests of the layers that hand work
# between threads: the searches (pools, scans, folder batches), the streaming runs with the
# queue that carries their messages towards the page, and the commands (tasks on threads of
# their own, run ids, the command harness). Any race reported fails its test.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/tsan
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKELVO_TSAN=ON \
  -DKELVO_BUILD_SHELL=OFF -DKELVO_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target kelvo_tests_search kelvo_tests_streaming \
  kelvo_tests_commands
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
ctest --test-dir "$build" --output-on-failure --no-tests=error -j "$(nproc)" \
  -L '^(search|streaming|commands)$'
