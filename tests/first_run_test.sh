#!/bin/sh
# first_run_test.sh BUILD_DIR SOURCE_DIR: the README's "First run on your
# host", read from the README itself and pasted into a shell as printed
# (only the board's directory is the test's own), in a board that holds
# only data/ and in one that has its own top10.cfg, templates and menu
# (which the steps leave byte for byte, adding only what it lacks),
# against a cmake --install into a temporary prefix and against the
# package's tree. Nothing outside the temporary directory is touched.
build=$1
source=$2
test_name="first run test"
. "$source/tests/script_test.sh"
install_needs_the_build_tree "$build"

steps=$(awk '/^## First run on your host/{f=1} f&&/^```sh/{g=1;next} g&&/^```/{exit} g' "$source/README.md")
[ -n "$steps" ] || fail "no first-run steps in the README"
echo "$steps" | grep -q '^share=.*command -v bulletin' || fail "the steps do not find the data beside bulletin"
echo "$steps" | grep -q '^cd /srv/bbs' || fail "the steps do not change into the board"
script=$(echo "$steps" | sed -e "s|^cd /srv/bbs|cd $work/board|")
# The README's web pages and pictures, after the first run, into a folder
# of the test's own for /var/www/board.
web=$("$source/scripts/readme-block" "Web pages and pictures")
[ -n "$web" ] || fail "no web block in the README"
web=$(echo "$web" | sed -e "s|^cd /srv/bbs|cd $work/board|" -e "s|/var/www/board|$work/www|g")

# Both ways of installing, as printed: cmake --install into a prefix of its
# own (as /usr/local), and the package's tree (a staged install into /usr).
cmake --install "$build" --prefix "$work/prefix" >/dev/null
DESTDIR="$work/staged" cmake --install "$build" --prefix /usr >/dev/null
for bin in "$work/prefix/bin" "$work/staged/usr/bin"; do
 share=$bin/../share/bulletin-screens
 for board in new own; do
  rm -rf "$work/board" "$work/made"
  # The board: the host's data/ and nothing else, or with its own files too.
  "$bin/bulletin-mkhost" "$share/host.txt" "$work/made" >/dev/null
  mkdir "$work/board"
  cp -r "$work/made/data" "$work/board/"
  if [ $board = own ]; then
    mkdir "$work/board/templates"
    { printf 'the board own bulletin'; cat "$share/templates/bulletin.ans"; } > "$work/board/templates/bulletin.ans"
    { printf 'the board own menu'; cat "$share/install.ans"; } > "$work/board/install.ans"
    sed '2s/.*/the board own value\r/' "$share/top10.cfg" > "$work/board/top10.cfg"
    (cd "$work/board" && sha256sum top10.cfg install.ans templates/bulletin.ans) > "$work/own.sums"
  fi
  out=$(PATH="$bin:/usr/bin:/bin" sh -e -c "$script" 2>&1) || fail "the steps failed with $bin in the $board board: $out"
  if [ $board = own ]; then
    (cd "$work/board" && sha256sum -c --quiet "$work/own.sums") >&2 || fail "the steps changed the board's own files"
    grep -q 'the board own bulletin' "$work/board/output/bulletin.ans" || fail "the run did not use the board's template"
    cmp -s "$share/templates/userbody.ans" "$work/board/templates/userbody.ans" ||
      fail "the steps did not add the template the board lacked"
  fi
  [ -s "$work/board/output/bulletin.ans" ] || fail "no bulletin with $bin"
  [ -s "$work/board/output/users.ans" ] || fail "no user listing with $bin"
  echo "$out" | grep -q "nothing found would make a run fail" || fail "bulletin --check found problems: $out"
  echo "$out" | grep -q "check: warning:" && fail "bulletin --check warns of the example: $out"
  # It says what it read of the example board.
  for read in "check: read top10.cfg (" "check: read the template templates/bulletin.ans" \
    "check: read the host file data/Users.dat: " "check: read the host file data/laston.dat: 10 records" \
    "check: prepared the output output/bulletin.ans, and wrote nothing"; do
    echo "$out" | grep -qF "$read" || fail "bulletin --check did not say: $read: $out"
  done
  echo "$out" | grep -q "Example BBS" || fail "bulletin-render showed nothing: $out"
  rm -rf "$work/www" && mkdir "$work/www"
  said=$(PATH="$bin:/usr/bin:/bin" sh -e -c "$web" 2>&1) || fail "the web block failed with $bin: $said"
  for page in top.html top.png top@2x.png bulletin.css top.inc; do
    [ -s "$work/www/$page" ] || fail "the web block wrote no $page"
  done
 done
done
# Shell completion of the installed tree: bulletin's template names from
# the board's top10.cfg, and render's options.
completion=$work/prefix/share/bash-completion/completions
for p in bulletin bulletin-setup bulletin-render bulletin-mkhost bulletin-dumphost; do
  [ -e "$completion/$p" ] || fail "no completion for $p"
done
if command -v bash >/dev/null; then
  said=$(cd "$work/board" && bash -c ". '$completion/bulletin'; COMP_WORDS=(bulletin user); COMP_CWORD=1;
    _bulletin_screens_bulletin; echo \"\${COMPREPLY[*]}\"")
  [ "$said" = "userbody.ans userftr.ans userhdr.ans" ] || fail "bulletin completes 'user' as '$said'"
  said=$(bash -c ". '$completion/bulletin-render'; COMP_WORDS=(bulletin-render --pa); COMP_CWORD=1;
    _bulletin_screens_render; echo \"\${COMPREPLY[*]}\"")
  [ "$said" = "--past-eof" ] || fail "bulletin-render completes '--pa' as '$said'"
  said=$(bash -c ". '$completion/bulletin-render'; COMP_WORDS=(bulletin-render --scr); COMP_CWORD=1;
    _bulletin_screens_render; echo \"\${COMPREPLY[*]}\"")
  [ "$said" = "--screen" ] || fail "bulletin-render completes '--scr' as '$said'"
  said=$(bash -c ". '$completion/bulletin-render'; COMP_WORDS=(bulletin-render --as c); COMP_CWORD=2;
    _bulletin_screens_render; echo \"\${COMPREPLY[*]}\"")
  [ "$said" = "caller" ] || fail "bulletin-render completes '--as c' as '$said'"
fi
echo "first run test passed"
