#!/usr/bin/env bash
# Runs the back end's tests as the unprivileged user `nobody`, so the cases that root's
# permissions skip (a folder that cannot be listed, a file that may not be written) run too.
# The tests are built (ASan + UBSan, as for root) into a folder below /tmp that `nobody` can
# reach, since the checkout may lie below a folder only root may enter; the user's temporary
# files go to a fresh folder of its own. Run by root; as any other user the main test run
# was already unprivileged.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "$(id -u)" -ne 0 ]; then
  echo "Running as $(id -un): the back end's tests already ran unprivileged."
  exit 0
fi
user=nobody
group=$(id -gn "$user")

# One build folder per checkout, kept between runs so that a run rebuilds only what changed.
build=/tmp/kelvo-unprivileged-$(pwd | sha256sum | cut -c1-12)
mkdir -p "$build"
if [ -L "$build" ] || [ ! -O "$build" ]; then
  echo "$build belongs to someone else; remove it and run again." >&2
  exit 1
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKELVO_SANITIZE=ON \
  -DKELVO_BUILD_SHELL=OFF -DKELVO_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"
chmod -R go-w,a+rX "$build"
# ctest keeps its logs in Testing/ of the build folder.
mkdir -p "$build/Testing"
chown -R "$user:$group" "$build/Testing"

scratch=$(mktemp -d /tmp/kelvo-unprivileged-tmp.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
chown "$user:$group" "$scratch"

# Everything else of the environment stays as it is: tests that depend on it set it up.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
TMPDIR=$scratch setpriv --reuid="$user" --regid="$group" --clear-groups -- \
  "$(command -v ctest)" --test-dir "$build" --output-on-failure --no-tests=error -j "$(nproc)"
