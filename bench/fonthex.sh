# fonthex on a font of about 100 MB, nearly all one binary segment, against `xxd -p -c 30`
# over the same binary bytes: both write 60 digits a line, and to /dev/null.
pfb="$DATA/fonthex.pfb" bin="$DATA/fonthex.bin"
if [ ! -f "$pfb" ] || [ ! -f "$bin" ]; then
  python3 - "$pfb" "$bin" <<'PY'
import random, struct, sys
body = random.Random(8).randbytes(100_000_000)
head = b"%!FontType1-1.0: BenchSerif 001.000\r" + b"/Dummy 0 def\r" * 150 + b"currentfile eexec\r"
tail = (b"0" * 64 + b"\r") * 8 + b"cleartomark\r"
def segment(kind, data):
    return bytes([128, kind]) + struct.pack("<I", len(data)) + data
with open(sys.argv[1], "wb") as f:
    f.write(segment(1, head) + segment(2, body) + segment(1, tail) + bytes([128, 3]))
with open(sys.argv[2], "wb") as f:
    f.write(body)
PY
fi
compare "fonthex 100 MB" "$(stat -c %s "$pfb")" "$BIN/fonthex $pfb /dev/null" \
  "xxd -p -c 30" "xxd -p -c 30 $bin >/dev/null"
echo "fonthex peak memory: $(peak_memory_kb "$BIN/fonthex $pfb /dev/null") kB"
