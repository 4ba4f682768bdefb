#!/usr/bin/env bash
# Time from starting the program to its window being shown, beside a yardstick: the same
# executable code with a trivial page that asks for its window at once (kelvo-startup-trivial).
# The two are started in turn, in alternating order, so load that comes and goes on the machine
# falls on both alike; the ratio of their medians is the figure to watch. Both run under Xvfb
# with a session bus, as on a desktop. The test executables print the moment their window maps;
# the first run of each warms the caches and is not counted.
# Usage: bench/shell/startup.sh [--loaded] [RUNS]
#   --loaded  keeps every processor busy with another process (stress-ng, installed when
#             missing) while timing
# KELVO_BENCH_BUILD_DIR names the build folder (build/bench-shell by default).
set -euo pipefail
cd "$(dirname "$0")/../.."

loaded=0
if [ "${1:-}" = --loaded ]; then
  loaded=1
  shift
fi
runs=${1:-10}
build=${KELVO_BENCH_BUILD_DIR:-build/bench-shell}

if [ -z "${KELVO_BENCH_INNER:-}" ]; then
  if [ "$loaded" = 1 ] && ! command -v stress-ng >/dev/null; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get install -y -qq stress-ng >/dev/null 2>&1 || {
      apt-get update -qq >/dev/null
      apt-get install -y -qq stress-ng >/dev/null
    }
  fi
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVO_BUILD_BENCH=ON >/dev/null
  cmake --build "$build" -j "$(nproc)" --target kelvo-search-automation kelvo-startup-trivial \
    >/dev/null
  # A desktop session has a display and a session bus; without the bus, every library that
  # asks for it would launch one of its own and the figure would count that too.
  export KELVO_BENCH_INNER=1
  args=("$runs")
  [ "$loaded" = 1 ] && args=(--loaded "$runs")
  exec xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- "$0" "${args[@]}"
fi

program=$build/src/shell/kelvo-search-automation
trivial=$build/bench/shell/kelvo-startup-trivial

load_pid=
if [ "$loaded" = 1 ]; then
  stress-ng --cpu 0 --quiet &
  load_pid=$!
  sleep 1
fi
fifo=$(mktemp -u)
mkfifo "$fifo"
trap 'rm -f "$fifo"; [ -z "$load_pid" ] || kill "$load_pid" 2>/dev/null || true' EXIT

# Milliseconds from start to the window's map, read from the program's "window shown at" line;
# the line is waited for, not polled, so the waiting costs no processor time.
time_start() {
  local exe=$1 start shown="" line
  start=${EPOCHREALTIME/./}
  "$exe" 2>"$fifo" >/dev/null &
  local pid=$!
  while IFS= read -r -t 120 line; do
    if [[ $line == *"window shown at "* ]]; then
      shown=${line##*window shown at }
      shown=${shown/./}
      break
    fi
  done <"$fifo"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  [ -n "$shown" ] || { echo "$exe: the window was not shown" >&2; return 1; }
  # The program prints nanoseconds, the shell's clock has microseconds.
  echo $(((shown / 1000 - start) / 1000))
}

median() { printf '%s\n' "$@" | sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)$([ "$loaded" = 1 ] && echo ' (with stress-ng --cpu 0)')"
time_start "$program" >/dev/null
time_start "$trivial" >/dev/null
program_ms=()
trivial_ms=()
ratios=()
for ((i = 0; i < runs; i++)); do
  if ((i % 2 == 0)); then
    p=$(time_start "$program")
    t=$(time_start "$trivial")
  else
    t=$(time_start "$trivial")
    p=$(time_start "$program")
  fi
  program_ms+=("$p")
  trivial_ms+=("$t")
  ratios+=("$(awk -v p="$p" -v t="$t" 'BEGIN {printf "%.2f", p / t}')")
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
p_median=$(median "${program_ms[@]}")
t_median=$(median "${trivial_ms[@]}")
echo "program: median ${p_median} ms of ${runs} (${program_ms[*]})"
echo "trivial page: median ${t_median} ms of ${runs} (${trivial_ms[*]})"
echo "ratio of medians: $(awk -v p="$p_median" -v t="$t_median" 'BEGIN {printf "%.2f", p / t}')," \
  "median of the runs' ratios: $(median "${ratios[@]}")"
