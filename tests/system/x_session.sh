# An X server (Xvfb) and a window manager (openbox) of a test's own, for the window-manager tests;
# sourced, not run:
#   source x_session.sh NAME
# NAME names the scratch folder ($work). The script that sources it sets -euo pipefail first.
#
# Every wait is bounded by the clock and each X client call has a bound of its own. The servers
# are started and ended by process id and die with the test even when it is killed outright
# (parent-death signal). The scratch folder goes on every way out; one left by a run killed
# outright goes with the next run. Processes a test starts itself it records in $probe_pid (or
# stops itself); cleanup ends it, the window manager and the server, in that order.

x_session_name=$1

for tool in Xvfb xdpyinfo openbox xprop xwininfo xdotool setpriv timeout; do
  if ! command -v "$tool" >/dev/null; then
    echo "FAIL: $tool is not installed (scripts/setup.sh installs it)"
    exit 1
  fi
done

# A scratch folder named after this run's process; those of runs killed outright go first.
for old in "${TMPDIR:-/tmp}/corvane-$x_session_name".*; do
  [ -d "$old" ] || continue
  pid=${old##*/corvane-"$x_session_name".}
  pid=${pid%%.*}
  kill -0 "$pid" 2>/dev/null || rm -rf "$old"
done
work=$(mktemp -d "${TMPDIR:-/tmp}/corvane-$x_session_name.$$.XXXXXX")
xvfb_pid=
wm_pid=
probe_pid=

alive() {
  local state
  state=$(ps -o stat= -p "$1" 2>/dev/null) || return 1
  [ -n "$state" ] && [ "${state:0:1}" != Z ]
}

# Ends one of our processes: TERM, up to two seconds' grace, then KILL; reaped either way.
stop() {
  local pid=$1
  [ -n "$pid" ] || return 0
  kill -TERM "$pid" 2>/dev/null || true
  for _ in $(seq 20); do
    alive "$pid" || break
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

cleanup() {
  local status=$?
  stop "$probe_pid"
  stop "$wm_pid"
  stop "$xvfb_pid"
  if [ "$status" -ne 0 ]; then
    for log in xvfb.log wm.log probe.out probe.err; do
      [ -s "$work/$log" ] && { echo "--- $log"; cat "$work/$log"; }
    done
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Runs a command every tenth of a second until it succeeds or SECONDS seconds have passed (by the
# clock, however long each try takes).
wait_for() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

# X clients with a bound, should the server stop answering.
xp() { timeout 5 xprop "$@"; }
xw() { timeout 5 xwininfo "$@"; }

# Whether a client can open the display and talk to the server. Naming the display is not enough:
# a server another test starts on the same number at the same moment can take the socket away.
x_accepts() { timeout 5 xdpyinfo >/dev/null 2>&1; }

wm_running() { xp -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }

# One try at the X server on a display number it picks itself; DISPLAY set when it answers.
try_x_server() {
  : >"$work/display"
  setpriv --pdeathsig KILL Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp \
    3>"$work/display" >>"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  if ! wait_for 10 test -s "$work/display"; then
    echo "Xvfb named no display" >>"$work/xvfb.log"
    return 1
  fi
  export DISPLAY=":$(head -n1 "$work/display")"
  if ! wait_for 10 x_accepts; then
    echo "Xvfb on $DISPLAY accepts no client" >>"$work/xvfb.log"
    return 1
  fi
}

# One try at the window manager on $DISPLAY, until it has taken over the screen.
try_window_manager() {
  mkdir -p "$work/home"
  HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
    setpriv --pdeathsig KILL openbox --sm-disable >>"$work/wm.log" 2>&1 &
  wm_pid=$!
  wait_for 10 wm_running
}

# The X server, tried a second time on a new display when the first does not answer a client.
start_x_server() {
  local attempt
  for attempt in 1 2; do
    if try_x_server; then
      echo "display $DISPLAY"
      return 0
    fi
    stop "$xvfb_pid"
    xvfb_pid=
    [ "$attempt" = 2 ] || echo "Xvfb did not answer; starting it again"
  done
  echo "FAIL: Xvfb did not start"
  exit 1
}

# The window manager on the running server, tried a second time if it does not take over.
start_window_manager() {
  local attempt
  for attempt in 1 2; do
    try_window_manager && return 0
    stop "$wm_pid"
    wm_pid=
    [ "$attempt" = 2 ] || echo "openbox did not start; starting it again"
  done
  echo "FAIL: openbox did not start"
  exit 1
}

# Both, the pair tried a second time from a new server when the window manager cannot open the
# display of the first.
start_desktop() {
  local attempt
  for attempt in 1 2; do
    start_x_server
    if try_window_manager; then
      return 0
    fi
    stop "$wm_pid"
    stop "$xvfb_pid"
    wm_pid=
    xvfb_pid=
    [ "$attempt" = 2 ] || echo "openbox did not start on $DISPLAY; starting both again"
  done
  echo "FAIL: openbox did not start"
  exit 1
}

viewable() { xw -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }

# x y width height of a window's client area on the screen.
geometry() {
  xw -id "$1" | awk -F: '
    /Absolute upper-left X/ {x = $2} /Absolute upper-left Y/ {y = $2}
    /^ *Width/ {w = $2} /^ *Height/ {h = $2}
    END {print x + 0, y + 0, w + 0, h + 0}'
}

# The frame the window manager put around a window: left right top bottom, or nothing yet.
frame_extents() {
  xp -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | awk -F'=' '/CARDINAL/ {gsub(",", " ", $2); print $2}'
}

# The work area of the first desktop: x y width height (the screen without a window manager).
work_area() {
  xp -root _NET_WORKAREA 2>/dev/null | awk -F'=' '/CARDINAL/ {
    split($2, v, ","); print v[1] + 0, v[2] + 0, v[3] + 0, v[4] + 0; found = 1}
    END {if (!found) exit 1}' ||
    xw -root | awk -F: '/^ *Width/ {w = $2} /^ *Height/ {h = $2} END {print 0, 0, w + 0, h + 0}'
}
