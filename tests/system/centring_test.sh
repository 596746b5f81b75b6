#!/usr/bin/env bash
# Where the main window first appears under a real window manager: an X server (Xvfb) and openbox
# of the test's own, the program's windows opened by tests/system/main_window_probe, read with
# xprop and xwininfo:
#   centring_test.sh PROBE
# Checks that the main window, frame included, stands centred in the work area with its client
# area of 360 x 393:
#   - when its frame arrives late: the window is shown, activated and painted with no window
#     manager running, and openbox, started only then, frames it;
#   - not when it was moved before that frame arrived: it stays where it was moved;
#   - when openbox frames it as it is shown, as at every ordinary start.
#
# Every wait is bounded by the clock; a run that passes takes a few seconds, under the CTest
# timeout of 120 (x_session.sh: the servers, the bounds, the scratch folder).
set -euo pipefail
probe=$1

source "$(dirname "${BASH_SOURCE[0]}")/x_session.sh" centring

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Starts the probe and waits for its main window; sets $main.
start_probe() {
  : >"$work/probe.out"
  QT_QPA_PLATFORM=xcb setpriv --pdeathsig KILL "$probe" >"$work/probe.out" 2>>"$work/probe.err" &
  probe_pid=$!
  if ! wait_for 15 grep -q '^main ' "$work/probe.out"; then
    echo "FAIL: the probe did not report its main window"
    exit 1
  fi
  read -r _ main _ <"$work/probe.out"
  main=$((main))
  if ! wait_for 10 viewable "$main"; then
    echo "FAIL: the main window was not shown"
    exit 1
  fi
}

framed() { [ -n "$(frame_extents "$main")" ]; }

# "x y" of the frame's top-left corner where centring puts it, and where it stands: each as
# "x y width height" of the frame.
expected_frame() {
  local left right top bottom cx cy cw ch wx wy ww wh fw fh x y
  read -r left right top bottom < <(frame_extents "$main")
  read -r cx cy cw ch < <(geometry "$main")
  read -r wx wy ww wh < <(work_area)
  fw=$((cw + left + right))
  fh=$((ch + top + bottom))
  x=$((wx + (ww - fw) / 2))
  y=$((wy + (wh - fh) / 2))
  [ "$x" -ge "$wx" ] || x=$wx
  [ "$y" -ge "$wy" ] || y=$wy
  echo "$x $y $fw $fh"
}
actual_frame() {
  local left right top bottom cx cy cw ch
  read -r left right top bottom < <(frame_extents "$main")
  read -r cx cy cw ch < <(geometry "$main")
  echo "$((cx - left)) $((cy - top)) $((cw + left + right)) $((ch + top + bottom))"
}
centred() { framed && [ "$(actual_frame)" = "$(expected_frame)" ]; }

# The window framed, then centred with its frame within five seconds, at its own size.
check_centred() {
  local when=$1
  if ! wait_for 10 framed; then
    fail "$when: openbox put no frame around the main window"
    return
  fi
  if wait_for 5 centred; then
    echo "$when: frame $(frame_extents "$main"), frame at $(actual_frame): centred"
  else
    fail "$when: the frame (extents $(frame_extents "$main")) stands at $(actual_frame)," \
      "centred it would be at $(expected_frame) (work area $(work_area))"
  fi
  local size
  size=$(geometry "$main" | awk '{print $3 "x" $4}')
  [ "$size" = 360x393 ] || fail "$when: the client area is $size, not 360x393"
}

# The probe's main window shown, activated and painted with no window manager running.
start_unframed() {
  start_probe
  # Without a window manager nobody gives the window the focus: give it, as openbox would.
  timeout 5 xdotool windowfocus "$main" 2>/dev/null || true
  if ! wait_for 10 grep -qx 'active' "$work/probe.out"; then
    echo "FAIL: the main window did not become active without a window manager"
    exit 1
  fi
  framed && fail "the main window has a frame with no window manager running"
  echo "unframed main window at $(geometry "$main")"
}

# ---- the frame arrives after the window has been shown, activated and painted
start_x_server
start_unframed
start_window_manager
check_centred "frame arriving late"

# ---- the same, the window moved before its frame arrives: it stays where it was put
stop "$probe_pid"
probe_pid=
stop "$wm_pid"
wm_pid=
start_unframed
timeout 5 xdotool windowmove "$main" 100 120
if ! wait_for 5 eval '[ "$(geometry "$main" | cut -d" " -f1-2)" = "100 120" ]'; then
  fail "the unframed main window did not move to 100 120: it stands at $(geometry "$main")"
fi
start_window_manager
if wait_for 10 framed; then
  # Long enough for the program to take in the frame and for a move to come through.
  sleep 1
  moved_to=$(geometry "$main" | cut -d" " -f1-2)
  if [ "$moved_to" = "100 120" ]; then
    echo "moved, then framed: client area still at $moved_to"
  else
    fail "moved to 100 120, then framed: the client area went to $moved_to"
  fi
else
  fail "moved, then framed: openbox put no frame around the main window"
fi

# ---- the window manager already running when the window is shown
stop "$probe_pid"
probe_pid=
start_probe
check_centred "framed at start"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "main window centred with its frame: all checks passed"
