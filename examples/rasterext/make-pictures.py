#!/usr/bin/env python3
# Writes the two example pictures: figure.pbm, a line drawing in the lower left of a
# 64 x 32 page, and photo.ppm, a coloured patch right of the centre of a 60 x 40 scan.
def pbm(path, width, height, ink):
    row = (width + 7) // 8
    raster = bytearray(row * height)
    for x, y in ink:
        raster[y * row + x // 8] |= 0x80 >> (x % 8)
    with open(path, "wb") as out:
        out.write(b"P4\n# drawn for the rasterext example\n%d %d\n" % (width, height))
        out.write(raster)

def ppm(path, width, height, ink):
    raster = bytearray(b"\xff" * 3 * width * height)
    for (x, y), colour in ink.items():
        raster[3 * (y * width + x):3 * (y * width + x) + 3] = colour
    with open(path, "wb") as out:
        out.write(b"P6\n%d %d\n255\n" % (width, height))
        out.write(raster)

# A box from (12, 14) to (36, 21) with a diagonal through it.
frame = {(x, y) for x in range(12, 37) for y in (14, 21)}
frame |= {(x, y) for y in range(14, 22) for x in (12, 36)}
frame |= {(12 + 3 * i, 14 + i) for i in range(8)}
pbm("figure.pbm", 64, 32, sorted(frame))

# A patch from (12, 15) to (34, 32): red, fading to a pale pink that is still ink.
patch = {}
for y in range(15, 33):
    for x in range(12, 35):
        patch[(x, y)] = bytes((255, 255 - 10 * (34 - x) // 2, 254))
ppm("photo.ppm", 60, 40, patch)
