#!/usr/bin/env bash
# Builds serif.pfb, a small font in segments: a plain-text header with carriage-return line ends, a
# binary segment of 100 bytes (made by a fixed-seed generator, so every run gives the same
# bytes) and a plain-text trailer, then the end segment.
set -euo pipefail

# segment TYPE FILE: the segment's marker, type and four-byte length, then its data.
segment() {
  local n
  n=$(wc -c <"$2")
  printf "\\x80\\x$(printf %02x "$1")"
  printf "\\x$(printf %02x $((n & 255)))\\x$(printf %02x $((n >> 8 & 255)))"
  printf "\\x$(printf %02x $((n >> 16 & 255)))\\x$(printf %02x $((n >> 24 & 255)))"
  cat "$2"
}

printf '%s\r' '%!FontType1-1.0: QuillSerif-Regular 001.000' \
  '%%CreationDate: 8 Dec 2026' '/FontName /QuillSerif-Regular def' '/PaintType 0 def' \
  '/FontMatrix [0.001 0 0 0.001 0 0] readonly def' '/FontBBox {-168 -281 1000 924} def' \
  'currentfile eexec' >head.txt
seed=2021
for _ in $(seq 100); do
  seed=$(((seed * 1103515245 + 12345) & 0x7fffffff))
  printf "\\x$(printf %02x $((seed >> 16 & 255)))"
done >body.bin
printf '%s\r' \
  '0000000000000000000000000000000000000000000000000000000000000000' 'cleartomark' >tail.txt

{
  segment 1 head.txt
  segment 2 body.bin
  segment 1 tail.txt
  printf '\x80\x03'
} >serif.pfb
rm head.txt body.bin tail.txt
