#!/usr/bin/env bash
# Pictures of the help window with the main window, taken on a virtual X screen:
#   scripts/screenshots_help.sh [BUILD_DIR] [OUT_DIR]
# BUILD_DIR (default build/release) must hold the built tools/help_screenshot; the pictures go to
# OUT_DIR (default screenshots/): help_first.png, help_beside.png, help_narrow.png on the bare
# screen, then under the openbox window manager help_front.png (the main window clicked after the
# help window opened: the help window stays in front) and help_restored.png (the main window
# minimised and restored: the help window is back in front of it).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
out=${2:-screenshots}
tool=$build/tools/help_screenshot
[ -x "$tool" ] || { echo "no $tool: build first (scripts/build.sh $build)"; exit 1; }
mkdir -p "$out"

# A free display number of our own.
display=99
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do
  display=$((display + 1))
done
Xvfb ":$display" -screen 0 1600x900x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
wm_pid=
stop_servers() {
  for pid in $wm_pid $xvfb_pid; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
}
trap stop_servers EXIT
for _ in $(seq 50); do
  [ -e "/tmp/.X11-unix/X$display" ] && break
  sleep 0.1
done

for mode in first beside narrow; do
  DISPLAY=":$display" QT_QPA_PLATFORM=xcb "$tool" "$mode" "$out/help_$mode.png"
  echo "wrote $out/help_$mode.png"
done

# The same program under a window manager, with the windows' frames.
home=$(mktemp -d)
trap 'stop_servers; rm -rf "$home"' EXIT
DISPLAY=":$display" HOME="$home" XDG_CONFIG_HOME="$home/.config" openbox --sm-disable \
  >/dev/null 2>&1 &
wm_pid=$!
for _ in $(seq 50); do
  DISPLAY=":$display" xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
for mode in front restored; do
  DISPLAY=":$display" QT_QPA_PLATFORM=xcb "$tool" "$mode" "$out/help_$mode.png"
  echo "wrote $out/help_$mode.png"
done
