#!/usr/bin/env bash
# Runs a command on a virtual display with a window manager and a session bus, with a scratch
# profile of its own so the program neither reads nor changes the user's stored page data.
# Usage: on-display.sh COMMAND [ARGS...]   (run from any folder; the command runs in tests/e2e)
set -euo pipefail
cd "$(dirname "$0")"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export XDG_DATA_HOME=$scratch/data XDG_CACHE_HOME=$scratch/cache XDG_CONFIG_HOME=$scratch/config
export NO_AT_BRIDGE=1
# The virtual display has no GPU, so the web view's GPU painting would run on Mesa's software
# GL, in whose code its painting threads now and then crash the page's process (seen as
# SkiaGPUWorker segfaults in swrast_dri.so). Pages here are painted on the processor instead.
export WEBKIT_SKIA_ENABLE_CPU_RENDERING=1

inner='openbox >/dev/null 2>&1 & wm=$!
"$@" || rc=$?
kill "$wm" 2>/dev/null; exit "${rc:-0}"'
xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- bash -c "$inner" on-display "$@"
