#!/usr/bin/env python3
"""bench/make_art.py ROWS: prints ANSI art of ROWS full rows of 80 cells,
dense as art is: a colour change every few cells, block and line glyphs of
CP437. A row of 80 cells wraps on to the next by itself, as in art made
for an 80-column screen, so no row ends with a line end. The same bytes
for the same ROWS."""
import random, sys

rows = int(sys.argv[1])
rng = random.Random(437)
glyphs = bytes([0xB0, 0xB1, 0xB2, 0xDB, 0xDC, 0xDF, 0xC4, 0xCD, 0xBA, 0x20]) + b"ABCDEFGHIJ"
out = sys.stdout.buffer
for _ in range(rows):
    line = bytearray()
    x = 0
    while x < 80:
        run = min(80 - x, rng.randint(1, 6))
        line += b"\x1b[%d;%d;%dm" % (rng.randint(0, 1), 30 + rng.randint(0, 7), 40 + rng.randint(0, 7))
        line += bytes(rng.choice(glyphs) for _ in range(run))
        x += run
    out.write(bytes(line))
out.write(b"\x1b[0m")
