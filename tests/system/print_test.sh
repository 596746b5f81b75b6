#!/usr/bin/env bash
# Prints through the program's PrintText on a real print system: a CUPS server of our own (its
# own configuration, spool and logs, listening on a private socket) with a cups-pdf queue.
#
#   print_test.sh PATH/TO/print_probe [--hold]
#
# The server and each probe run die with this script, even when it is killed outright (SIGKILL,
# as ctest's timeout does): they are started with a parent-death signal. The server is stopped by
# its process id and this run's files, /etc/cups/cups-pdf-corvane<pid>.conf included, are removed
# on every other way out; a later run clears what a killed one left. With --hold the script stops
# once the queue is ready, says "held: cupsd PID files DIR settings FILE" and waits to be ended.
#
# Checks that one print is one job under the title "3re_Dovazo" that cups-pdf turns into a page,
# that a cancelled dialog leaves no job, that a job the queue refuses is an error, and, printing
# into PDF files through the same code, where the text lands on the paper: the top of the first
# line's box and the left end of its first word 20 mm (56.69 pt) from the paper's top and left
# edges, whatever border the printer cannot print on, on every page.
set -euo pipefail

probe=$1
hold=${2:-}
queue=corvane-pdf
margin_pt=56.693 # 20 mm
tolerance_pt=0.5
# Every wait is bounded, and together they stay inside the test's time limit (300 s): clearing a
# dead run's server 2 s, the server's start 10 s, nine probe runs of at most 15 + 5 s each, the
# jobs 30 s, cups-pdf's file 10 s, the cancelled dialog 1 s, stopping the server 10 s: 243 s.
probe_seconds=${CORVANE_PROBE_SECONDS:-15}
# No display on a build machine: the probe's windows (the print dialog) need none.
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

if [ "$(id -u)" -ne 0 ]; then
  # cupsd runs its backends as root only when it is root itself, and cups-pdf needs that.
  echo "SKIP: needs root, to run a CUPS server of its own"
  exit 77
fi
for tool in cupsd lpadmin lpstat cupsreject cupsaccept pdftotext pdffonts pdfinfo timeout setpriv; do
  command -v "$tool" >/dev/null || PATH=$PATH:/usr/sbin
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (scripts/setup.sh)"; exit 1; }
done
ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
[ -f "$ppd" ] || { echo "FAIL: no cups-pdf PPD at $ppd (printer-driver-cups-pdf)"; exit 1; }

# Runs a program that gets SIGKILL when this script ends, however it ends. Started in the
# background as a simple command, the program is a child of this shell itself.
with_parent=(setpriv --pdeathsig KILL)

# Whether a print test of ours still runs under process id $1.
print_test_alive() { tr '\0' ' ' 2>/dev/null <"/proc/$1/cmdline" | grep -q 'print_test\.sh'; }

# What runs killed outright left behind: settings in /etc/cups, a folder in /tmp and, from a run
# whose server was started without the parent-death signal, the server itself.
for stale in /etc/cups/cups-pdf-corvane*.conf; do
  [ -e "$stale" ] || continue
  stale_pid=${stale#/etc/cups/cups-pdf-corvane}
  stale_pid=${stale_pid%.conf}
  case $stale_pid in '' | *[!0-9]*) continue ;; esac
  print_test_alive "$stale_pid" || rm -f "$stale"
