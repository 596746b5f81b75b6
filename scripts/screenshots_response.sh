#!/usr/bin/env bash
# Pictures of the response window with the main window, taken on a virtual X screen:
#   scripts/screenshots_response.sh [BUILD_DIR] [OUT_DIR]
# BUILD_DIR (default build/release) must hold the built tools/response_screenshot and the window's
# module; the pictures go to OUT_DIR (default screenshots/): response_gain.png, response_step.png,
# response_delay.png, response_gbw.png, response_none.png, response_hpf.png, response_search.png,
# response_spread.png, response_sensitivity.png, response_running.png (the spread tab during a
# long run), response_slow.png (a 1 Hz op-amp), and response_gain_grey.png,
# response_search_grey.png, response_spread_grey.png (in grey, as a black-and-white print shows
# them).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
out=${2:-screenshots}
tool=$build/tools/response_screenshot
[ -x "$tool" ] || { echo "no $tool: build first (scripts/build.sh $build)"; exit 1; }
mkdir -p "$out"

# A free display number of our own.
display=99
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do
  display=$((display + 1))
done
Xvfb ":$display" -screen 0 1600x900x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  [ -e "/tmp/.X11-unix/X$display" ] && break
  sleep 0.1
done

for mode in gain step delay gbw none hpf search spread sensitivity running slow; do
  DISPLAY=":$display" QT_QPA_PLATFORM=xcb "$tool" "$mode" "$out/response_$mode.png"
  echo "wrote $out/response_$mode.png"
done
for mode in gain search spread; do
  convert "$out/response_$mode.png" -colorspace Gray "$out/response_${mode}_grey.png"
  echo "wrote $out/response_${mode}_grey.png"
done
