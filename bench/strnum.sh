# strnum against `cat -v` over the same pool file: both read every byte once and rewrite it
# byte by byte, so the ratio measures the listing's per-byte and per-line cost. The ratio to
# plain `cat` is printed too.
pool="$DATA/strnum.pool"
if [ ! -f "$pool" ]; then
  # 1,000,000 strings of 0 to 99 bytes (mostly printable, some double quotes and high bytes),
  # then the check-sum line; seeded, so every run times the same file.
  python3 - "$pool" <<'PY'
import random, sys
rng = random.Random(20211)
alphabet = bytes(range(32, 127)) + b'""' + bytes(range(128, 256))
with open(sys.argv[1], "wb") as out:
    for _ in range(1_000_000):
        n = rng.randrange(100)
        out.write(b"%02d" % n + bytes(rng.choices(alphabet, k=n)) + b"\n")
    out.write(b"*123456789\n")
PY
fi
size=$(stat -c %s "$pool")
compare "strnum 1M strings" "$size" "$BIN/strnum $pool >/dev/null" \
  "cat -v" "cat -v $pool >/dev/null"
compare_cat "strnum 1M strings" "$pool" "$BIN/strnum $pool"
