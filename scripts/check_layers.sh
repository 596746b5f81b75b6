#!/usr/bin/env bash
# The layers may include only downwards:
#   engine/        itself and the standard library: no Qt, no window or command-line code;
#   cli/           the engine and itself;
#   ui/common/     the engine and itself;
#   ui/response/   the engine, ui/common/ and the module interface, never ui/main/;
#   ui/main/       the engine, ui/common/ and the module interface, never ui/response/;
#   ui/response_api/ (the module interface) is included by ui/main/ and ui/response/ alone, and
#   by the response window's tests.
# Prints every include that breaks a rule and fails when there is one.
set -euo pipefail
cd "$(dirname "$0")/.."

status=0
# check DIR ALLOWED_PATTERN: every quoted include of the folder's sources must match the pattern;
# angle-bracket includes of Qt are reported for the engine and the command line.
check() {
  local dir=$1 allowed=$2 noqt=${3:-}
  local bad
  bad=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' --include='*.h' --include='*.cpp' "$dir" |
    grep -vE "#[[:space:]]*include[[:space:]]*\"($allowed)" || true)
  if [ -n "$noqt" ]; then
    bad+=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<Q' --include='*.h' --include='*.cpp' "$dir" || true)
  fi
  if [ -n "$bad" ]; then
    echo "check_layers.sh: $dir includes what its layer may not:" >&2
    echo "$bad" >&2
    status=1
  fi
}

check engine 'engine/' noqt
check cli 'engine/|cli/|platform/' noqt
check ui/common 'engine/|ui/common/'
check ui/response 'engine/|ui/common/|ui/response/|ui/response_api/|[a-z_]+\.moc"'
check ui/main 'engine/|ui/common/|ui/main/|ui/response_api/|platform/|version_record\.h"|[a-z_]+\.moc"'
check ui/response_api 'engine/'

users=$(grep -rlE '#[[:space:]]*include[[:space:]]*"ui/response_api/' --include='*.h' --include='*.cpp' . |
  grep -vE '^\./(ui/main|ui/response|tests/response_window|build[^/]*)/' || true)
if [ -n "$users" ]; then
  echo "check_layers.sh: the module interface is included outside ui/main, ui/response and their tests:" >&2
  echo "$users" >&2
  status=1
fi
[ "$status" = 0 ] && echo "layers: every include goes downwards"
exit "$status"
