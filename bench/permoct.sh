# permoct against `stat -c %a` on the same file: both are one stat call and one line, so
# this measures process start-up and argument handling.
f="$DATA/permoct.file"
[ -f "$f" ] || { : >"$f"; chmod 4754 "$f"; }
# Many runs per timing so that start-up noise averages out.
loop() { printf 'for i in $(seq 200); do %s; done' "$1"; }
compare "permoct x200" 0 "$(loop "$BIN/permoct go-r,u+x $f >/dev/null")" \
  "stat -c %a x200" "$(loop "stat -c %a $f >/dev/null")"
