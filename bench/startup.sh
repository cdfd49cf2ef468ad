# Start-up: every program on a tiny input (its example's), against /bin/true, in CPU time
# (perf stat's task-clock over many runs) and page faults. A build script runs these once
# per file, so what a run costs before it reads a byte counts.
if ! command -v perf >/dev/null; then
  echo "bench: installing linux-perf" >&2
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq linux-perf >/dev/null
fi
tiny="$DATA/startup"
rm -rf "$tiny"
cp -a examples "$tiny"
(cd "$tiny/fonthex" && bash make-font.sh >/dev/null)
STARTUP_RUNS=${STARTUP_RUNS:-100}
STARTUP_ROUNDS=${STARTUP_ROUNDS:-5}

# Each line: the example's folder, standard input, the program and its arguments; the
# first is the reference.
commands=(
  ". /dev/null /bin/true"
  "idxmerge /dev/null $BIN/idxmerge notes.lst"
  "mxorder chapter.mx $BIN/mxorder"
  "strnum /dev/null $BIN/strnum messages"
  "xlatdump /dev/null $BIN/xlatdump sample.xlt"
  "rasterext /dev/null $BIN/rasterext figure.pbm"
  "fonthex /dev/null $BIN/fonthex serif.pfb /dev/null"
  "stepcalc /dev/null $BIN/stepcalc 0 0.5 1 2"
  "entxlat notes.txt $BIN/entxlat"
  "entxlat poem.big5 $BIN/entxlat5"
  "entxlat memo.sjis $BIN/entxlats"
  "permoct /dev/null $BIN/permoct go-w script.sh"
)

# Rounds of STARTUP_RUNS runs of every command in turn, so that a busy moment of the machine
# falls on all alike; each command's figure is its quickest round (mean CPU time of a run
# in ms, and its page faults).
declare -A best faults
for ((round = 0; round < STARTUP_ROUNDS; round++)); do
  for line in "${commands[@]}"; do
    read -r dir input program args <<<"$line"
    (cd "$tiny/$dir" && perf stat -x, -e task-clock,page-faults -r "$STARTUP_RUNS" \
      "$program" $args <"$input" >/dev/null 2>"$DATA/startup.perf")
    ms=$(awk -F, '$3 == "task-clock" { print $1 }' "$DATA/startup.perf")
    faults[$program]=$(awk -F, '$3 == "page-faults" { print $1 }' "$DATA/startup.perf")
    if [ -z "${best[$program]:-}" ] || awk -v a="$ms" -v b="${best[$program]}" 'BEGIN { exit !(a < b) }'; then
      best[$program]=$ms
    fi
  done
done
reference=/bin/true
for line in "${commands[@]}"; do
  read -r dir input program args <<<"$line"
  printf '%-10s %6.2f ms CPU %5d faults   ratio %.2f\n' "${program##*/}" "${best[$program]}" \
    "${faults[$program]}" "$(awk -v a="${best[$program]}" -v b="${best[$reference]}" 'BEGIN { print a / b }')"
done
