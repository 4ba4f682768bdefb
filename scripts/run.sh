#!/usr/bin/env bash
# Builds the program and starts it on the user's display.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVO_BUILD_BENCH=OFF >/dev/null
cmake --build build/release -j "$(nproc)"
if [ ! -x build/release/src/shell/kelvo-search ]; then
  echo "The window is not built yet: this build holds the search engine and its tests only." >&2
  exit 1
fi
exec build/release/src/shell/kelvo-search