done
for stale in /tmp/corvane-print-[0-9]*.* /tmp/corvane-print.*; do
  [ -d "$stale" ] || continue
  stale_pid=${stale#/tmp/corvane-print-}
  stale_pid=${stale_pid%%.*}
  case $stale_pid in
    # Named by an earlier version of this script, without its process id: left behind once
    # older than any run lasts.
    *[!0-9]*) [ -n "$(find "$stale" -maxdepth 0 -mmin +20)" ] || continue ;;
    *) ! print_test_alive "$stale_pid" || continue ;;
  esac
  servers=$(pgrep -f -- "-c $stale/conf/cupsd.conf" || true)
  if [ -n "$servers" ]; then
    echo "ending cupsd $servers of a dead run in $stale"
    # shellcheck disable=SC2086
    kill -KILL $servers 2>/dev/null || true
    for _ in $(seq 20); do
      pgrep -f -- "-c $stale/conf/cupsd.conf" >/dev/null || break
      sleep 0.1
    done
  fi
  echo "removing $stale, left by a dead run"
  rm -rf "$stale"
done

work=$(mktemp -d "/tmp/corvane-print-$$.XXXXXX")
# The filters run as lp and must reach the spool below.
chmod 0755 "$work"
mkdir -p "$work/conf" "$work/spool/tmp" "$work/log" "$work/cache" "$work/state" "$work/out" \
  "$work/cups-pdf-spool" "$work/pdf"
chmod 0777 "$work/out" "$work/cups-pdf-spool"

# cups-pdf reads its settings only from /etc/cups; a device URI cups-pdf:/NAME makes it read
# cups-pdf-NAME.conf there, so this run gets an output directory of its own.
instance=corvane$$
cups_pdf_conf=/etc/cups/cups-pdf-$instance.conf
cupsd_pid=
probe_pid=

cleanup() {
  if [ -n "$probe_pid" ]; then
    kill "$probe_pid" 2>/dev/null || true
    wait "$probe_pid" 2>/dev/null || true
  fi
  if [ -n "$cupsd_pid" ]; then
    kill "$cupsd_pid" 2>/dev/null || true
    for _ in $(seq 100); do
      kill -0 "$cupsd_pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL "$cupsd_pid" 2>/dev/null || true
    wait "$cupsd_pid" 2>/dev/null || true
  fi
  rm -f "$cups_pdf_conf"
  rm -rf "$work"
}
# Also runs when a signal ends the script.
trap cleanup EXIT

# The probe, never left running: a hang counts as a failure (status 124), and the clean-up ends
# one that is still running.
run_probe() {
  "${with_parent[@]}" timeout -k 5 "$probe_seconds" "${with_parent[@]}" "$probe" "$@" &
  probe_pid=$!
  local rc=0
  wait "$probe_pid" || rc=$?
  probe_pid=
  return "$rc"
}

fail() {
  echo "FAIL: $*"
  echo "--- jobs"
  lpstat -W all -l -o 2>&1 || true
  echo "--- page_log"
  cat "$work/log/page_log" 2>/dev/null || true
  echo "--- error_log (end)"
  tail -n 60 "$work/log/error_log" 2>/dev/null || true
  exit 1
}

cat >"$work/conf/cups-files.conf" <<EOF
ServerRoot $work/conf
RequestRoot $work/spool
TempDir $work/spool/tmp
CacheDir $work/cache
StateDir $work/state
ErrorLog $work/log/error_log
AccessLog $work/log/access_log
PageLog $work/log/page_log
User lp
Group lp
SystemGroup root
EOF
cat >"$work/conf/cupsd.conf" <<EOF
Listen $work/cups.sock
Browsing No
WebInterface No
LogLevel debug
PageLogFormat %p %j %u %P %{job-name}
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
cat >"$cups_pdf_conf" <<EOF
Out $work/out
AnonDirName $work/out
Spool $work/cups-pdf-spool
Log $work/log
Grp root
EOF

# Every CUPS client here, the Qt program included, talks to this server only.
export CUPS_SERVER=$work/cups.sock
"${with_parent[@]}" cupsd -f -c "$work/conf/cupsd.conf" -s "$work/conf/cups-files.conf" >"$work/log/cupsd.out" 2>&1 &
cupsd_pid=$!

for _ in $(seq 100); do
  lpstat -r 2>/dev/null | grep -q 'scheduler is running' && break
  kill -0 "$cupsd_pid" 2>/dev/null || { cat "$work/log/cupsd.out"; fail "cupsd ended"; }
  sleep 0.1
