#!/usr/bin/env bash
# bench/render.sh BUILD_DIR OUT.md: bulletin-render against Debian's aha
# (ANSI to HTML) and ansilove (ANSI to PNG) on the same large art, in
# turn (bench/alternate.py), with each one's peak memory; writes a
# section of bench/RESULTS.md to OUT.md. A failed run fails it.
set -euo pipefail
cd "$(dirname "$0")/.."
b=$1
out=$2
. scripts/ensure-packages
ensure_packages aha ansilove console-data time python3
work=$b/data/render
mkdir -p "$work"
# 99,000 full rows of dense art (31 MB) for the page; 4,000 rows for the
# picture, as a 640 x 64,000 picture is what ansilove holds in memory.
[ -f "$work/page.ans" ] || python3 bench/make_art.py 99000 > "$work/page.ans"
[ -f "$work/picture.ans" ] || python3 bench/make_art.py 4000 > "$work/picture.ans"
# A clear of a tall canvas touches only the rows that hold something since
# the last clear: a move far down, then 100,000 clears (400 KB).
[ -f "$work/clears.ans" ] || python3 -c 'import sys; sys.stdout.buffer.write(b"\x1b[99999B" + b"\x1b[2J" * 100000)' > "$work/clears.ans"
runs=${BENCH_RUNS:-11}
alt() { python3 bench/alternate.py "$runs" "$1" "$2"; }
r=$b/render
alt "aha -f $work/page.ans > $work/aha.html" "$r --html -o $work/page.html $work/page.ans" > "$work/html.json"
alt "ansilove -q -o $work/ansilove.png $work/picture.ans" "$r --png -o $work/picture.png $work/picture.ans" > "$work/png.json"
# The same in setup's dialect, and the clears.
alt "aha -f $work/page.ans > $work/aha.html" "$r --as setup --html -o $work/page-setup.html $work/page.ans" > "$work/html-setup.json"
alt "ansilove -q -o $work/ansilove.png $work/picture.ans" "$r --as setup --png -o $work/picture-setup.png $work/picture.ans" > "$work/png-setup.json"
alt "ansilove -q -o $work/clears-ansilove.png $work/clears.ans" "$r --png -o $work/clears.png $work/clears.ans" > "$work/clears.json"
# The picture's floor: libpng alone, encoding the same pixels from memory
# at the same settings (bench/png_floor, which reads them from a file
# first), on 100,000 rows of coloured text and on one 80 x 25 screen; at
# least 20 rounds, each a whole process.
[ -f "$work/coloured.ans" ] || python3 bench/make_art.py 100000 > "$work/coloured.ans"
[ -f "$work/screen.ans" ] || python3 bench/make_art.py 25 > "$work/screen.ans"
floorRuns=$(( runs > 20 ? runs : 21 ))
for name in coloured screen; do
  "$r" --png -o "$work/$name.png" "$work/$name.ans"
  read -r w h < <(python3 bench/png_pixels.py "$work/$name.png" "$work/$name.raw")
  "$b/png_floor" "$work/$name.raw" "$w" "$h" "$work/$name-floor.png"
  cmp -s "$work/$name.png" "$work/$name-floor.png" || { echo "bench/render.sh: the floor's $name.png differs" >&2; exit 1; }
  # Both write a plain file: -o would add the durable replacement (a sync
  # of the file and of its folder), which the floor does not make.
  python3 bench/alternate.py "$floorRuns" "$b/png_floor $work/$name.raw $w $h $work/$name-floor.png" \
    "$r --png $work/$name.ans > $work/$name.png" > "$work/floor-$name.json"
done
peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1; }
m_html=$(peak "$r" --html -o "$work/page.html" "$work/page.ans")
m_aha=$(peak aha -f "$work/page.ans")
m_png=$(peak "$r" --png -o "$work/picture.png" "$work/picture.ans")
m_al=$(peak ansilove -q -o "$work/ansilove.png" "$work/picture.ans")
m_small=$(peak "$r" --html -o "$work/small.html" examples/install.ans)
# Endless input, cut at two lengths: the memory stays that of the rows kept.
m_yes5=$(peak "$r" --text - < <(yes | head -c 5000000))
m_yes50=$(peak "$r" --text - < <(yes | head -c 50000000))
python3 - "$work" "$m_html" "$m_aha" "$m_png" "$m_al" "$m_small" "$m_yes5" "$m_yes50" "$(stat -c %s "$work/page.ans")" \
  "$(stat -c %s "$work/picture.ans")" > "$out" <<'PY'
