#!/usr/bin/env python3
# bench/rasterext-images.py WIDTH HEIGHT P6-FILE P4-FILE: writes two images of the same
# pixel size, white but for a few seeded ink patches away from the edges. Rows are written
# whole (white rows shared), so a gigabyte takes a few seconds.
import random
import sys

width, height = int(sys.argv[1]), int(sys.argv[2])
rng = random.Random(20261208)
patches = []
for _ in range(6):
    x, y = rng.randrange(width // 10, width * 9 // 10), rng.randrange(height // 10, height * 9 // 10)
    patches.append((x, y, rng.randrange(20, 200), rng.randrange(20, 200)))

def ink_in_row(y):
    return [(x, w) for x, py, w, h in patches if py <= y < py + h]

with open(sys.argv[3], "wb") as out:
    out.write(b"P6\n%d %d\n255\n" % (width, height))
    white = b"\xff" * (3 * width)
    for y in range(height):
        spans = ink_in_row(y)
        if not spans:
            out.write(white)
            continue
        row = bytearray(white)
        for x, w in spans:
            row[3 * x:3 * (x + w)] = bytes((200, 30, 60)) * w
        out.write(row)

with open(sys.argv[4], "wb") as out:
    out.write(b"P4\n%d %d\n" % (width, height))
    row_bytes = (width + 7) // 8
    white = bytes(row_bytes)
    for y in range(height):
        spans = ink_in_row(y)
        if not spans:
            out.write(white)
            continue
        row = bytearray(white)
        for x, w in spans:
            for p in range(x, x + w):
                row[p // 8] |= 0x80 >> (p % 8)
        out.write(row)
