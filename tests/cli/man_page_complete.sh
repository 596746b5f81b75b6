#!/bin/sh
# Fails when a subcommand of corvane-cli, or an option that one of them offers, is missing from
# the manual page. The subcommands and options are read from the program's own help.
# Usage: man_page_complete.sh PROGRAM PAGE
program=$1
page=$2
missing=0
# The page writes a long option as \-\-name; the program's help as --name.
commands=$("$program" --help | sed -n '/^Subcommands:/,$p' | awk 'NR > 1 && NF { print $1 }')
if [ -z "$commands" ]; then
  echo "no subcommands in the program's help"
  exit 1
fi
for command in $commands; do
  if ! grep -q "^\.B corvane-cli $command\$" "$page" || ! grep -q "^\.B $command\$" "$page"; then
    echo "subcommand missing from the page: $command"
    missing=1
  fi
  for option in $("$program" "$command" --help | grep -o -- '--[a-z0-9][a-z0-9-]*' | sort -u); do
    escaped=$(printf '%s' "$option" | sed 's/-/\\\\-/g')
    if ! grep -q -- "$escaped" "$page"; then
      echo "option missing from the page: $command $option"
      missing=1
    fi
  done
done
exit $missing
