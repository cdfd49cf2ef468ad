# stepcalc on 100,000 magnification steps given as arguments, against awk converting the
# same steps with the same formula: both start once and spend their time on the
# arithmetic and the formatted output. The steps are words of one file expanded by the
# shell ($(cat ...)), about 0.5 MB of text and 1.3 MB of arguments with their pointers,
# below the machine's 2 MB limit.
f="$DATA/stepcalc.steps"
# Steps from -4.00 to 11.99, from a fixed Park-Miller sequence (exact in awk's doubles).
[ -f "$f" ] || awk 'BEGIN { x = 20261208
  for (i = 0; i < 100000; i++) { x = (x * 16807) % 2147483647; printf "%.2f\n", (x % 1600) / 100 - 4 } }' >"$f"
awk_steps='BEGIN { for (i = 1; i < ARGC; i++) printf "%d%s", 1.2 ^ ARGV[i] * 300 + 0.5, i + 1 < ARGC ? " " : "\n" }'
compare "stepcalc 100000 steps" "$(stat -c %s "$f")" "$BIN/stepcalc \$(cat $f) >/dev/null" \
  "awk 100000 steps" "awk '$awk_steps' \$(cat $f) >/dev/null"
# The part both share: the shell expanding the words and the kernel passing them on.
compare "true, same arguments" "$(stat -c %s "$f")" "/bin/true \$(cat $f) >/dev/null" \
  "awk 100000 steps" "awk '$awk_steps' \$(cat $f) >/dev/null"
