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
STARTUP_RUNS=${STARTUP_RUNS:-300}

# cpu_ms DIR INPUT COMMAND...: the command's mean CPU time in ms and its page faults, run
# in DIR with INPUT on standard input.
cpu_ms() {
  local dir=$1 input=$2
  shift 2
  (cd "$dir" && perf stat -x, -e task-clock,page-faults -r "$STARTUP_RUNS" "$@" \
    <"$input" >/dev/null 2>"$DATA/startup.perf")
  awk -F, '$3 == "task-clock" { ms = $1 } $3 == "page-faults" { pf = $1 }
    END { printf "%6.2f ms %5d faults", ms, pf }' "$DATA/startup.perf"
}

reference=$(cpu_ms "$tiny" /dev/null /bin/true)
printf '%-10s %s\n' "/bin/true" "$reference"
# Each line: the example's folder, standard input, the program and its arguments.
while read -r dir input program args; do
  measured=$(cpu_ms "$tiny/$dir" "$input" "$BIN/$program" $args)
  printf '%-10s %s   ratio %.2f\n' "$program" "$measured" \
    "$(awk -v a="${measured%% ms*}" -v b="${reference%% ms*}" 'BEGIN { print a / b }')"
done <<'EOF'
idxmerge /dev/null idxmerge notes.lst
mxorder chapter.mx mxorder
strnum /dev/null strnum messages
xlatdump /dev/null xlatdump sample.xlt
rasterext /dev/null rasterext figure.pbm
fonthex /dev/null fonthex serif.pfb /dev/null
stepcalc /dev/null stepcalc 0 0.5 1 2
entxlat notes.txt entxlat
entxlat poem.big5 entxlat5
entxlat memo.sjis entxlats
permoct /dev/null permoct go-w script.sh
EOF
