#!/usr/bin/env python3
# Writes a mini-index stream of about SIZE bytes to standard output: page groups of 1 to
# 300 lines, keys in both forms, alpha fields with quoted blanks now and then. Seeded, so
# every run writes the same stream.
import random
import sys

size = int(sys.argv[1])
rng = random.Random(2026)
letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_"
words = ["".join(rng.choice(letters) for _ in range(rng.randint(2, 14))) for _ in range(5000)]
out = sys.stdout
written = 0
page = 0
chunk = []
while written < size:
    page += 1
    lines = ["!%d\n" % page]
    for _ in range(rng.randint(1, 300)):
        key = rng.choice(words)
        if rng.random() < 0.1:
            alpha = '"%s %s"' % (rng.choice(words)[:6], rng.choice(words)[:6])
        else:
            alpha = rng.choice(words)[:10]
        if rng.random() < 0.15:
            field = "$\\%s $" % key
        else:
            field = "\\%s{%s}" % (rng.choice("9:.&"), key)
        lines.append("+ %s %s %d\n" % (alpha, field, rng.randint(1, 999)))
    text = "".join(lines)
    written += len(text)
    chunk.append(text)
    if len(chunk) >= 200:
        out.write("".join(chunk))
        chunk = []
out.write("".join(chunk))
