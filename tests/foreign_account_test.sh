#!/bin/sh
# foreign_account_test.sh BUILD_DIR SOURCE_DIR: the install tests run by an
# account that owns neither the build tree nor the source, as a second
# operator's ctest would run them: each skips with its reason (77 and a
# line that names the account), and neither tree changes. As root, it
# makes that account and removes it at the end; otherwise it skips.
build=$1
source=$2
test_name="tests as another account"
. "$source/tests/script_test.sh"
[ "$(id -u)" = 0 ] || skip "making a second account needs root"
account=bbs-test-$$-tree
useradd --system --no-create-home --shell /usr/sbin/nologin "$account" >/dev/null 2>&1 ||
  skip "useradd could not create $account"
trap 'userdel "$account" >/dev/null 2>&1; rm -rf "$work"' EXIT
runuser -u "$account" -- test -r "$source/tests/script_test.sh" ||
  skip "the account $account cannot read $source (a folder on the way is closed to it)"
before=$(find "$build" "$source" -newer "$work" 2>/dev/null | wc -l)
for t in first_run_test.sh package_test.sh uninstall_test.sh; do
  status=0
  said=$(runuser -u "$account" -- sh "$source/tests/$t" "$build" "$source" 2>&1) || status=$?
  [ "$status" = 77 ] || fail "$t as $account ended with $status, not a skip: $said"
  echo "$said" | grep -q "skipped: .*$account" || fail "$t as $account gave no reason that names it: $said"
done
after=$(find "$build" "$source" -newer "$work" 2>/dev/null | wc -l)
[ "$before" = "$after" ] || fail "the account changed the trees"
