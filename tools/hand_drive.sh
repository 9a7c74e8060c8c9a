#!/usr/bin/env bash
# Hand-driving report: the keyboard driver model (`rushvale --race-now --hand-drive`: arrow keys and R
# only, each fully down or up, chosen every 0.1 s from what the car did 0.15 s before, following the
# road's middle) races levels x cars x seeds, and the autopilot races the same ones. Per level and car
# it prints the hand driver's time against the autopilot's with the same car, its barrier hits, its
# rescues and its places; then the same races with the throttle held and no steering at all
# (`--auto-accelerate` alone: the car rides the barriers round), which must never pay; then the checks
# with PASS/FAIL. Builds the game first, so the report is of the code in the working tree.
#   tools/hand_drive.sh [BUILD_DIR] [--levels 1-10] [--cars 1,3,6] [--seeds 1-3] [--jobs N] [--check]
# --check exits 1 when a check fails.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build"
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then
  build="$1"
  shift
fi
levels="1-10"
cars="1,3,6"
seeds="1-3"
jobs="$(nproc)"
check=0
usage() { sed -n '2,10p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'; }
while [ $# -gt 0 ]; do
  case "$1" in
    --levels) levels="$2"; shift 2 ;;
    --cars) cars="$2"; shift 2 ;;
    --seeds) seeds="$2"; shift 2 ;;
    --jobs) jobs="$2"; shift 2 ;;
    --check) check=1; shift ;;
    --help|-h) usage; exit 0 ;;
    *) echo "hand_drive.sh: unknown option $1" >&2; usage >&2; exit 2 ;;
  esac
done

# "1,3-5" -> 1 3 4 5
expand() {
  local out=() part
  IFS=',' read -r -a parts <<<"$1"
  for part in "${parts[@]}"; do
    if [[ "$part" =~ ^([0-9]+)-([0-9]+)$ ]]; then
      out+=($(seq "${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}"))
    elif [[ "$part" =~ ^[0-9]+$ ]]; then
      out+=("$part")
    else
      echo "hand_drive.sh: bad list $1" >&2
      exit 2
    fi
  done
  echo "${out[@]}"
}

if [ ! -f "$build/build.ninja" ] && [ ! -f "$build/Makefile" ]; then
  echo "hand_drive.sh: configuring $build" >&2
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
log="$(mktemp)"
work="$(mktemp -d)"
trap 'rm -rf "$log" "$work"' EXIT
if ! cmake --build "$build" --target rushvale >"$log" 2>&1; then
  cat "$log" >&2
  echo "hand_drive.sh: building rushvale in $build failed" >&2
  exit 1
fi
game="$build/rushvale"

# One race a line: driver level car seed. Each race in its own data directory; its JSON line and
# the count of the player's barrier hits (the game logs every impact) kept in $work.
for l in $(expand "$levels"); do
  for c in $(expand "$cars"); do
    for s in $(expand "$seeds"); do
      echo "hand $l $c $s"
      echo "auto $l $c $s"
      echo "throttle $l $c $s"
    done
  done
done >"$work/races"

race() {
  local driver="$1" level="$2" car="$3" seed="$4" work="$5" game="$6"
  local name="$work/$driver-$level-$car-$seed" data
  data="$(mktemp -d "$work/data.XXXXXX")"
  local flag=--autopilot
  [ "$driver" = hand ] && flag=--hand-drive
  [ "$driver" = throttle ] && flag=--auto-accelerate
  timeout 300 "$game" --race-now --level "$level" --car "$car" --seed "$seed" "$flag" --headless \
    --data-dir "$data" >"$name.json" 2>"$name.err" || true
  grep -c 'Impact: VehiclePlayers\[[0-9]*\] hit barrier' "$name.err" >"$name.walls" || true
  rm -rf "$data" "$name.err"
}
export -f race
xargs -P "$jobs" -L 1 bash -c 'race "$0" "$1" "$2" "$3" "'"$work"'" "'"$game"'"' <"$work/races"

python3 - "$work" "$check" <<'PY'
import json, os, sys
from collections import defaultdict

work, check = sys.argv[1], sys.argv[2] == "1"
races = [line.split() for line in open(os.path.join(work, "races"))]

def read(driver, level, car, seed):
    base = os.path.join(work, f"{driver}-{level}-{car}-{seed}")
    try:
        line = [l for l in open(base + ".json") if l.startswith("{")][-1]
        j = json.loads(line)
    except (OSError, IndexError, ValueError):
        return None
    try:
        walls = int(open(base + ".walls").read().strip() or 0)
    except (OSError, ValueError):
        walls = 0
    player = next((r for r in j.get("racers", []) if r.get("slot") == 0), {})
    return {"finished": bool(j.get("finished")), "place": j.get("place", 0), "time": j.get("raceTime", 0.0),
            "rescues": player.get("rescues", 0), "walls": walls}

