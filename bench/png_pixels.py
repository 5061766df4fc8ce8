#!/usr/bin/env python3
"""bench/png_pixels.py IN.png OUT.raw: the rows of an unfiltered 4-bit
palette PNG (as bulletin-render --png writes it), two pixels a byte, for
bench/png_floor; prints WIDTH HEIGHT."""
import struct, sys, zlib

data = open(sys.argv[1], "rb").read()
pos, idat, width, height = 8, [], 0, 0
while pos < len(data):
    length, kind = struct.unpack(">I4s", data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + length]
    if kind == b"IHDR":
        width, height = struct.unpack(">II", body[:8])
    elif kind == b"IDAT":
        idat.append(body)
    pos += 12 + length
rows = zlib.decompress(b"".join(idat))
stride = (width + 1) // 2
with open(sys.argv[2], "wb") as out:
    for y in range(height):
        row = rows[y * (stride + 1):(y + 1) * (stride + 1)]
        if row[0] != 0:
            sys.exit("png_pixels: a filtered row")
        out.write(row[1:])
print(width, height)
