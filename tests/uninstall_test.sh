#!/bin/sh
# tests/uninstall_test.sh BUILD SOURCE: cmake --install into a prefix of
# the test's own that already holds files and folders, then the uninstall:
# the prefix holds exactly what it held before. A second install into the
# same prefix and one uninstall leave it so too.
test_name=UninstallRemovesOnlyWhatTheInstallMade
. "$(dirname "$0")/script_test.sh"
build=$1
source=$2
install_needs_the_build_tree "$build"
prefix=$work/prefix
mkdir -p "$prefix/share/doc/other" "$prefix/bin"
echo kept > "$prefix/share/doc/other/file"
echo kept > "$prefix/bin/tool"
(cd "$prefix" && find . | sort) > "$work/before"
for round in 1 2; do
  cmake --install "$build" --prefix "$prefix" > "$work/install.log" 2>&1 || { cat "$work/install.log" >&2; fail "the install failed"; }
  [ -x "$prefix/bin/bulletin" ] || fail "nothing installed"
  [ -f "$prefix/share/bulletin-screens/cmake-install-manifest.txt" ] || fail "no manifest in the prefix"
done
cmake -DPREFIX="$prefix" -P "$source/scripts/uninstall.cmake" > "$work/uninstall.log" 2>&1 ||
  { cat "$work/uninstall.log" >&2; fail "the uninstall failed"; }
(cd "$prefix" && find . | sort) > "$work/after"
diff "$work/before" "$work/after" >&2 || fail "the prefix is not as it was"
[ "$(cat "$prefix/bin/tool")" = kept ] || fail "another file changed"
# A package's staging (DESTDIR) gets no manifest.
DESTDIR=$work/stage cmake --install "$build" --prefix /usr > /dev/null 2>&1 || fail "the staged install failed"
[ ! -e "$work/stage/usr/share/bulletin-screens/cmake-install-manifest.txt" ] || fail "a staged install has a manifest"
exit 0
