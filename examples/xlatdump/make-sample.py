#!/usr/bin/env python3
# Writes sample.xlt, the example's compiled translation table: two lookup tables and three
# states. Run it again after changing the table; the bytes are kept in the folder.
import struct

def op(opcode, argument):
    return opcode << 24 | argument

XFR_RIGHT_OUTPUT, XFR_RIGHT_NUM, XFR_RIGHT_CHAR = 1, 2, 3
XFR_LOOKUP, XFR_STATE_CHANGE, XFR_STATE_POP = 16, 20, 22
XFR_GOTO_EQ, XFR_GOTO_BEG, XFR_STOP = 28, 34, 36

tables = [
    [0x41, 0x61, 0xE9, 0x2014],  # characters the first state looks up
    [0x7B, 0x7D],                # group delimiters
]
states = [
    [op(XFR_LOOKUP, 0), op(XFR_GOTO_EQ, 4), op(XFR_RIGHT_OUTPUT, 0),
     op(XFR_STATE_CHANGE, 1), op(XFR_GOTO_BEG, 0)],
    [op(XFR_RIGHT_CHAR, ord('\\')), op(XFR_RIGHT_CHAR, ord('{')), op(XFR_STATE_POP, 0),
     op(XFR_RIGHT_CHAR, ord('}'))],
    [op(XFR_RIGHT_NUM, 200), op(XFR_STOP, 0)],
]

body = [len(t) for t in tables] + [e for t in tables for e in t]
body += [len(s) for s in states] + [i for s in states for i in s]
header = [7 + len(body), 1, 2, len(tables), 4, len(states), 4]
with open("sample.xlt", "wb") as out:
    out.write(b"".join(struct.pack(">I", w) for w in header + body))
