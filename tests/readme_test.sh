#!/bin/sh
# tests/readme_test.sh SOURCE_DIR: the README's commands as an operator
# types them: none starts with sudo (it says once which need root), and
# every build runs on all cores.
test_name=ReadmeCommands
. "$(dirname "$0")/script_test.sh"
readme=$1/README.md
# The lines of its shell blocks.
awk '/^```sh/ { inside = 1; next } /^```/ { inside = 0 } inside' "$readme" > "$work/commands"
[ -s "$work/commands" ] || fail "no shell block in the README"
if grep -nE '^[[:space:]]*(sudo|.*[;&|(][[:space:]]*sudo)[[:space:]]' "$work/commands"; then
  fail "a README command runs sudo"
fi
if grep -nE 'cmake --build' "$work/commands" | grep -vE -- '-j|--parallel|--target uninstall'; then
  fail "a README build runs on one core"
fi
exit 0
