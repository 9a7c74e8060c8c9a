#!/usr/bin/env bash
# Peak memory and the time to end after SIGTERM of a windowed race and of the windowed playback of
# the same race (software GL), side by side. Without a DISPLAY it starts an Xvfb of its own.
#   tools/window_playback.sh [BUILD_DIR] [--level N]      (default build, level 10: about 4 minutes)
# Prints both figures and exits 1 when the playback's peak is more than 20 % above the race's or
# either takes a second or more to end.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build"
level=10
while [ $# -gt 0 ]; do
  case "$1" in
    --level) level="$2"; shift 2 ;;
    -h|--help) sed -n '2,6p' "$0"; exit 0 ;;
    *) build="$1"; shift ;;
  esac
done
game="$build/rushvale"
work="$(mktemp -d)"
xvfb=""
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
  for n in $(seq 140 199); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1280x720x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb=$!
    export DISPLAY=":$n"
    sleep 1
    break
  done
fi
export LIBGL_ALWAYS_SOFTWARE=1

# The window's title tells where a run is: the scene's name, or the playback's seconds.
title_of() {
  xwininfo -root -tree 2>/dev/null | grep -o "\"Rushvale - [^\"]*\"" | head -n1
}
# Waits for a title matching $2 (up to $3 s), then reports PEAK_KB and END_SECONDS after SIGTERM.
measure() {
  local pid="$1" pattern="$2" limit="$3" waited=0
  until title_of | grep -q -E "$pattern"; do
    sleep 1
    waited=$((waited + 1))
    if [ "$waited" -ge "$limit" ] || ! kill -0 "$pid" 2>/dev/null; then
      echo "window_playback.sh: the run never reached '$pattern' (title: $(title_of))" >&2
      return 1
    fi
  done
  peak=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
  local start end
  start=$(date +%s%N)
  kill -TERM "$pid"
  while kill -0 "$pid" 2>/dev/null; do sleep 0.01; done
  end=$(date +%s%N)
  ending=$(awk -v ns=$((end - start)) 'BEGIN { printf "%.2f", ns / 1e9 }')
  wait "$pid" 2>/dev/null || true
}

"$game" --race-now --level "$level" --car 1 --autopilot --headless --data-dir "$work/recorded" >/dev/null 2>&1
recording=$(ls "$work"/recorded/replays/*-level"$level".rvr)

"$game" --race-now --level "$level" --car 1 --autopilot --data-dir "$work/race" >/dev/null 2>&1 &
measure $! 'Rushvale - Complete' 900
race_peak=$peak
race_end=$ending

"$game" --replay "$recording" >/dev/null 2>&1 &
measure $! 'replay ([0-9]+) s of \1 s' 900
play_peak=$peak
play_end=$ending

printf 'level %s, software GL on %s\n' "$level" "$DISPLAY"
printf '%-18s %10s %16s\n' run "peak MB" "end after TERM"
printf '%-18s %10d %14s s\n' "windowed race" $((race_peak / 1024)) "$race_end"
printf '%-18s %10d %14s s\n' "window playback" $((play_peak / 1024)) "$play_end"
awk -v r="$race_peak" -v p="$play_peak" -v a="$race_end" -v b="$play_end" \
  'BEGIN { printf "playback peak %+.0f %% of the race'"'"'s\n", (p / r - 1) * 100; exit !(p <= r * 1.2 && a < 1 && b < 1) }'
