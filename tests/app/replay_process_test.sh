#!/usr/bin/env bash
# A kept race played back as a whole process: the same JSON as the race (but for the run's own
# wall time and the file it was kept as), status 0; a damaged or missing recording is refused with
# status 2 before anything runs; a quick race without --data-dir keeps nothing and says "replay": null.
#   replay_process_test.sh BUILD/rushvale
set -u
game="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
# The JSON without what differs between two runs of the same race.
facts() {
  sed -e 's/"wallSeconds":[^,]*,//' -e 's/,"replay":[^,}]*//' "$1"
}

"$game" --race-now --level 2 --car 3 --autopilot --headless --data-dir "$work/data" >"$work/race.json" 2>/dev/null
recording=$(ls "$work"/data/replays/*-level2.rvr 2>/dev/null | head -n1)
if [ -z "$recording" ] || ! grep -q "\"replay\":\"$recording\"" "$work/race.json"; then
  fail "the race was not kept, or its JSON does not name the recording: $(cat "$work/race.json")"
fi
"$game" --replay "$recording" --headless >"$work/replay.json" 2>"$work/err.txt"
status=$?
[ "$status" -eq 0 ] || fail "--replay exited $status: $(cat "$work/err.txt")"
[ "$(facts "$work/race.json")" = "$(facts "$work/replay.json")" ] || fail "the playback's JSON differs from the race's"
grep -q '"replay":null' "$work/replay.json" || fail "a playback names a recording it did not keep"

# One byte changed in the middle: refused, unplayed.
cp "$recording" "$work/damaged.rvr"
size=$(stat -c %s "$work/damaged.rvr")
printf '\xff' | dd of="$work/damaged.rvr" bs=1 seek=$((size / 2)) conv=notrunc status=none
"$game" --replay "$work/damaged.rvr" --headless >"$work/out.json" 2>"$work/err.txt"
status=$?
[ "$status" -eq 2 ] || fail "a damaged recording exited $status, not 2"
grep -q "damaged" "$work/err.txt" || fail "a damaged recording was not called damaged: $(cat "$work/err.txt")"
[ -s "$work/out.json" ] && fail "a damaged recording printed a result"
"$game" --replay "$work/none.rvr" --headless >/dev/null 2>&1
status=$?
[ "$status" -eq 2 ] || fail "a missing recording exited $status, not 2"

# Without a data directory nothing is kept.
HOME="$work/home" "$game" --race-now --level 1 --car 1 --autopilot --headless >"$work/memory.json" 2>/dev/null
grep -q '"replay":null' "$work/memory.json" || fail "a race kept in memory names a recording"
[ -e "$work/home" ] && fail "a race kept in memory created $work/home"

exit $((failures > 0))