done
lpstat -r | grep -q 'scheduler is running' || fail "cupsd did not start"

lpadmin -p "$queue" -E -v "cups-pdf:/$instance" -P "$ppd" 2>/dev/null
lpstat -a "$queue" | grep -q accepting || fail "queue $queue is not accepting jobs"

if [ "$hold" = --hold ]; then
  echo "held: cupsd $cupsd_pid files $work settings $cups_pdf_conf"
  "${with_parent[@]}" sleep 60 &
  wait $! || true
  exit 0
fi

job_count() { lpstat -W "$1" -o "$queue" 2>/dev/null | wc -l; }
pdf_count() { find "$work/out" -name '*.pdf' | wc -l; }

wait_jobs_done() {
  for _ in $(seq 300); do
    [ "$(job_count not-completed)" -eq 0 ] && return 0
    sleep 0.1
  done
  fail "a job did not complete within 30 s"
}

# --- One print is one job under the document name, and cups-pdf writes its page.
run_probe queue "$queue" || fail "printing on $queue failed"
wait_jobs_done
[ "$(job_count completed)" -eq 1 ] || fail "expected one completed job, found $(job_count completed)"
grep -q " 3re_Dovazo\$" "$work/log/page_log" || fail "page_log holds no job named 3re_Dovazo"
[ "$(grep -c . "$work/log/page_log")" -eq 1 ] || fail "page_log should hold exactly one job"
for _ in $(seq 100); do
  [ "$(pdf_count)" -ge 1 ] && break
  sleep 0.1
done
[ "$(pdf_count)" -eq 1 ] || fail "cups-pdf wrote $(pdf_count) files, expected 1"
pages=$(pdfinfo "$(find "$work/out" -name '*.pdf')" | awk '/^Pages:/ {print $2}')
[ "$pages" = 1 ] || fail "cups-pdf wrote $pages pages, expected 1"
echo "ok: one job 3re_Dovazo on $queue, one page written by cups-pdf"

# --- A cancelled print dialog leaves no job.
run_probe cancel "$queue" || fail "the cancelled print did not end cleanly"
sleep 1
[ "$(job_count all)" -eq 1 ] || fail "the cancelled dialog left a job in the queue"
[ "$(pdf_count)" -eq 1 ] || fail "the cancelled dialog printed a page"
echo "ok: cancelled dialog, no job"

# --- A job that the queue refuses is an error, not a silent success.
cupsreject "$queue"
rc=0
run_probe queue "$queue" 2>"$work/refused.err" || rc=$?
refused=$(grep PrintError "$work/refused.err" || cat "$work/refused.err")
cupsaccept "$queue"
[ "$rc" -eq 3 ] || fail "a refused job gave exit status $rc, expected a PrintError: $refused"
echo "$refused" | grep -q '送れませんでした' || fail "unexpected message: $refused"
[ "$(job_count all)" -eq 1 ] || fail "the refused print left a job"
echo "ok: refused job reported: $refused"

# --- A job that cannot begin is an error too.
rc=0
run_probe pdf "$work/no-such-dir/report.pdf" 2>"$work/begin.err" || rc=$?
[ "$rc" -eq 3 ] && grep -q '開始できませんでした' "$work/begin.err" ||
  fail "a job that could not begin gave exit status $rc: $(cat "$work/begin.err")"
echo "ok: a job that cannot begin is reported: $(grep PrintError "$work/begin.err")"

# --- Where the text lands: printed into PDF files through the same code.