import json, sys
work, mh, ma, mp, ml, ms, y5, y50, pagesize, picsize = sys.argv[1:]
h, p, hs, ps, c = (json.load(open(f"{work}/{n}.json")) for n in ("html", "png", "html-setup", "png-setup", "clears"))
def ok(c): return "met" if c else "MISSED"
print("\n## bulletin-render\n")
print(f"The same input for both programs of a pair: generated art of full 80-cell rows with a colour change "
      f"every one to six cells (bench/make_art.py), {int(pagesize)/1e6:.1f} MB and 99,000 rows for the page, "
      f"{int(picsize)/1e6:.2f} MB and 4,000 rows (a 640 x 64,000 picture) for the PNG. Both keep every row.\n")
print("| measurement | bulletin-render | peer | ratio | goal |\n|---|---:|---:|---:|---|")
print(f"| web page (`--html`) | {h['b']*1000:.0f} ms | `aha`: {h['a']*1000:.0f} ms | {h['ratio']:.2f} | at most the peer's time: {ok(h['ratio'] <= 1)} |")
print(f"| picture (`--png`) | {p['b']*1000:.0f} ms | `ansilove`: {p['a']*1000:.0f} ms | {p['ratio']:.2f} | at most the peer's time: {ok(p['ratio'] <= 1)} |")
print(f"| web page, `--as setup` | {hs['b']*1000:.0f} ms | `aha`: {hs['a']*1000:.0f} ms | {hs['ratio']:.2f} | at most the peer's time: {ok(hs['ratio'] <= 1)} |")
print(f"| picture, `--as setup` | {ps['b']*1000:.0f} ms | `ansilove`: {ps['a']*1000:.0f} ms | {ps['ratio']:.2f} | at most the peer's time: {ok(ps['ratio'] <= 1)} |")
print(f"| 100,000 clears after a move far down (`--png`) | {c['b']*1000:.0f} ms | `ansilove`: {c['a']*1000:.0f} ms | {c['ratio']:.2f} | well under a second: {ok(c['b'] < 0.5)} |")
fc, fs = (json.load(open(f"{work}/floor-{n}.json")) for n in ("coloured", "screen"))
print(f"| picture of 100,000 rows of coloured text, against libpng alone on its pixels | {fc['b']*1000:.0f} ms | `png_floor`: {fc['a']*1000:.0f} ms | {fc['ratio']:.2f} | at most 1.2 times the floor: {ok(fc['ratio'] <= 1.2)} |")
print(f"| picture of one 80 x 25 screen, against libpng alone | {fs['b']*1000:.1f} ms | `png_floor`: {fs['a']*1000:.1f} ms | {fs['ratio']:.2f} | at most 1.3 times the floor: {ok(fs['ratio'] <= 1.3)} |")
print("\n| peak memory (max RSS) | bulletin-render | peer |\n|---|---:|---:|")
print(f"| web page of 99,000 rows | {int(mh)} KiB | `aha`: {int(ma)} KiB |")
print(f"| picture of 4,000 rows | {int(mp)} KiB | `ansilove`: {int(ml)} KiB |")
print(f"| web page of the 13-row example menu | {int(ms)} KiB | |")
print(f"| `yes` cut at 5 MB and at 50 MB (2.5 and 25 million rows, 100,000 kept) | {int(y5)} KiB and {int(y50)} KiB | |")
print("\nbulletin-render's memory is its screen: the rows that the drawing reaches, at most 100,000 of 80 cells "
      "(24 MB); the page and the picture are written as they are made. aha keeps no screen (it turns "
      "sequences into tags as they come), ansilove holds the whole picture.")
PY
