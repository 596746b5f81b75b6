#!/usr/bin/env bash
# Screenshots of the main window on a virtual X screen, for checking its look:
#   scripts/screenshots.sh [BUILD_DIR]
# Builds BUILD_DIR (default build/release) and writes screenshots/window_start.png,
# window_lpf_gain.png (after a low-pass design with gain) and window_hpf_equal.png (high-pass,
# equal components, designed), window_warning.png (the whole screen with a warning box up) and
# window_focus_up.png (Up from fo after a mouse click: the Exit button with its focus mark) and
# window_print_dialog.png (the whole screen with the print dialog up, its options opened).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
bash scripts/build.sh "$build" -DCMAKE_BUILD_TYPE=Release
mkdir -p screenshots

xvfb-run -a -s "-screen 0 1024x768x24" bash -s "$build/tools/window_screenshot" <<'SHOTS'
set -euo pipefail
driver=$1
for scenario in start lpf-gain hpf-equal warning focus-up print-dialog; do
  out=screenshots/window_${scenario//-/_}.png
  coproc DRIVER { QT_QPA_PLATFORM=xcb exec "$driver" "$scenario"; }
  read -r window_id <&"${DRIVER[0]}"
  if [ "$window_id" = 0 ]; then window_id=root; fi
  import -window "$window_id" "$out"
  kill "$DRIVER_PID"
  wait "$DRIVER_PID" || true
  echo "wrote $out"
done
SHOTS
