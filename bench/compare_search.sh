#!/usr/bin/env bash
# Times one whole search per process, side by side with find, fdfind and bfs, over the same
# trees and equivalent queries; prints each median wall time and the peers' times relative to
# the streaming search. Usage: bash bench/compare_search.sh [REPEATS]
#
# The trees: /usr, and a generated tree of about 200,000 entries (kept between runs).
# Runs interleave the tools, so that a busy machine slows every tool alike.
# Two passes: on every processor, then with every tool held to the same two processors
# (taskset -c 0,1), as on a small machine; CPU_SETS="all" or CPU_SETS="0,1" runs one of them.
# bfs is the one in ../shared/peers when there is one (a newer release than Debian's).
# Ends with the system calls per folder of one streaming search over /usr.
set -euo pipefail
cd "$(dirname "$0")/.."
export TZ=UTC  # the date query's day starts at midnight UTC in every tool

repeats=${1:-7}
build_dir=${BUILD_DIR:-build/bench-release}
generated=${TREE_DIR:-/tmp/kelvo-bench-tree}

cpu_sets=(${CPU_SETS:-all 0,1})
bfs_bin=bfs
[ -x ../shared/peers/bfs ] && bfs_bin=$(realpath ../shared/peers/bfs)

need=()
command -v fdfind >/dev/null || need+=(fd-find)
[ "$bfs_bin" != bfs ] || command -v bfs >/dev/null || need+=(bfs)
command -v strace >/dev/null || need+=(strace)
if [ ${#need[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get install -y -qq "${need[@]}" >/dev/null 2>&1 || {
    apt-get update -qq >/dev/null
    apt-get install -y -qq "${need[@]}" >/dev/null
  }
fi

# KELVO_BIN times another build of kelvo-search-once instead (an earlier one, say).
kelvo=${KELVO_BIN:-}
if [ -z "$kelvo" ]; then
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVO_BUILD_SHELL=OFF >/dev/null
  cmake --build "$build_dir" --target kelvo-search-once >/dev/null
  kelvo="$build_dir/bench/kelvo-search-once"
fi

[ -d "$generated" ] || python3 bench/make_tree.py "$generated" 200000

# One query in each tool's own words: NAME, then a command per tool, with TREE in place of
# the folder. The streaming search is the reference the ratios are taken against.
queries=(
  "name needle matching nothing"
  "extension .so, files"
  "size above 1 MiB, files"
  "modified after 2024-01-01, files"
)
kelvo_args=(
  "--name zzqqxx"
  "--ext so --files"
  "--size-gt 1048576 --files"
  "--modified-after 2024-01-01 --files"
)
find_args=(
  "-iname *zzqqxx*"
  "-type f -iname *.so"
  "-type f -size +1048576c"
  "-type f -newermt 2024-01-01"
)
fd_args=(
  "-u -i -F zzqqxx"
  "-u -t f -e so ."
  "-u -t f -S +1048577b ."
  "-u -t f --changed-within 2024-01-01 ."
)

tools=(stream roots find fdfind bfs)

command_for() {  # tool query-index tree cpu-set
  local tool=$1 q=$2 tree=$3 pin=""
  [ "$4" = all ] || pin="taskset -c $4 "
  case $tool in
    stream) echo "$pin$kelvo stream $tree ${kelvo_args[$q]}" ;;
    roots) echo "$pin$kelvo roots $tree ${kelvo_args[$q]}" ;;
    find) echo "${pin}find $tree ${find_args[$q]}" ;;
    bfs) echo "$pin$bfs_bin $tree ${find_args[$q]}" ;;
    fdfind) echo "${pin}fdfind ${fd_args[$q]} $tree" ;;
  esac
}

# Wall seconds of one run, output dropped; globbing off so patterns reach the tools as is.
time_once() {
  local start end
  start=$(date +%s%N)
  set -f
  $1 >/dev/null 2>&1 || true
  set +f
  end=$(date +%s%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f\n", (b - a) / 1e9 }'
}

median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

echo "Peers: $(fdfind --version), $($bfs_bin --version | head -1), $(find --version | head -1)"

for cpus in "${cpu_sets[@]}"; do
for tree in /usr "$generated"; do
  entries=$(find "$tree" -xdev | wc -l)
  if [ "$cpus" = all ]; then processors="$(nproc) processors"; else processors="processors $cpus"; fi
  echo
  echo "== $tree ($entries entries, $repeats runs each, warm cache, $processors," \
    "load$(uptime | sed 's/.*load average://'))"
  printf "%-34s" "query"
  for t in "${tools[@]}"; do printf "%12s" "$t"; done
  printf "   peers / stream\n"
  for q in "${!queries[@]}"; do
    declare -A runs=()
    for t in "${tools[@]}"; do
      cmd=$(command_for "$t" "$q" "$tree" "$cpus")
      time_once "$cmd" >/dev/null  # warm-up
      runs[$t]=""
    done
    for ((r = 0; r < repeats; r++)); do
      for t in "${tools[@]}"; do
        cmd=$(command_for "$t" "$q" "$tree" "$cpus")
          runs[$t]+="$(time_once "$cmd")"$'\n'
      done
    done
    printf "%-34s" "${queries[$q]}"
    declare -A med=()
    for t in "${tools[@]}"; do
      med[$t]=$(printf "%s" "${runs[$t]}" | median)
      printf "%11.3fs" "${med[$t]}"
    done
    printf "  "
    for t in find fdfind bfs; do
      printf " %s %.2fx" "$t" "$(awk -v p="${med[$t]}" -v s="${med[stream]}" 'BEGIN { printf "%.4f", p / s }')"
    done
    printf "\n"
  done
done
done

# System calls of one streaming search over /usr (name needle matching nothing), per folder.
echo
folders=$(find /usr -xdev -type d | wc -l)
echo "System calls per folder of the streaming search over /usr ($folders folders, strace -c -f):"
for cpus in "${cpu_sets[@]}"; do
  trace=$(mktemp)
  cmd=$(command_for stream 0 /usr "$cpus")
  set -f
  strace -c -f -o "$trace" $cmd >/dev/null 2>&1 || true
  set +f
  printf "  %-14s" "$cpus:"
  awk -v f="$folders" '$NF ~ /^[a-z_0-9]+$/ && $4 ~ /^[0-9]+$/ && $NF != "total" && $4 >= f / 100 {
      printf " %s %.2f", $NF, $4 / f } END { printf "\n" }' "$trace"
  rm -f "$trace"
done

echo
echo "Peak memory of the streaming search over /usr (name needle matching nothing):"
/usr/bin/time -f "  %M KiB maximum resident, %e s" $kelvo stream /usr --name zzqqxx 2>&1 >/dev/null |
  grep KiB
