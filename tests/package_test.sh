#!/bin/sh
# package_test.sh BUILD_DIR SOURCE_DIR: installs into a temporary prefix,
# builds the Debian package, unpacks it into a temporary root and runs the
# unpacked programs on a copy of the example host.
build=$1
source=$2
test_name="package test"
. "$source/tests/script_test.sh"

cmake --install "$build" --prefix "$work/prefix" >/dev/null
for f in bin/bulletin bin/bulletin-setup bin/bulletin-render bin/bulletin-mkhost bin/bulletin-dumphost share/man/man1/bulletin.1.gz \
  share/man/man1/bulletin-setup.1.gz share/man/man5/top10.cfg.5.gz share/bulletin-screens/top10.cfg share/bulletin-screens/templates/bulletin.ans \
  share/doc/bulletin-screens/copyright share/doc/bulletin-screens/changelog.gz; do
  [ -e "$work/prefix/$f" ] || fail "cmake --install left out $f"
done
[ ! -e "$work/prefix/bin/setup" ] || fail "installed a program called setup"
units=$work/prefix/lib/systemd/system
grep -q "^ExecStart=$work/prefix/bin/bulletin bulletin.ans" "$units/bulletin-screens@.service" ||
  fail "the service does not run the installed bulletin"
if command -v systemd-analyze >/dev/null; then
  ln -s bulletin-screens@.service "$units/bulletin-screens@srv-bbs.service"
  ln -s bulletin-screens@.timer "$units/bulletin-screens@srv-bbs.timer"
  for u in service timer; do
    said=$(systemd-analyze verify --man=no "$units/bulletin-screens@srv-bbs.$u" 2>&1) || fail "systemd-analyze: $said"
    [ -z "$said" ] || fail "systemd-analyze verify of the $u: $said"
  done
fi

(cd "$build" && cpack -G DEB -B "$work/deb" >/dev/null) || fail "cpack failed"
deb=$(ls "$work"/deb/*.deb)
dpkg-deb -I "$deb" | grep -q "Depends: .*libc6" || fail "no dependencies from dpkg-shlibdeps"
dpkg-deb -I "$deb" | grep -q "Depends: .*libpng16" || fail "bulletin-render's libpng is not a dependency"
dpkg-deb -I "$deb" | grep -q "Depends: .*console-data" || fail "the font of the pictures is not a dependency"
# Debian's own checks: no error and no warning.
if command -v lintian >/dev/null; then
  said=$(lintian --fail-on error,warning --tag-display-limit 0 "$deb" 2>/dev/null) || fail "lintian: $said"
  [ -z "$said" ] || fail "lintian: $said"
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
# Directories 0755 whatever the umask.
(umask 077 && cmake --install "$build" --prefix "$work/private" >/dev/null)
for d in share/doc/bulletin-screens share/bulletin-screens share/bulletin-screens/templates; do
  [ "$(stat -c %a "$work/private/$d")" = 755 ] || fail "$d is not 0755"
done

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
