#!/usr/bin/env bash
# Race health: autopilot races over levels x cars x seeds (default 10 x 6 x 3), run in parallel, and a
# table of places, wins, time spreads, rescues, roll-overs, stranded opponents and WRONG WAY frames,
# then the checks with PASS/FAIL. Builds the game and race_health first, so the report is always of
# the code in the working tree.
#   tools/race_health.sh [BUILD_DIR] [race_health options]     e.g. tools/race_health.sh build --check
#   tools/race_health.sh --build-dir DIR --levels 1-3 --cars 1,6 --seeds 1-5
# race_health --help (or tools/race_health.sh --help) lists the options.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build"
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then
  build="$1"
  shift
elif [ $# -gt 1 ] && [ "$1" = --build-dir ]; then
  build="$2"
  shift 2
fi

if [ ! -f "$build/build.ninja" ] && [ ! -f "$build/Makefile" ]; then
  echo "race_health.sh: configuring $build" >&2
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
# Quiet when nothing fails; the whole log when something does.
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
if ! cmake --build "$build" --target race_health rushvale >"$log" 2>&1; then
  cat "$log" >&2
  echo "race_health.sh: building race_health and rushvale in $build failed (race_health needs RV_BUILD_BENCH=ON)" >&2
  exit 1
fi
exec "$build/bench/race_health" --game "$build/rushvale" "$@"
