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
# An operator reads it in ten minutes.
lines=$(wc -l < "$readme")
[ "$lines" -le 250 ] || fail "the README has $lines lines, past 250"
# Its first block is the two commands, in a clone of the source.
first=$(awk '/^```sh/ { inside = 1; next } /^```/ { exit } inside' "$readme")
echo "$first" | grep -q '^scripts/run-example' || fail "the first block does not start with scripts/run-example"
echo "$first" | grep -q '^scripts/run-tests' || fail "the first block has no scripts/run-tests"
# Every shell block is run as printed by a test (the one that runs it
# named here), but for the systemctl lines, which systemd-analyze covers.
awk '/^# / { heading = substr($0, 3) } /^## / { heading = substr($0, 4) } /^```sh/ { print heading }' "$readme" > "$work/blocks"
while IFS= read -r heading; do
  case $heading in
    "Bulletin-board statistics screens") ;;   # CI is scripts/run-tests; scripts/debian-package runs scripts/run-example
    Installing) ;;                            # scripts/debian-package
    "First run on your host") ;;              # tests/first_run_test.sh, debian/tests/first-run
    "Web pages and pictures") ;;              # tests/first_run_test.sh
    "From cron or systemd"|"Upgrading and removing")
      awk -v h="## $heading" '$0 == h { f = 1; next } f && /^## / { exit } f && /^```sh/ { g = 1; next } g && /^```/ { g = 0 } g' \
        "$readme" | grep -v '^systemctl ' | grep . && fail "a block under $heading holds more than systemctl lines" ;;
    *) fail "the shell block under \"$heading\" is run by no test" ;;
  esac
done < "$work/blocks"
exit 0
