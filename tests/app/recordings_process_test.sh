#!/usr/bin/env bash
# Recordings kept and refused by whole processes: two copies of the game finishing races in the same
# second keep both races under two names; a temporary a killed writer left is removed and no more than
# 20 recordings stay; a recording asking for millions of frames, or with an escape sequence for its
# version, is refused quickly, cheaply and printably.
#   recordings_process_test.sh BUILD/rushvale SOURCE_DIR
set -u
game="$1"
corpus="$2/tests/fuzz/corpus/recording"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
race() {
  "$game" --race-now --level 1 --car 1 --autopilot --headless --data-dir "$1" >"$2" 2>/dev/null
}

# Two races started together finish together: their recordings share the second in their names.
lost=0
clashes=0
for trial in $(seq 1 40); do
  dir="$work/same$trial"
  race "$dir" "$work/a.json" &
  race "$dir" "$work/b.json" &
  wait
  a=$(sed -n 's/.*"replay":"\([^"]*\)".*/\1/p' "$work/a.json")
  b=$(sed -n 's/.*"replay":"\([^"]*\)".*/\1/p' "$work/b.json")
  kept=$(ls "$dir"/replays/*.rvr 2>/dev/null | wc -l)
  [ -n "$a" ] && [ -n "$b" ] && [ "$a" = "$b" ] && clashes=$((clashes + 1))
  [ "$kept" -eq 2 ] || lost=$((lost + 2 - kept))
  # Each race names its own file, whole; the first trials' are played back too (the sanitizer build
  # is slow at that).
  for f in "$a" "$b"; do
    if [ -z "$f" ] || [ ! -s "$f" ]; then
      lost=$((lost + 1))
    elif [ "$trial" -le 3 ] && ! "$game" --replay "$f" --headless >/dev/null 2>&1; then
      lost=$((lost + 1))
    fi
  done
  ls "$dir"/replays/*.tmp >/dev/null 2>&1 && fail "trial $trial left a temporary: $(ls "$dir"/replays)"
done
[ "$lost" -eq 0 ] || fail "$lost recordings lost or unplayable over 40 trials of two races in the same second"
[ "$clashes" -eq 0 ] || fail "$clashes of 40 trials gave both races the same file"

# A killed writer's temporary (old) goes; a fresh one may be a live writer's and stays. No more than 20
# recordings stay, the new one among them.
dir="$work/kept"
mkdir -p "$dir/replays"
for n in $(seq -w 1 25); do
  : >"$dir/replays/202601${n}-120000-level1.rvr"
  touch -d "2026-01-$n 12:00" "$dir/replays/202601${n}-120000-level1.rvr"
done
: >"$dir/replays/20260101-120000-level1.rvr.tmp"
: >"$dir/replays/20260102-120000-level1.rvr.4242.tmp"
touch -d '1 hour ago' "$dir/replays/20260101-120000-level1.rvr.tmp" "$dir/replays/20260102-120000-level1.rvr.4242.tmp"
: >"$dir/replays/20260103-120000-level1.rvr.4343.tmp"
race "$dir" "$work/kept.json"
[ -e "$dir/replays/20260101-120000-level1.rvr.tmp" ] && fail "a stale .rvr.tmp was left"
[ -e "$dir/replays/20260102-120000-level1.rvr.4242.tmp" ] && fail "a killed writer's temporary was left"
[ -e "$dir/replays/20260103-120000-level1.rvr.4343.tmp" ] || fail "a temporary written a moment ago was removed"
kept=$(ls "$dir"/replays/*.rvr | wc -l)
[ "$kept" -eq 20 ] || fail "$kept recordings kept, not 20"
new=$(sed -n 's/.*"replay":"\([^"]*\)".*/\1/p' "$work/kept.json")
[ -n "$new" ] && [ -f "$new" ] || fail "the new recording is not among those kept"

# A few bytes asking for 2^26 frames (21 GB as frames): refused with status 2, in under a second and
# with under 100 MB more than refusing a file that is no recording at all (the sanitizer build alone
# takes more than that).
printf 'not a recording' >"$work/plain.rvr"
/usr/bin/time -f '%e %M' -o "$work/cost" "$game" --replay "$work/plain.rvr" --headless >/dev/null 2>&1
read -r _ baseline < <(tail -n1 "$work/cost")
/usr/bin/time -f '%e %M' -o "$work/cost" "$game" --replay "$corpus/run-token-2e26-frames.rvr" --headless \
  >/dev/null 2>"$work/err.txt"
status=$?
[ "$status" -eq 2 ] || fail "a recording asking for 2^26 frames exited $status, not 2: $(head -c 300 "$work/err.txt")"
read -r seconds kilobytes < <(tail -n1 "$work/cost")
awk -v s="$seconds" 'BEGIN { exit !(s < 1.0) }' || fail "refusing it took $seconds s"
[ $((kilobytes - baseline)) -lt 102400 ] || fail "refusing it took $kilobytes KB, $baseline KB for a plain refusal"

# A version with an escape sequence, a new line and 2 KB: one line, escaped, cut short.
"$game" --replay "$corpus/escape-in-version.rvr" --headless >/dev/null 2>"$work/err.txt"
status=$?
[ "$status" -eq 2 ] || fail "a recording of another version exited $status, not 2"
grep -q $'\x1b' "$work/err.txt" && fail "an escape sequence from the file reached the terminal"
grep -q 'x1b]2;owned' "$work/err.txt" || fail "the version is not shown escaped: $(head -c 300 "$work/err.txt")"
[ "$(wc -l <"$work/err.txt")" -eq 1 ] || fail "the refusal is not one line"
[ "$(wc -c <"$work/err.txt")" -lt 600 ] || fail "the refusal is $(wc -c <"$work/err.txt") bytes long"

exit $((failures > 0))