rows = defaultdict(list)
for driver, level, car, seed in races:
    if driver == "hand":
        rows[(int(level), int(car))].append((int(seed), read("hand", level, car, seed), read("auto", level, car, seed)))

print("Hand driver (keyboard model) against the autopilot, same level, car and seed")
print("level car  races  finished  hand time  autopilot  ratio   walls/race  rescues/race  places   wins")
all_finished = True
total_rescues = 0
total_races = 0
ratios_ok = True
worst_ratio = (1.0, None)
wins_l13_car1 = 0
for (level, car) in sorted(rows):
    entries = rows[(level, car)]
    done = [(s, h, a) for s, h, a in entries if h and a and h["finished"] and a["finished"]]
    finished = sum(1 for _, h, _ in entries if h and h["finished"])
    all_finished &= finished == len(entries)
    hand_t = sum(h["time"] for _, h, _ in done) / len(done) if done else float("nan")
    auto_t = sum(a["time"] for _, _, a in done) / len(done) if done else float("nan")
    ratio = hand_t / auto_t if done else float("nan")
    if not done or abs(ratio - 1.0) > 0.15:
        ratios_ok = False
    if done and abs(ratio - 1.0) > abs(worst_ratio[0] - 1.0):
        worst_ratio = (ratio, (level, car))
    hands = [h for _, h, _ in entries if h]
    walls = sum(h["walls"] for h in hands) / max(len(hands), 1)
    rescues = sum(h["rescues"] for h in hands)
    total_rescues += rescues
    total_races += len(entries)
    places = ",".join(str(h["place"]) if h else "-" for _, h, _ in entries)
    wins = sum(1 for h in hands if h["finished"] and h["place"] == 1)
    if car == 1 and level <= 3:
        wins_l13_car1 += wins
    print(f"L{level:<4} {car:>3}  {len(entries):>5}  {finished:>8}  {hand_t:8.1f} s  {auto_t:7.1f} s  {ratio:5.2f}"
          f"   {walls:9.1f}  {rescues / max(len(entries), 1):12.2f}  {places:>7}  {wins:>4}")
print("(times: the whole race, grid to flag, mean over the seeds both finished; the ratio of lap times is the same)")
print()

# Throttle held and no steering: the barriers must cost more than the road does.
print("Throttle only, no steering (--auto-accelerate alone), same level, car and seed")
print("level car  races  finished  throttle time  autopilot   walls/race  places   top 3")
throttle_top3 = []
for (level, car) in sorted(rows):
    seeds = [s for s, _, _ in rows[(level, car)]]
    runs = [(s, read("throttle", level, car, s)) for s in seeds]
    runs = [(s, t) for s, t in runs if t]
    done = [t for _, t in runs if t["finished"]]
    autos = [a for _, _, a in rows[(level, car)] if a and a["finished"]]
    time_t = sum(t["time"] for t in done) / len(done) if done else float("nan")
    auto_t = sum(a["time"] for a in autos) / len(autos) if autos else float("nan")
    walls = sum(t["walls"] for _, t in runs) / max(len(runs), 1)
    places = ",".join(str(t["place"]) if t["finished"] else "-" for _, t in runs)
    top3 = sum(1 for t in done if 1 <= t["place"] <= 3)
    throttle_top3 += [(level, car, s) for s, t in runs if t["finished"] and 1 <= t["place"] <= 3]
    print(f"L{level:<4} {car:>3}  {len(seeds):>5}  {len(done):>8}  {time_t:10.1f} s  {auto_t:7.1f} s  {walls:9.1f}"
          f"  {places:>7}  {top3:>5}")
print()
checks = [
    (all_finished, "(1) every hand-driven race finished", f"{sum(1 for k in rows for _, h, _ in rows[k] if h and h['finished'])} of {total_races}"),
    (total_rescues <= total_races, "(2) at most 1 rescue a race on average", f"{total_rescues / max(total_races, 1):.2f} a race"),
    (ratios_ok, "(3) times within 15 % of the autopilot's, same car", f"worst ratio {worst_ratio[0]:.2f}" + (f" (L{worst_ratio[1][0]} car {worst_ratio[1][1]})" if worst_ratio[1] else "")),
    (wins_l13_car1 >= 1 or not any(l <= 3 and c == 1 for l, c in rows), "(4) a win on levels 1-3 with car 1", f"{wins_l13_car1} wins"),
    (not throttle_top3, "(5) throttle only never finishes in the top 3",
     f"{len(throttle_top3)} races" + (" (" + ", ".join(f"L{l} car {c} seed {s}" for l, c, s in throttle_top3[:3]) + ")" if throttle_top3 else "")),
]
failed = False
for ok, name, detail in checks:
    print(f"  {'PASS' if ok else 'FAIL'}  {name:<55} {detail}")
    failed |= not ok
sys.exit(1 if failed and check else 0)
PY
