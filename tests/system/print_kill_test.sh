#!/usr/bin/env bash
# A print test killed outright (SIGKILL, as ctest's timeout does) takes its CUPS server with it,
# and the next run clears the settings file and the folder that the killed run left:
#
#   print_kill_test.sh PATH/TO/print_test.sh PATH/TO/print_probe
#
# Both runs stop once their queue is ready (print_test.sh --hold); the full print test runs after
# this one. Every wait is bounded: 15 s for each run to hold, 5 s for the killed run's server to
# end, 15 s for the second run to clean up after itself: 50 s in all.
set -euo pipefail

print_test=$1
probe=$2

if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP: needs root, to run a CUPS server of its own"
  exit 77
fi

out=$(mktemp -d /tmp/corvane-kill-check.XXXXXX)
runs=()
cleanup() {
  for pid in "${runs[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$out"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  for log in "$out"/*; do
    [ -e "$log" ] && { echo "--- $(basename "$log")"; cat "$log"; }
  done
  exit 1
}

# Starts a held run named $1 and reads its "held:" line into run_pid, cupsd_pid, work and conf.
# The run dies with this script, should ctest's timeout kill it.
start_held() {
  setpriv --pdeathsig KILL bash "$print_test" "$probe" --hold >"$out/$1" 2>&1 &
  run_pid=$!
  runs+=("$run_pid")
  local line=
  for _ in $(seq 150); do
    line=$(grep '^held:' "$out/$1" || true)
    [ -n "$line" ] && break
    kill -0 "$run_pid" 2>/dev/null || fail "the $1 run ended before its queue was ready"
    sleep 0.1
  done
  [ -n "$line" ] || fail "the $1 run did not get its queue ready within 15 s"
  read -r _ _ cupsd_pid _ work _ conf <<<"$line"
}

# The server of a run: by process id, and by the settings it was started with.
server_running() {
  kill -0 "$1" 2>/dev/null || pgrep -f -- "-c $2/conf/cupsd.conf" >/dev/null
}

start_held first
first_pid=$run_pid first_cupsd=$cupsd_pid first_work=$work first_conf=$conf
[ -d "$first_work" ] && [ -f "$first_conf" ] || fail "the first run shows no files of its own"

kill -KILL "$first_pid"
wait "$first_pid" 2>/dev/null || true
for _ in $(seq 50); do
  server_running "$first_cupsd" "$first_work" || break
  sleep 0.1
done
if server_running "$first_cupsd" "$first_work"; then
  kill -KILL "$first_cupsd" 2>/dev/null || true
  fail "cupsd $first_cupsd outlived its print test, killed with SIGKILL"
fi
# Killed outright, the run could not remove its files; the next run must.
[ -d "$first_work" ] && [ -f "$first_conf" ] || fail "the killed run removed its files itself"
echo "ok: the killed run's cupsd $first_cupsd ended with it"

start_held second
second_pid=$run_pid second_cupsd=$cupsd_pid second_work=$work second_conf=$conf
[ ! -e "$first_work" ] || fail "the next run left $first_work"
[ ! -e "$first_conf" ] || fail "the next run left $first_conf"
echo "ok: the next run cleared $first_work and $first_conf"

# Ended the way a user's Ctrl+C or a polite timeout does, the run cleans up after itself.
kill -TERM "$second_pid"
for _ in $(seq 150); do
  kill -0 "$second_pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$second_pid" 2>/dev/null && fail "the second run did not end within 15 s of SIGTERM"
wait "$second_pid" 2>/dev/null || true
! server_running "$second_cupsd" "$second_work" || fail "cupsd $second_cupsd outlived its print test"
[ ! -e "$second_work" ] && [ ! -e "$second_conf" ] || fail "the second run left its files"
echo "ok: a run ended by SIGTERM stops its cupsd and removes its files"
