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
