# mxorder over about 100 MB of page groups of 1 to 300 lines, against a stable sort of the
# whole stream by the key field (what a user would reach for otherwise), and against cat.
f="$DATA/mxorder.stream"
[ -f "$f" ] || python3 bench/mxorder-gen.py 100000000 >"$f"
compare "mxorder 100 MB" "$(stat -c %s "$f")" "$BIN/mxorder <$f >/dev/null" \
  "sort -s -k3,3" "LC_ALL=C sort -s -k3,3 <$f >/dev/null"
compare_cat "mxorder 100 MB" "$f" "$BIN/mxorder"
echo "mxorder peak memory: $(peak_memory_kb "$BIN/mxorder <$f") kB"
