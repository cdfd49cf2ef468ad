# The entity converters against `cat`: 200 MB of ASCII text with a reference every 100 bytes
# or so, and 200 MB each of Shift-JIS and Big5 text. The double-byte variants write about
# three times what they read, so they are timed against `cat` over their own output, kept
# from a previous run.
size=200000000
for kind in ascii sjis big5; do
  f="$DATA/entxlat.$kind"
  [ -f "$f" ] || python3 bench/entxlat-gen.py "$kind" "$size" "$f"
done

compare_cat "entxlat ascii" "$DATA/entxlat.ascii" "$BIN/entxlat"

for pair in entxlats:sjis entxlat5:big5; do
  program=${pair%:*} kind=${pair#*:}
  in="$DATA/entxlat.$kind" out="$DATA/$program.out"
  [ -f "$out" ] || "$BIN/$program" <"$in" >"$out"
  compare "$program $kind" "$(stat -c %s "$in")" "$BIN/$program <$in >/dev/null" \
    "cat own output" "cat <$out >/dev/null"
done

echo "entxlats peak memory: $(peak_memory_kb "$BIN/entxlats <$DATA/entxlat.sjis >/dev/null") kB"
