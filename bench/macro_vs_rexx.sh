#!/bin/sh
# The macro interpreter against REXX under Regina on the same loop, side by side in one run:
# one million passes that add to a counter, build and compare a string, and call Len and Mid
# (length and substr in REXX). Each program runs ROUNDS times, alternating; the best time of
# each is reported with the ratio. Both print their results, which must agree.
#
#   bench/macro_vs_rexx.sh [PELKO] [ROUNDS]     (default build/native/src/posix/pelko, 5)
set -eu
pelko=${1:-build/native/src/posix/pelko}
rounds=${2:-5}
command -v rexx >/dev/null || { echo "rexx (Regina) is not installed" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat > "$work/loop.mac" <<'MACRO'
* One million passes: a counter, a string built and compared, Len and Mid.
n = 0
c = 0
For i = 1 To 1000000
  n = n + 1
  s = "abc" + Str(i)
  If s == "abc500"
    c = c + 1
  EndIf
  c = c + Len(s)
  t = Mid(s, 2, 3)
Next i
MessageBox(Str(n) + " " + Str(c) + " " + t, "Loop")
MACRO

cat > "$work/loop.rexx" <<'REXX'
/* One million passes: a counter, a string built and compared, length and substr. */
n = 0; c = 0
do i = 1 to 1000000
  n = n + 1
  s = 'abc' || i
  if s == 'abc500' then c = c + 1
  c = c + length(s)
  t = substr(s, 2, 3)
end
say n c t
REXX

# Seconds of one run of a command, its standard output kept in $work/out.
seconds() {
  start=$(date +%s.%N)
  "$@" > "$work/out"
  end=$(date +%s.%N)
  echo "$end - $start" | bc
}

best_pelko=
best_rexx=
i=0
while [ "$i" -lt "$rounds" ]; do
  p=$(seconds "$pelko" run "$work/loop.mac"); pelko_out=$(cat "$work/out")
  r=$(seconds rexx "$work/loop.rexx"); rexx_out=$(cat "$work/out")
  if [ -z "$best_pelko" ] || [ "$(echo "$p < $best_pelko" | bc)" = 1 ]; then best_pelko=$p; fi
  if [ -z "$best_rexx" ] || [ "$(echo "$r < $best_rexx" | bc)" = 1 ]; then best_rexx=$r; fi
  i=$((i + 1))
done

echo "pelko: $pelko_out"
echo "rexx:  $rexx_out"
if [ "$pelko_out" != "Loop: $rexx_out" ]; then
  echo "the two loops computed different results" >&2
  exit 1
fi
printf 'best of %d runs: pelko run %.3f s, rexx (Regina) %.3f s, rexx/pelko %.2f\n' \
  "$rounds" "$best_pelko" "$best_rexx" "$(echo "$best_rexx / $best_pelko" | bc -l)"
