# idxmerge on 20 listings with 1,000,000 index lines in all (a third of them with keys
# shared across listings) against `LC_ALL=C sort -s` over the same index lines. Each index
# file is in collating order, as the weaver writes it; a second run takes the same lines
# shuffled within each file, the sort's worst case.
for kind in sorted shuffled; do
  dir="$DATA/idxmerge-$kind"
  if [ ! -f "$dir/done" ]; then
    mkdir -p "$dir"
    flag=""
    [ "$kind" = sorted ] || flag=--shuffled
    python3 bench/idxmerge-gen.py "$dir" $flag
    : >"$dir/done"
  fi
  bytes=$(cat "$dir"/*.idx "$dir"/*.lst | wc -c)
  compare "idxmerge ($kind)" "$bytes" "cd $dir && $BIN/idxmerge l*.lst >/dev/null" \
    "sort -s" "cd $dir && LC_ALL=C sort -s l*.idx >/dev/null"
  peak=$(peak_memory_kb "cd $dir && $BIN/idxmerge l*.lst")
  echo "idxmerge ($kind) peak memory: $peak KB for $((bytes / 1024)) KB of input," \
    "ratio $(python3 -c "print(f'{$peak * 1024 / $bytes:.2f}')")"
done
# Scaling: the shuffled workload at three sizes, 10,000 to 1,000,000 index lines. An
# n log n sort takes a time per entry that grows by the same step from row to row; more
# than that shows growth beyond n log n.
echo "idxmerge scaling (shuffled), median of $RUNS runs:"
for lines in 10000 100000 1000000; do
  dir="$DATA/idxmerge-scale-$lines"
  [ "$lines" = 1000000 ] && dir="$DATA/idxmerge-shuffled"
  if [ ! -f "$dir/done" ]; then
    mkdir -p "$dir"
    python3 bench/idxmerge-gen.py "$dir" --shuffled --lines "$lines"
    : >"$dir/done"
  fi
  entries=$(cat "$dir"/*.idx | grep -c '^\\I')
  json=$(mktemp)
  hyperfine --style none --warmup 1 --runs "$RUNS" --export-json "$json" \
    "cd $dir && $BIN/idxmerge l*.lst >/dev/null" >/dev/null
  python3 - "$json" "$lines" "$entries" <<'PY'
import json, math, sys
median = json.load(open(sys.argv[1]))["results"][0]["median"]
lines, entries = int(sys.argv[2]), int(sys.argv[3])
per_entry = median / entries * 1e9
print(f"  {lines:>9,} lines {entries:>9,} entries {median*1000:9.1f} ms  "
      f"{per_entry:7.1f} ns/entry  {per_entry / math.log2(entries):5.2f} ns/(entry*log2 n)")
PY
  rm -f "$json"
done
