#!/bin/sh
# package_test.sh BUILD_DIR SOURCE_DIR: installs into a temporary prefix,
# builds the Debian package Debian's way (dpkg-buildpackage, in a copy of
# the tree, so nothing is written beside the source), unpacks it into a
# temporary root and runs the unpacked programs on a copy of the example
# host.
build=$1
source=$2
test_name="package test"
. "$source/tests/script_test.sh"
install_needs_the_build_tree "$build"

cmake --install "$build" --prefix "$work/prefix" >/dev/null
# Everything installed is in the manifest, the service made at install time too.
grep -qx "$work/prefix/lib/systemd/system/bulletin-screens@.service" "$build/install_manifest.txt" ||
  fail "install_manifest.txt does not list the service"
for f in bin/bulletin bin/bulletin-setup bin/bulletin-render bin/bulletin-mkhost bin/bulletin-dumphost share/man/man1/bulletin.1.gz \
  share/man/man1/bulletin-setup.1.gz share/man/man5/top10.cfg.5.gz share/bulletin-screens/top10.cfg share/bulletin-screens/templates/bulletin.ans \
  share/doc/bulletin-screens/copyright share/doc/bulletin-screens/changelog.gz share/man/man7/bulletin-templates.7.gz \
  share/doc/bulletin-screens/docs/templates.md share/doc/bulletin-screens/docs/architecture.md \
  share/doc/bulletin-screens/docs/security.md share/doc/bulletin-screens/docs/operation.md \
  share/doc/bulletin-screens/docs/templates/forty-scrolls.png \
  lib/systemd/system/bulletin-screens@.path; do
  [ -e "$work/prefix/$f" ] || fail "cmake --install left out $f"
done
[ ! -e "$work/prefix/bin/setup" ] || fail "installed a program called setup"
units=$work/prefix/lib/systemd/system
grep -q "^ExecStart=$work/prefix/bin/bulletin bulletin.ans" "$units/bulletin-screens@.service" ||
  fail "the service does not run the installed bulletin"
if command -v systemd-analyze >/dev/null; then
  for u in service timer path; do
    ln -s bulletin-screens@.$u "$units/bulletin-screens@srv-bbs.$u"
    said=$(systemd-analyze verify --man=no "$units/bulletin-screens@srv-bbs.$u" 2>&1) || fail "systemd-analyze: $said"
    [ -z "$said" ] || fail "systemd-analyze verify of the $u: $said"
  done
  # The sandbox, rated on an instance that has its account.
  sed 's/^\[Service\]$/[Service]\nUser=bbs/' "$units/bulletin-screens@.service" >"$work/bulletin-screens@srv-bbs.service"
  score=$(cd "$work" && systemd-analyze security --offline=true --no-pager bulletin-screens@srv-bbs.service 2>&1 |
    sed -n 's/.*Overall exposure level for [^:]*: \([0-9.]*\).*/\1/p')
  [ -n "$score" ] || fail "systemd-analyze security gave no score"
  awk -v s="$score" 'BEGIN { exit !(s <= 2.0) }' || fail "the service's exposure is $score, above 2.0"
elif [ "$(id -u)" = 0 ] || [ "${CI:-}" = true ]; then
  fail "systemd-analyze is not installed"
fi

# dpkg-buildpackage of the tree in TREE; the package lands beside TREE.
build_package() {
  (cd "$1" && DEB_BUILD_OPTIONS="nocheck parallel=$(nproc)" dpkg-buildpackage -us -uc -b >"$work/dpkg.log" 2>&1) ||
    { tail -n 30 "$work/dpkg.log" >&2; fail "dpkg-buildpackage failed in $1"; }
}
mkdir -p "$work/pkg/src"
if git -C "$source" rev-parse HEAD >/dev/null 2>&1; then
  (cd "$source" && git ls-files -z --cached --others --exclude-standard | xargs -0 cp --parents -t "$work/pkg/src")
else
  (cd "$source" && tar --exclude='./build*' -cf - .) | tar -x -C "$work/pkg/src"
