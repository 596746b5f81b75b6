#!/usr/bin/env bash
# Pictures of the help window with the main window, taken on a virtual X screen:
#   scripts/screenshots_help.sh [BUILD_DIR] [OUT_DIR]
# BUILD_DIR (default build/release) must hold the built tests/help_screenshot; the pictures go to
# OUT_DIR (default screenshots/): help_first.png, help_beside.png, help_narrow.png.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
out=${2:-screenshots}
tool=$build/tests/help_screenshot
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

for mode in first beside narrow; do
  DISPLAY=":$display" QT_QPA_PLATFORM=xcb "$tool" "$mode" "$out/help_$mode.png"
  echo "wrote $out/help_$mode.png"
done
