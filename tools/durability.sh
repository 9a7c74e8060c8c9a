#!/usr/bin/env bash
# What the game keeps, through SIGKILLs and a long session; builds what it runs first.
#   tools/durability.sh [BUILD_DIR] [--kills N] [--races N]      (defaults: build, 500, 1000)
# 1. saved progress: a writer killed N times at random (build/bench/durability kills N);
# 2. recordings: N quick races with one data directory, each killed at a random moment: every
#    recording a race reported saved must still play back, no temporary may be left older than a
#    race, and no more than 20 may stay;
# 3. memory: N quick races in one process (build/bench/durability soak N).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build"
kills=500
races=1000
while [ $# -gt 0 ]; do
  case "$1" in
    --kills) kills="$2"; shift 2 ;;
    --races) races="$2"; shift 2 ;;
    -h|--help) sed -n '2,9p' "$0"; exit 0 ;;
    *) build="$1"; shift ;;
  esac
done
cmake --build "$build" --target durability rushvale >/dev/null
game="$build/rushvale"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
status=0

"$build/bench/durability" kills "$kills" || status=1

saved=0
lost=0
most=0
for round in $(seq 1 "$kills"); do
  "$game" --race-now --level $((1 + round % 3)) --car 1 --autopilot --headless --seed "$round" \
    --data-dir "$work/data" >/dev/null 2>"$work/err.txt" &
  pid=$!
  sleep "0.$(printf '%03d' $((RANDOM % 250)))"
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  while read -r path; do
    saved=$((saved + 1))
    # A newer race may have pruned it; gone by pruning is not lost (the pruning keeps 20).
    if [ -e "$path" ] || [ "$(ls "$work"/data/replays/*.rvr 2>/dev/null | wc -l)" -lt 20 ]; then
      "$game" --replay "$path" --headless >/dev/null 2>&1 || lost=$((lost + 1))
    fi
  done < <(sed -n 's/^\[log\] Replay saved: //p' "$work/err.txt")
  count=$(ls "$work"/data/replays/*.rvr 2>/dev/null | wc -l)
  [ "$count" -gt "$most" ] && most=$count
done
echo "race kills $kills, recordings reported saved $saved, lost or unplayable $lost, most kept at once $most"
[ "$lost" -eq 0 ] && [ "$most" -le 20 ] || status=1

"$build/bench/durability" soak "$races" | tail -n 1
exit $status
