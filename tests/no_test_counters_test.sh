#!/bin/sh
# no_test_counters_test.sh TESTS PROGRAM...: the counters and the failing
# call of the system-call table are in the tests (TESTS) and in none of
# the programs, which call through the table and nothing more.
set -u
tests=$1
shift
counters='sys::\(anonymous namespace\)::(calls|failingCall|failingErrno|failedName)$'
status=0
nm -C "$tests" | grep -qE "$counters" || { echo "$tests: no counters (is nm reading it?)"; status=1; }
for program in "$@"; do
  found=$(nm -C "$program" | grep -E "$counters|platform::sys::(failCall|callsMade|setCall)")
  [ -z "$found" ] || { echo "$program carries the tests' counters:"; echo "$found"; status=1; }
done
exit $status
