#!/usr/bin/env bash
# The README's three pictures, kept in the tree in docs/screenshots/:
#   scripts/screenshots_readme.sh [BUILD_DIR]
# BUILD_DIR (default build/release) must hold the built tools/ and the window's module. Writes
# main_window.png (a low-pass design with gain), response_window.png (its gain and phase) and
# cascade_window.png (a 6th-order 1 dB Chebyshev high-pass with a 1 MHz op-amp), each taken by
# the screenshot scripts' own tools and stripped of the time stamps that would change them on
# every run.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
for tool in window_screenshot response_screenshot cascade_screenshot; do
  [ -x "$build/tools/$tool" ] || { echo "no $build/tools/$tool: build first (scripts/build.sh $build)"; exit 1; }
done
out=docs/screenshots
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The main window as screenshots.sh takes it: on a bare X screen, the window alone.
xvfb-run -a -s "-screen 0 1024x768x24" bash -s "$build/tools/window_screenshot" "$work" <<'SHOT'
set -euo pipefail
coproc DRIVER { QT_QPA_PLATFORM=xcb exec "$1" lpf-gain; }
read -r window_id <&"${DRIVER[0]}"
import -window "$window_id" "$2/main_window.png"
kill "$DRIVER_PID"
wait "$DRIVER_PID" || true
SHOT

# The response window over the main window, as screenshots_response.sh takes it.
xvfb-run -a -s "-screen 0 1600x900x24" env QT_QPA_PLATFORM=xcb \
  "$build/tools/response_screenshot" gain "$work/response_window.png"

# The cascade window, drawn off screen on a screen of 1600x1000 (the off-screen platform's own is
# 800x800, where the window would be shrunk to fit).
cat >"$work/screen.json" <<'SCREEN'
{"screens": [{"name": "s1600x1000", "x": 0, "y": 0, "width": 1600, "height": 1000,
  "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]}
SCREEN
QT_QPA_PLATFORM="offscreen:configfile=$work/screen.json" \
  "$build/tools/cascade_screenshot" chebyshev "$work/cascade_window.png"

# The response window's picture is the whole screen: cut to the two windows.
convert "$work/response_window.png" -trim +repage "$work/response_window.png"
for picture in main_window response_window cascade_window; do
  convert "$work/$picture.png" -strip "$out/$picture.png"
  echo "wrote $out/$picture.png"
done
