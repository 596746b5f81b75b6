#!/usr/bin/env bash
# The layers may include only downwards:
#   engine/        itself and the standard library: no Qt, no window or command-line code; inside
#                  it, each folder only itself and the folders before it in ENGINE_ORDER;
#   cli/           the engine and itself;
#   ui/common/     the engine and itself;
#   ui/response/   the engine, ui/common/ and the module interface, never ui/main/;
#   ui/main/       the engine, ui/common/ and the module interface, never ui/response/;
#   ui/response_api/ (the module interface) is included by ui/main/ and ui/response/ alone, and
#   by the response window's tests.
# And no two units (a .h with its .cpp) of engine/, cli/ or ui/ include each other, however
# indirectly.
# Prints every include that breaks a rule and fails when there is one. Checks the checkout it
# lies in, or the tree given as its one argument.
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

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

# The engine's folders, lowest first.
ENGINE_ORDER=(numeric stage calculator response aids circuits tolerance filter files)
check engine 'engine/' noqt
allowed=
for folder in "${ENGINE_ORDER[@]}"; do
  allowed+="${allowed:+|}engine/$folder/"
  check "engine/$folder" "$allowed"
done
strays=$(find engine -name '*.h' -o -name '*.cpp' | grep -vE "^engine/($(IFS='|'; echo "${ENGINE_ORDER[*]}"))/" || true)
if [ -n "$strays" ]; then
  echo "check_layers.sh: engine sources outside the engine's folders:" >&2
  echo "$strays" >&2
  status=1
fi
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
# Cycles between units: one "includer included" pair per include, for tsort, which names the
# units of a loop when there is one.
pairs=$(grep -rHoE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"(engine|cli|ui)/[^"]+"' \
  --include='*.h' --include='*.cpp' engine cli ui |
  sed -E 's/^([^:]+)\.(h|cpp):.*"([^"]+)\.h"$/\1 \3/' | awk '$1 != $2')
loops=$(printf '%s\n' "$pairs" | tsort 2>&1 >/dev/null || true)
if [ -n "$loops" ]; then
  echo "check_layers.sh: units that include each other:" >&2
  echo "$loops" >&2
  status=1
fi

[ "$status" = 0 ] && echo "layers: every include goes downwards"
exit "$status"
