#!/usr/bin/env python3
"""Writes the idxmerge benchmark input: bench/idxmerge-gen.py DIR [--shuffled] [--lines N]

DIR receives 20 listings (l00.lst ... l19.lst) and their index files, N index lines in
all (default 1,000,000). About a third of each listing's keys come from a pool of N/25
keys shared by all listings, the rest are its own; one entry in twenty goes on over a
second line. Each index file is in collating order, as the weaver writes it, unless
--shuffled is given.
The output depends only on the fixed seed.
"""
import random
import sys

LISTINGS = 20
LINES = 1_000_000
COLLATE = "} " + "".join(chr(c) for c in range(1, 32)) + \
    "!\"#$%&'()*+,-./:;<=>?@[\\]^`{|~_abcdefghijklmnopqrstuvwxyz0123456789"
WEIGHT = {c: i + 1 for i, c in enumerate(COLLATE)}
for c in "ABCDEFGHIJKLMNOPQRSTUVWXYZ":
    WEIGHT[c] = WEIGHT[c.lower()]
STYLES = ["\\\\", "\\\\", "\\\\", "\\&", "  ", "\\.", "\\|", "\\9"]
SYLLABLES = ["get", "put", "next", "buf", "ptr", "line", "char", "tok", "end", "scan",
             "font", "box", "glue", "page", "hash", "str", "pool", "mem", "top", "cur",
             "val", "loc", "link", "info", "node", "size", "file", "name", "area", "pos"]


def collation_key(entry):
    key = entry[0]
    text = key[2:]
    return ([WEIGHT.get(c, 0) for c in text], [ord(c) for c in text], key[:2])


def make_key(rng):
    style = rng.choice(STYLES)
    parts = [rng.choice(SYLLABLES) for _ in range(rng.randint(1, 3))]
    sep = " " if style == "  " else "_"
    word = sep.join(parts) + (str(rng.randint(0, 99)) if rng.random() < 0.3 else "")
    if style == "  ":
        word = word.capitalize()
    return style + "{" + word + "}"


def main():
    out = sys.argv[1]
    shuffled = "--shuffled" in sys.argv[2:]
    lines_total = LINES
    if "--lines" in sys.argv[2:]:
        lines_total = int(sys.argv[sys.argv.index("--lines") + 1])
    rng = random.Random(1234)
    seen = set()

    def fresh_key():
        while True:
            key = make_key(rng)
            if key not in seen:
                seen.add(key)
                return key

    shared = [fresh_key() for _ in range(lines_total // 25)]
    per_listing = lines_total // LISTINGS
    for n in range(LISTINGS):
        entries = []
        lines = 0
        while lines < per_listing:
            key = rng.choice(shared) if rng.random() < 1 / 3 else fresh_key()
            refs = ", ".join(str(rng.randint(1, 999)) for _ in range(rng.randint(1, 4)))
            if rng.random() < 0.05 and lines + 2 <= per_listing:
                more = ", ".join(str(rng.randint(1, 999)) for _ in range(rng.randint(1, 3)))
                entries.append((key, refs + ",\n" + more))
                lines += 2
            else:
                entries.append((key, refs))
                lines += 1
        if shuffled:
            rng.shuffle(entries)
        else:
            entries.sort(key=collation_key)
        with open(f"{out}/l{n:02d}.lst", "w") as f:
            f.write(f"\\input leafweavemac\n\\def\\title{{MODULE {n}}}\n\\fin\n")
        with open(f"{out}/l{n:02d}.idx", "w") as f:
            for key, refs in entries:
                f.write(f"\\I{key}, {refs}.\n")


main()
