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
[ -z "${BULLETIN_TESTS_MAY_SKIP:-}" ] || skip "the build asks the tests that need more than the build itself to skip"
account=bbs-test-$$-tree
useradd --system --no-create-home --shell /usr/sbin/nologin "$account" >/dev/null 2>&1 ||
  skip "useradd could not create $account"
trap 'userdel "$account" >/dev/null 2>&1; rm -rf "$work"' EXIT
runuser -u "$account" -- test -r "$source/tests/script_test.sh" ||
  skip "the account $account cannot read $source (a folder on the way is closed to it)"
# What the trees hold: every entry's kind, mode and owner, and every file's
# bytes (ctest's own log excepted), whatever the clocks say.
snapshot() {
  find "$build" "$source" -path "$build/Testing" -prune -o -printf '%y %m %U %G %p\n' 2>/dev/null | LC_ALL=C sort
  find "$build" "$source" -path "$build/Testing" -prune -o -type f -print0 2>/dev/null | LC_ALL=C sort -z |
    xargs -0 sha256sum
}
snapshot > "$work/before"
for t in first_run_test.sh package_test.sh uninstall_test.sh; do
  status=0
  said=$(runuser -u "$account" -- sh "$source/tests/$t" "$build" "$source" 2>&1) || status=$?
  [ "$status" = 77 ] || fail "$t as $account ended with $status, not a skip: $said"
  echo "$said" | grep -q "skipped: .*$account" || fail "$t as $account gave no reason that names it: $said"
done
snapshot > "$work/after"
diff "$work/before" "$work/after" >&2 || fail "the account changed the trees"
