#!/usr/bin/env python3
# Writes the benchmark's compiled translation table: bench/xlatdump-gen.py FILE
# About 4 million words: 4 tables of 50000 entries and 99 states of 38000 instructions,
# with arguments drawn from a fixed seed (about half of them printable characters).
import random
import sys
from array import array

rng = random.Random(5)
TABLES, TABLE_ENTRIES = 4, 50000
STATES, STATE_ENTRIES = 99, 38000

body = array("I", [TABLE_ENTRIES] * TABLES)
body.extend(rng.randrange(1 << 31) for _ in range(TABLES * TABLE_ENTRIES))
body.extend([STATE_ENTRIES] * STATES)
for _ in range(STATES * STATE_ENTRIES):
    opcode = rng.randrange(37)
    argument = rng.randrange(32, 127) if rng.random() < 0.5 else rng.randrange(1 << 24)
    body.append(opcode << 24 | argument)
words = array("I", [7 + len(body), 0, 1, TABLES, TABLES, STATES, STATES])
words.extend(body)
if sys.byteorder == "little":
    words.byteswap()
with open(sys.argv[1], "wb") as out:
    words.tofile(out)
