# xlatdump against `od -An -tx4 -v` over the same table file: both read every word once
# and print it in hexadecimal, so this measures reading and formatted output.
f="$DATA/xlatdump.xlt"
[ -f "$f" ] || python3 bench/xlatdump-gen.py "$f"
compare "xlatdump 4M words" "$(stat -c %s "$f")" "$BIN/xlatdump $f >/dev/null" \
  "od -An -tx4 -v" "od -An -tx4 -v $f >/dev/null"
echo "xlatdump peak memory: $(peak_memory_kb "$BIN/xlatdump $f") kB"