# Words of a PDF, one a line: page, xMin, yMin, xMax, yMax, page height, text.
words() {
  pdftotext -bbox "$1" - | awk '
    /<page / { page++; match($0, /height="[0-9.]+"/); height = substr($0, RSTART + 8, RLENGTH - 9) }
    /<word / {
      line = $0
      n = split("xMin yMin xMax yMax", keys, " ")
      out = page
      for (i = 1; i <= n; i++) {
        match(line, keys[i] "=\"[0-9.]+\"")
        out = out "\t" substr(line, RSTART + length(keys[i]) + 2, RLENGTH - length(keys[i]) - 3)
      }
      text = line
      sub(/^.*">/, "", text)
      sub(/<\/word>.*$/, "", text)
      print out "\t" height "\t" text
    }'
}

# The first word of every page must start margin_pt from the left and the top of the paper.
check_first_lines() {
  local file=$1
  words "$file" | awk -F '\t' -v m="$margin_pt" -v tol="$tolerance_pt" -v file="$file" '
    function abs(v) { return v < 0 ? -v : v }
    $1 != seen { seen = $1
      if (abs($2 - m) > tol || abs($3 - m) > tol) {
        printf "page %d of %s: first word \"%s\" at x %.3f, top %.3f pt (want %.3f +- %.1f)\n",
               $1, file, $7, $2, $3, m, tol
        bad = 1
      } else {
        printf "  page %d: first line at x %.3f pt, top %.3f pt\n", $1, $2, $3
      }
    }
    END { if (seen == "") { print "no text in " file; exit 1 } exit bad }'
}

report_words="2nd LPF [Input data] fo = 1kHz Q = 1.0 H = 1.0 R1 = 10.000kΩ R2 = 10.000kΩ"
report_words="$report_words C1 = 33.000nF C2 = 8.200nF [Result data]"
report_words="$report_words fo = 967.512Hz Q = 1.003 H= 1.000"

for border in "0 0 0 0" "7.5 12.25 5 5" "19 3 0 0"; do
  pdf=$work/pdf/report.pdf
  # shellcheck disable=SC2086
  run_probe pdf "$pdf" $border || fail "printing into $pdf failed"
  echo "border $border mm:"
  check_first_lines "$pdf" || fail "the first line is not 20 mm from the paper's edges"
  got=$(words "$pdf" | cut -f 7 | tr '\n' ' ' | sed 's/ $//')
  [ "$got" = "$report_words" ] || fail "printed words differ: '$got'"
done
echo "ok: the report starts 20 mm from the left and top edges of the paper"

run_probe twice "$work/pdf/first.pdf" "$work/pdf/second.pdf" || fail "printing twice failed"
for pdf in "$work/pdf/first.pdf" "$work/pdf/second.pdf"; do
  pdffonts "$pdf" | grep -q IPAMincho || fail "$pdf is not printed in IPAMincho: $(pdffonts "$pdf")"
done
cmp <(words "$work/pdf/first.pdf") <(words "$work/pdf/second.pdf") ||
  fail "the second print differs from the first"
echo "ok: two prints in a row, both in IPAMincho, the same"

run_probe long "$work/pdf/long.pdf" 5 5 5 15 || fail "printing the long text failed"
check_first_lines "$work/pdf/long.pdf" || fail "a page does not start 20 mm from the paper's edges"
expected=$(for i in $(seq 1 120); do printf 'line%03d\n' "$i"; done)
[ "$(words "$work/pdf/long.pdf" | cut -f 7)" = "$expected" ] ||
  fail "the lines of the long text are not all printed, once and in order"
pages=$(pdfinfo "$work/pdf/long.pdf" | awk '/^Pages:/ {print $2}')
[ "$pages" -ge 2 ] || fail "120 lines fit on $pages page"
# No line may reach into the 15 mm border at the bottom.
words "$work/pdf/long.pdf" | awk -F '\t' '$5 > $6 - 42.52 { print "line below the printable area:", $0; bad = 1 }
                                           END { exit bad }' ||
  fail "a line runs into the unprintable border"
echo "ok: 120 lines on $pages pages, each page from the top margin, none in the bottom border"
