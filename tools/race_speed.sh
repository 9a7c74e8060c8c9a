#!/usr/bin/env bash
# Whole-process speed of a headless quick race: per level, the seconds of race one second of one core
# simulates, for `rushvale --race-now --level N --car 1 --autopilot --headless` (start-up included),
# beside the same figure for the previous commit (HEAD, exported with git archive and built in /tmp)
# (or the commit given by --before) and, when it is installed, SuperTuxKart's no-graphics profile race (6 karts, 3 laps, lighthouse)
# run on the same core. Runs are interleaved and the medians printed.
#   tools/race_speed.sh [BUILD_DIR] [--core N] [--runs N] [--levels 1-10] [--before COMMIT] [--no-previous]
#                       [--no-peer]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build"
core=14
runs=5
levels="1-10"
previous=1
before_commit=HEAD
peer=1
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then
  build="$1"
  shift
fi
while [ $# -gt 0 ]; do
  case "$1" in
    --core) core="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    --levels) levels="$2"; shift 2 ;;
    --before) before_commit="$2"; shift 2 ;;
    --no-previous) previous=0; shift ;;
    --no-peer) peer=0; shift ;;
    -h|--help) sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "race_speed.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
first="${levels%-*}"
last="${levels#*-}"

cmake --build "$build" --target rushvale >/dev/null
game="$build/rushvale"
before=""
if [ "$previous" = 1 ]; then
  commit="$(git -C "$root" rev-parse --short "$before_commit")"
  tree="/tmp/rushvale-speed-$commit"
  if [ ! -x "$tree/build/rushvale" ]; then
    echo "race_speed.sh: building the previous commit $commit in $tree" >&2
    rm -rf "$tree"
    mkdir -p "$tree"
    git -C "$root" archive "$commit" | tar -x -C "$tree"
    cmake -S "$tree" -B "$tree/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$tree/build" --target rushvale >/dev/null
  fi
  before="$tree/build/rushvale"
fi
stk=""
if [ "$peer" = 1 ]; then
  stk="$(command -v supertuxkart || true)"
  [ -z "$stk" ] && [ -x /usr/games/supertuxkart ] && stk=/usr/games/supertuxkart
fi

now() { date +%s.%N; }
# Seconds of race per second of wall clock for one whole run of `rushvale`.
rushvale_multiple() {
  local bin="$1" level="$2" start end out
  start="$(now)"
  out="$(taskset -c "$core" "$bin" --race-now --level "$level" --car 1 --autopilot --headless 2>/dev/null)"
  end="$(now)"
  python3 -c 'import json,sys; j=json.loads(sys.argv[1]); print(j["simulatedSeconds"] / (float(sys.argv[3]) - float(sys.argv[2])))' \
    "$out" "$start" "$end"
}
# The peer's race lasts until its last kart finishes: the "max" of its profile summary.
peer_multiple() {
  local start end out
  start="$(now)"
  out="$(taskset -c "$core" "$stk" --no-graphics --profile-laps=3 --numkarts=6 --track=lighthouse --difficulty=2 -R 2>&1)"
  end="$(now)"
  python3 -c 'import re,sys; m=re.findall(r"profile: min \S+\s+max (\S+)", sys.argv[1]); print(float(m[-1]) / (float(sys.argv[3]) - float(sys.argv[2])))' \
    "$out" "$start" "$end"
}
median() { python3 -c 'import statistics,sys; print("%.0f" % statistics.median(float(x) for x in sys.argv[1:]))' "$@"; }

printf 'core %s, %s runs each, interleaved; figures are race seconds per wall second (whole process)\n' "$core" "$runs"
printf '%-6s %8s %8s %8s %8s %10s\n' level now before gain peer now/peer
all_now=()
for level in $(seq "$first" "$last"); do
  a=() b=() p=()
  for _ in $(seq "$runs"); do
    a+=("$(rushvale_multiple "$game" "$level")")
    [ -n "$before" ] && b+=("$(rushvale_multiple "$before" "$level")")
    [ -n "$stk" ] && p+=("$(peer_multiple)")
  done
  ma="$(median "${a[@]}")"
  all_now+=("$ma")
  mb="-" gain="-" mp="-" ratio="-"
  if [ -n "$before" ]; then
    mb="$(median "${b[@]}")"
    gain="$(python3 -c "print('%.2fx' % ($ma / $mb))")"
  fi
  if [ -n "$stk" ]; then
    mp="$(median "${p[@]}")"
    ratio="$(python3 -c "print('%.2f' % ($ma / $mp))")"
  fi
  printf 'L%-5s %8s %8s %8s %8s %10s\n' "$level" "$ma" "$mb" "$gain" "$mp" "$ratio"
done
printf 'median over the levels: %s, lowest %s\n' "$(median "${all_now[@]}")" \
  "$(python3 -c 'import sys; print(min(int(x) for x in sys.argv[1:]))' "${all_now[@]}")"
