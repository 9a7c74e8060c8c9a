#!/usr/bin/env bash
# --exit-after-first-frame, which tools/start_time.sh times the start with: one frame of the scene
# asked for, headless and drawn offscreen, then one JSON line whose clock readings are in order and
# whose CPU time is there, and exit status 0.
#   first_frame_process_test.sh BUILD/rushvale
set -u
game="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

for run in "--headless" "--render offscreen"; do
  # shellcheck disable=SC2086
  "$game" --exit-after-first-frame $run --scene Menu --data-dir "$work/saved" >"$work/out" 2>"$work/err"
  status=$?
  [ "$status" -eq 0 ] || fail "$run: exit status $status: $(tail -n 2 "$work/err")"
  drawn=false
  [ "$run" = "--headless" ] || drawn=true
  python3 - "$work/out" "$drawn" <<'PY' || fail "$run: $(cat "$work/out")"
import json, sys
lines = open(sys.argv[1]).read().splitlines()
assert len(lines) == 1, lines
f = json.loads(lines[0])["firstFrame"]
assert f["scene"] == "Menu", f
assert f["drawn"] == (sys.argv[2] == "true"), f
assert 0 < f["mainNs"] < f["monotonicNs"], f
assert f["cpuMs"] > 0, f
PY
done

exit "$failures"