fi
build_package "$work/pkg/src"
deb=$(ls "$work"/pkg/bulletin-screens_*_*.deb)
dpkg-deb -I "$deb" | grep -q "Depends: .*libc6" || fail "no dependencies from dpkg-shlibdeps"
dpkg-deb -I "$deb" | grep -q "Depends: .*libpng16" || fail "bulletin-render's libpng is not a dependency"
dpkg-deb -I "$deb" | grep -q "Recommends: .*console-data" || fail "the font of the pictures is not recommended"
dpkg-deb -I "$deb" | grep -q "Depends: .*console-data" && fail "console-data is a dependency"
# Debian's own checks: nothing at all, down to the pedantic tags and the
# informational ones, but those with an override that says why.
lint() {
  said=$(lintian --pedantic --display-info --fail-on error,warning,info,pedantic --tag-display-limit 0 \
    "$1" 2>/dev/null) || fail "lintian of $2: $said"
  [ -z "$said" ] || fail "lintian of $2: $said"
}
if command -v lintian >/dev/null; then
  lint "$deb" "the package"
elif [ "$(id -u)" = 0 ] || [ "${CI:-}" = true ]; then
  fail "lintian is not installed"
else
  echo "package test: lintian is not installed; its checks are left out" >&2
fi
dpkg-deb -x "$deb" "$work/root"
bin=$work/root/usr/bin
examples=$work/root/usr/share/bulletin-screens
for f in bulletin-render.1.gz bulletin.1.gz bulletin-setup.1.gz; do
  [ -e "$work/root/usr/share/man/man1/$f" ] || fail "no $f in the package"
done
for p in bulletin bulletin-setup bulletin-render bulletin-mkhost bulletin-dumphost; do
  file "$work/root/usr/bin/$p" | grep -q 'not stripped' && fail "$p is not stripped"
done
dpkg-deb -I "$deb" | grep -q '^ *bulletin reads a bulletin-board' || fail "no extended description"
dpkg-deb -I "$deb" | grep -q 'Maintainer: .*localhost' && fail "the maintainer is on localhost"
# Directories 0755 and files 0644 or 0755 whatever the umask.
(umask 077 && cmake --install "$build" --prefix "$work/private" >/dev/null)
odd=$(find "$work/private" -type d ! -perm 0755 -o -type f ! -perm 0644 ! -perm 0755)
[ -z "$odd" ] || fail "installed under umask 077 with other modes: $odd"
# A release tarball's tree (git archive, unpacked with files 0664, as root)
# gives the same package: its modes never follow the source tree's.
if command -v lintian >/dev/null && git -C "$source" rev-parse HEAD >/dev/null 2>&1; then
  mkdir -p "$work/tarball/src"
  (umask 002 && git -C "$source" archive HEAD | tar -x -C "$work/tarball/src") || fail "git archive failed"
  (umask 002 && build_package "$work/tarball/src")
  lint "$(ls "$work"/tarball/bulletin-screens_*_*.deb)" "the tarball's package"
fi

host=$work/host
"$bin/bulletin-mkhost" "$examples/host.txt" "$host" >/dev/null
cp -r "$examples/templates" "$examples/install.ans" "$examples/top10.cfg" "$host/"
mkdir "$host/output"
cd "$host"
"$bin/bulletin" bulletin.ans bulletin.ans || fail "bulletin mode ended with $?"
"$bin/bulletin" /us userhdr.ans userbody.ans userftr.ans users.ans || fail "user list mode ended with $?"
tail -c 3 output/bulletin.ans | grep -q '%PA' || fail "the bulletin does not end in %PA"
[ -s output/users.ans ] || fail "no user listing"
printf '2Packaged\r5' | "$bin/bulletin-setup" >/dev/null || fail "bulletin-setup ended with $?"
[ "$(sed -n 2p top10.cfg)" = "$(printf 'Packaged\r')" ] || fail "bulletin-setup did not save"
"$bin/bulletin" --version | grep -q '^bulletin [0-9]' || fail "no version"
"$bin/bulletin-render" --text output/bulletin.ans | grep -q . || fail "bulletin-render printed nothing"
"$bin/bulletin-render" --html output/bulletin.ans | grep -q '<pre>' || fail "bulletin-render gave no page"
"$bin/bulletin-setup" --help | grep -q 'bulletin-setup(1)' || fail "no usage"
echo "package test passed: $(basename "$deb")"
