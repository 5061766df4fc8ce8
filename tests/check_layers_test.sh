#!/bin/sh
# check_layers_test.sh SOURCE: scripts/check-layers passes the tree as it
# is, and fails, naming the breach, on a copy of it with an include that
# runs up a floor, a circle of modules, or a system call outside platform/.
set -u
source=$1
# A package build from the source may lack python3; our own runs have it.
if ! command -v python3 >/dev/null; then
  [ -n "${BULLETIN_TESTS_MAY_SKIP:-}" ] && { echo "skipped: no python3 to run scripts/check-layers"; exit 77; }
  echo "no python3 to run scripts/check-layers"; exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
copy() {
  rm -rf "$work/tree"
  mkdir "$work/tree"
  for d in common platform files console bulletin setup render tools; do cp -r "$source/$d" "$work/tree/"; done
}
# expect WHAT STATUS TEXT: the check of the copy exits STATUS, and says TEXT.
expect() {
  out=$("$source/scripts/check-layers" "$work/tree" 2>&1)
  got=$?
  if [ "$got" != "$2" ] || ! printf '%s\n' "$out" | grep -qF -- "$3"; then
    echo "$1: status $got, said:"; printf '%s\n' "$out"; status=1
  fi
}
copy
expect "the tree as it is" 0 "with no circle"
copy
printf '#include "bulletin/run.h"\n' >>"$work/tree/files/config.cc"
expect "files/ including bulletin/" 1 "files/config.cc: includes bulletin/run.h, but files/ may include only common/, files/, platform/"
copy
printf '#include "platform/input.h"\n' >>"$work/tree/common/decimal.cc"
expect "common/ including platform/" 1 "common/decimal.cc: includes platform/input.h"
copy
printf '#include "files/config.h"\n' >>"$work/tree/files/text_reader.h"
expect "a circle of modules" 1 "a circle of modules: files/text_reader -> files/config -> files/text_reader"
copy
printf 'int pid() { return platform::sys::getpid(); }\n' >>"$work/tree/bulletin/run.cc"
expect "a system call in bulletin/" 1 "bulletin/run.cc:"
copy
printf 'namespace sys = platform::sys;\n' >>"$work/tree/render/sauce.cc"
expect "the table named in render/" 1 "render/sauce.cc:"
exit $status
