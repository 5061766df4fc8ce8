# Sourced by the script tests: a temporary directory that goes with the
# test, and fail. Each test names itself in $test_name first.
set -eu
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "$test_name: $*" >&2; exit 1; }
