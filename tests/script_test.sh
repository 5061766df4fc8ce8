# Sourced by the script tests: a temporary directory that goes with the
# test, fail, and skip (status 77, which ctest shows as a skip, with the
# reason). Each test names itself in $test_name first.
set -eu
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "$test_name: $*" >&2; exit 1; }
skip() { echo "$test_name: skipped: $*"; exit 77; }
# cmake --install writes its own install_manifest.txt into the build tree:
# an account that may not write that tree cannot run an install test.
install_needs_the_build_tree() {
  [ -w "$1" ] || skip "cmake --install writes install_manifest.txt into $1, which the account $(id -un) may not write"
}
