#!/bin/sh
# first_run_test.sh BUILD_DIR SOURCE_DIR: the README's "First run on your
# host", read from the README itself, pasted into a shell against a tree
# installed into a temporary prefix (the steps' install prefix replaced by
# it), in a board directory that holds only data/. Nothing outside the
# temporary directory is touched.
build=$1
source=$2
test_name="first run test"
. "$source/tests/script_test.sh"

cmake --install "$build" --prefix "$work/prefix" >/dev/null
steps=$(awk '/^## First run on your host/{f=1} f&&/^```sh/{g=1;next} g&&/^```/{exit} g' "$source/README.md")
[ -n "$steps" ] || fail "no first-run steps in the README"
echo "$steps" | grep -q '^share=/usr/share/bulletin-screens' || fail "the steps do not name the installed data"
echo "$steps" | grep -q '^cd /srv/bbs' || fail "the steps do not change into the board"

# The board: the host's data/ and nothing else.
"$work/prefix/bin/bulletin-mkhost" "$work/prefix/share/bulletin-screens/host.txt" "$work/made" >/dev/null
mkdir "$work/board"
cp -r "$work/made/data" "$work/board/"

script=$(echo "$steps" | sed -e "s|^share=/usr/share/bulletin-screens|share=$work/prefix/share/bulletin-screens|" \
  -e "s|^cd /srv/bbs|cd $work/board|")
out=$(PATH="$work/prefix/bin:/usr/bin:/bin" sh -e -c "$script" 2>&1) || fail "the steps failed: $out"
[ -s "$work/board/output/bulletin.ans" ] || fail "no bulletin"
[ -s "$work/board/output/users.ans" ] || fail "no user listing"
echo "$out" | grep -q "nothing found would make a run fail" || fail "bulletin --check found problems: $out"
echo "$out" | grep -q "Example BBS" || fail "bulletin-render showed nothing: $out"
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
  said=$(bash -c ". '$completion/bulletin-render'; COMP_WORDS=(bulletin-render --s); COMP_CWORD=1;
    _bulletin_screens_render; echo \"\${COMPREPLY[*]}\"")
  [ "$said" = "--screen" ] || fail "bulletin-render completes '--s' as '$said'"
fi
echo "first run test passed"
