#!/usr/bin/env bash
# Start-up cost of the program beside a bare Qt window with the same widgets, both on one private
# Xvfb display: the time from the start of the process to its first painted window, and the peak
# memory (maximum resident set). The two programs take turns, so a busy machine slows both alike;
# one run of each before the count warms the font and file caches.
#
#   bench/startup.sh [BUILD_DIR] [RUNS]      (defaults: build/release 20)
#
# Targets: the program's median time within 1.15 times the bare window's, and its median peak
# memory within 5 MB (5,000,000 bytes) of the bare window's.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
runs=${2:-20}

watch=$build/bench/startup_watch
real=$build/app/corvane
bare=$build/bench/startup_bare_window
for program in "$watch" "$real" "$bare"; do
  if [ ! -x "$program" ]; then
    echo "startup.sh: $program is missing; build first: bash scripts/build.sh $build" >&2
    exit 1
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"

# Each line of real.txt and bare.txt: ms to mapped, ms to first paint, peak memory in KiB.
xvfb-run -a -s "-screen 0 1280x1024x24" env -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$work/runtime" \
  bash -c '
    set -e
    "$1" "$2" >/dev/null
    "$1" "$3" >/dev/null
    for ((i = 0; i < $4; i++)); do
      "$1" "$2" >>"$5/real.txt"
      "$1" "$3" >>"$5/bare.txt"
    done' _ "$watch" "$real" "$bare" "$runs" "$work"

median() {  # median of column $1 of file $2
  cut -d' ' -f"$1" "$2" | sort -g | awk '{ v[NR] = $1 } END {
    if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

real_paint=$(median 2 "$work/real.txt")
bare_paint=$(median 2 "$work/bare.txt")
real_map=$(median 1 "$work/real.txt")
bare_map=$(median 1 "$work/bare.txt")
real_rss=$(median 3 "$work/real.txt")
bare_rss=$(median 3 "$work/bare.txt")

awk -v runs="$runs" -v rp="$real_paint" -v bp="$bare_paint" -v rm="$real_map" -v bm="$bare_map" \
  -v rr="$real_rss" -v br="$bare_rss" 'BEGIN {
  ratio = rp / bp
  extra = (rr - br) * 1024 / 1e6
  printf "Start-up under Xvfb, median of %d runs each\n", runs
  printf "%-22s %16s %16s %18s\n", "", "mapped (ms)", "painted (ms)", "peak memory (MB)"
  printf "%-22s %16.1f %16.1f %18.2f\n", "bare window", bm, bp, br * 1024 / 1e6
  printf "%-22s %16.1f %16.1f %18.2f\n", "corvane", rm, rp, rr * 1024 / 1e6
  printf "time to first paint: %.3f x the bare window (target 1.15): %s\n", ratio,
         ratio <= 1.15 ? "met" : "missed"
  printf "peak memory: %+.2f MB beside the bare window (target 5 MB): %s\n", extra,
         extra <= 5 ? "met" : "missed"
}'
