# rasterext on a P6 image of about 1 GB, mostly white with a few ink patches, and on a P4
# image of the same pixel size: against reading the file with cat, and against Netpbm's
# pnmcrop -reportfull, which finds the same box.
if ! command -v pnmcrop >/dev/null; then
  echo "bench: installing netpbm" >&2
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq netpbm >/dev/null
fi
ppm="$DATA/rasterext.ppm" pbm="$DATA/rasterext.pbm"
[ -f "$ppm" ] && [ -f "$pbm" ] || python3 bench/rasterext-images.py 20000 16667 "$ppm" "$pbm"
for f in "$ppm" "$pbm"; do
  kind=${f##*.}
  bytes=$(stat -c %s "$f")
  compare "rasterext $kind" "$bytes" "$BIN/rasterext $f >/dev/null" "cat" "cat $f >/dev/null"
  compare "rasterext $kind" "$bytes" "$BIN/rasterext $f >/dev/null" \
    "pnmcrop -reportfull" "pnmcrop -reportfull $f >/dev/null"
  echo "rasterext $kind peak memory: $(peak_memory_kb "$BIN/rasterext $f") kB"
done
