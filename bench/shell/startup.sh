#!/usr/bin/env bash
# Time from starting the program to its window being shown, under Xvfb with a session bus. The
# test executable prints the moment its window maps; the first run warms the caches and is
# reported apart.
# Usage: bench/shell/startup.sh [executable] [runs]
set -euo pipefail
exe=${1:-build/release/src/shell/kelvo-search-automation}
runs=${2:-10}
[ -x "$exe" ] || { echo "build $exe first" >&2; exit 1; }
# A desktop session has a display and a session bus; without the bus, every library that asks
# for it would launch one of its own and the figure would count that too.
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$exe" "$runs"
fi
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then exec dbus-run-session -- "$0" "$exe" "$runs"; fi

log=$(mktemp)
trap 'rm -f "$log"' EXIT
times=()
for ((i = 0; i <= runs; i++)); do
  : >"$log"
  start=$(date +%s%N)
  "$exe" 2>"$log" >/dev/null &
  pid=$!
  for _ in $(seq 200); do grep -q "window shown at" "$log" && break; sleep 0.01; done
  kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true
  shown=$(sed -n 's/.*window shown at \([0-9]*\)\.\([0-9]*\).*/\1\2/p' "$log" | head -1)
  [ -n "$shown" ] || { echo "run $i: the window was not shown" >&2; continue; }
  ms=$(( (shown - start) / 1000000 ))
  if ((i == 0)); then echo "first run: ${ms} ms"; else times+=("$ms"); fi
done
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
echo "warm runs: ${#sorted[@]}, median $(( sorted[${#sorted[@]} / 2] )) ms," \
  "min ${sorted[0]} ms, max ${sorted[-1]} ms"
