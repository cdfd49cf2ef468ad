#!/usr/bin/env python3
"""Benchmark input for the entity converters: bench/entxlat-gen.py KIND SIZE FILE.

KIND is "ascii" (English-like text with an entity reference every 100 bytes or so),
"sjis" (Shift-JIS text) or "big5" (Big5 text); both double-byte kinds mix in ASCII words,
line feeds and an occasional reference. The text is seeded, so every run writes the same
bytes: a 4 MB stretch, repeated up to SIZE bytes.
"""
import random
import sys

STRETCH = 4 * 1024 * 1024
WORDS = ("the of and to in is was for on that with as by at from this which be or are "
         "an it not have had his but were all they one been has their more when who will "
         "typeset macro font glyph page index table character proof galley kerning").split()
TAGS = ["C0", "C1", "C2", "C3", "C4", "C5", "C6", "C7", "CX", "CY", "U"]


def reference(rng):
    return "&%s-%04x;" % (rng.choice(TAGS), rng.randrange(0x10000))


def ascii_text(rng):
    out, line, since, size, width = [], [], 0, 0, 0
    while size < STRETCH:
        if since >= rng.randrange(80, 121):
            piece, since = reference(rng), 0
        else:
            piece = rng.choice(WORDS)
        line.append(piece)
        since += len(piece) + 1
        width += len(piece) + 1
        if width > 70:
            out.append(" ".join(line) + "\n")
            size += width
            line, width = [], 0
    return "".join(out).encode("ascii")


def double_byte_text(rng, leads, trails):
    out = bytearray()
    while len(out) < STRETCH:
        for _ in range(rng.randrange(20, 40)):
            out.append(rng.choice(leads))
            out.append(rng.choice(trails))
        roll = rng.random()
        if roll < 0.15:
            out += (" " + rng.choice(WORDS) + " ").encode()
        elif roll < 0.20:
            out += reference(rng).encode()
        out += b"\n" if roll > 0.7 else b""
    return bytes(out)


def main():
    kind, size, path = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    rng = random.Random(8141)
    if kind == "ascii":
        stretch = ascii_text(rng)
    elif kind == "sjis":
        leads = list(range(0x81, 0xA0)) + list(range(0xE0, 0xF0))
        trails = [b for b in range(0x40, 0xFD) if b != 0x7F]
        stretch = double_byte_text(rng, leads, trails)
    elif kind == "big5":
        leads = list(range(0xA1, 0xFA))
        trails = list(range(0x40, 0x7F)) + list(range(0xA1, 0xFF))
        stretch = double_byte_text(rng, leads, trails)
    else:
        sys.exit("unknown kind " + kind)
    with open(path, "wb") as f:
        left = size
        while left > 0:
            f.write(stretch[:left])
            left -= len(stretch[:left])


if __name__ == "__main__":
    main()
