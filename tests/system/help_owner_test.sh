#!/usr/bin/env bash
# The help window under a real window manager: an X server (Xvfb) and openbox of the test's own,
# the program's windows opened by tests/system/main_window_probe, worked with xdotool and read
# with xprop and xwininfo:
#   help_owner_test.sh PROBE
# Checks that the help window, opened by a click on "Help", is transient for the main window, has
# no taskbar entry, keeps its normal sizeable frame, stays in front of the main window when the
# main window is clicked, is withdrawn while the main window is minimised and comes back, where it
# was, when the main window is restored.
#
# Every wait is bounded by the clock and all of them together by 90 seconds, under the test's CTest
# timeout of 120 (x_session.sh: the servers, the bounds, the scratch folder).
set -euo pipefail
probe=$1

source "$(dirname "${BASH_SOURCE[0]}")/x_session.sh" help-owner

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# ---- the X server on a display number it picks itself, and the window manager
start_desktop

# ---- the program's windows
QT_QPA_PLATFORM=xcb setpriv --pdeathsig KILL "$probe" >"$work/probe.out" 2>"$work/probe.err" &
probe_pid=$!
if ! wait_for 15 grep -q '^main ' "$work/probe.out"; then
  echo "FAIL: the probe did not report its main window"
  exit 1
fi
read -r _ main _ label_x label_y <"$work/probe.out"
main=$((main))

# The windows an atom-list or window-list property names, as decimal numbers one a line.
window_list() {
  xp "$@" 2>/dev/null | { grep -o '0x[0-9a-f]*' || true; } | while read -r id; do echo $((id)); done
}

# Position of a window in the window manager's stacking order (bottom first), or -1.
stack_index() {
  local i=0 id
  for id in $(window_list -root _NET_CLIENT_LIST_STACKING); do
    [ "$id" -eq "$1" ] && { echo "$i"; return; }
    i=$((i + 1))
  done
  echo -1
}

managed() { window_list -root _NET_CLIENT_LIST | grep -qx "$1"; }

in_front_of_main() { [ "$(stack_index "$help")" -gt "$(stack_index "$main")" ]; }

active_is() { [ "$(window_list -root _NET_ACTIVE_WINDOW | head -n1)" = "$1" ]; }

# The owner relations and the frame, checked on each showing.
check_owned() {
  local when=$1 transient state
  transient=$(window_list -id "$help" WM_TRANSIENT_FOR | head -n1)
  [ "$transient" = "$main" ] ||
    fail "$when: WM_TRANSIENT_FOR of the help window is '${transient:-unset}', not the main window $main"
  state=$(xp -id "$help" _NET_WM_STATE)
  grep -q '_NET_WM_STATE_SKIP_TASKBAR' <<<"$state" ||
    fail "$when: the help window would get a taskbar entry ($state)"
  if grep -q '_NET_WM_STATE_HIDDEN' <<<"$state"; then
    fail "$when: the help window is minimised ($state)"
  fi
  xp -id "$help" _NET_WM_WINDOW_TYPE | grep -q '= _NET_WM_WINDOW_TYPE_NORMAL$' ||
    fail "$when: the help window is not a normal window: $(xp -id "$help" _NET_WM_WINDOW_TYPE)"
  local actions
  actions=$(xp -id "$help" _NET_WM_ALLOWED_ACTIONS)
  for action in RESIZE MINIMIZE MAXIMIZE_HORZ MAXIMIZE_VERT CLOSE; do
    grep -q "_NET_WM_ACTION_$action\b" <<<"$actions" ||
      fail "$when: the window manager offers no $action for the help window ($actions)"
  done
  in_front_of_main || fail "$when: the help window is behind the main window"
}

if ! wait_for 10 viewable "$main"; then
  echo "FAIL: the main window was not shown"
  exit 1
fi
if xp -id "$main" _NET_WM_STATE | grep -q SKIP_TASKBAR; then
  fail "the main window has no taskbar entry"
fi

# The window manager frames the main window and the program then centres it anew with its frame:
# the click waits until the framed window stands still.
framed_and_still() {
  local before
  xp -id "$main" _NET_FRAME_EXTENTS 2>/dev/null | grep -q CARDINAL || return 1
  before=$(geometry "$main")
  sleep 0.3
  [ "$(geometry "$main")" = "$before" ]
}
wait_for 10 framed_and_still || fail "the main window was not framed, or kept moving"

# A click on the "Help" label opens the help window.
read -r mx my mw mh < <(geometry "$main")
timeout 5 xdotool mousemove $((mx + label_x)) $((my + label_y)) click 1
find_help() {
  help=$(timeout 5 xdotool search --all --onlyvisible --pid "$probe_pid" --name '^Help$' 2>/dev/null |
    head -n1)
  [ -n "$help" ]
}
if ! wait_for 10 find_help; then
  echo "FAIL: a click on Help showed no help window"
  exit 1
fi
help=$((help))
printf 'main window 0x%x, help window 0x%x\n' "$main" "$help"
wait_for 5 in_front_of_main || true
check_owned "opened"
help_at=$(geometry "$help")

# A click on the main window's title bar activates and raises it; the help window stays in front.
read -r top_extent < <(xp -id "$main" _NET_FRAME_EXTENTS | awk -F'[=,]' '{print $4 + 0}')
timeout 5 xdotool mousemove $((mx + mw / 2)) $((my - (top_extent + 1) / 2)) click 1
wait_for 5 active_is "$main" || fail "a click on its title bar did not activate the main window"
in_front_of_main || fail "a click on the main window put it in front of the help window"

# Minimising the main window withdraws the help window (not merely minimised with it).
timeout 5 xdotool windowminimize "$main"
wait_for 5 eval '! viewable "$main"' || fail "the main window did not minimise"
if wait_for 5 eval '! viewable "$help" && ! managed "$help"'; then
  echo "main window minimised: help window withdrawn"
else
  fail "with the main window minimised the help window is still there (viewable: $(
    viewable "$help" && echo yes || echo no), managed: $(managed "$help" && echo yes || echo no))"
fi

# Restoring the main window brings the help window back, where it was, in front of it.
timeout 5 xdotool windowactivate "$main" 2>/dev/null || true
wait_for 5 viewable "$main" || fail "the main window did not come back"
if wait_for 5 viewable "$help"; then
  wait_for 5 in_front_of_main || true
  check_owned "restored"
  active_is "$main" || fail "the help window took the focus from the restored main window"
  [ "$(geometry "$help")" = "$help_at" ] ||
    fail "the help window came back at $(geometry "$help"), not at $help_at"
  echo "main window restored: help window back at $help_at"
else
  fail "the help window did not come back with the main window"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "help window owned by the main window: all checks passed"
