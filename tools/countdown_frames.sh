#!/usr/bin/env bash
# How evenly a race's first frames (the countdown) are drawn: each run is one `rushvale --race-now
# --level 1 --car 1 --autopilot --laps 1 --headless --render MODE`, whose JSON's "firstFramesMs" holds
# its first 30 frames' whole times; per mode and shader cache, the median over the runs of each run's
# median and slowest of those frames, and of its first frame, for each game given (default
# build/rushvale), runs interleaved game by game.
#   tools/countdown_frames.sh [GAME...] [--runs N] [--modes LIST] [--caches LIST]
# MODE is offscreen (SDL's offscreen driver) or window (a window under an Xvfb started here). The
# caches: "cold" runs with Mesa's on-disk shader cache switched off, as a player's very first race
# (or a browser that keeps no compiled programs) meets the driver; "cached" with a cache folder of
# each game's own that a first, unmeasured run has filled. Run it under `taskset` to keep it (and
# the software rasteriser's threads) off cores others need.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
runs=5
modes="offscreen window"
caches="cold cached"
games=()
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --modes) modes="$2"; shift 2 ;;
    --caches) caches="$2"; shift 2 ;;
    -h|--help) sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "countdown_frames.sh: unknown option $1" >&2; exit 2 ;;
    *) games+=("$1"); shift ;;
  esac
done
if [ ${#games[@]} -eq 0 ]; then
  cmake --build "$root/build" --target rushvale >/dev/null
  games=("$root/build/rushvale")
fi

python3 - "$runs" "$modes" "$caches" "${games[@]}" <<'PY'
import json, os, shutil, statistics, subprocess, sys, tempfile

runs, modes, caches, games = int(sys.argv[1]), sys.argv[2].split(), sys.argv[3].split(), sys.argv[4:]
work = tempfile.mkdtemp(prefix="rushvale-countdown-")
xvfb = None

def start_xvfb():
    global xvfb
    read, write = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x720x24", "-nolisten", "tcp"],
                            pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read) as f:
        return ":" + f.readline().strip()

def one(game, mode, env):
    args = [game, "--race-now", "--level", "1", "--car", "1", "--autopilot", "--laps", "1", "--headless",
            "--render", mode, "--width", "1280", "--height", "720"]
    done = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env, check=False)
    if done.returncode != 0:
        sys.exit(f"countdown_frames.sh: {' '.join(args)} exited {done.returncode}")
    frames = json.loads(done.stdout.decode().strip().splitlines()[-1])["drawing"]["firstFramesMs"]
    return statistics.median(frames), max(frames), frames[0]

try:
    env = dict(os.environ)
    print(f"{runs} runs each; the first 30 frames' whole times, ms (medians over the runs)")
    print(f"{'mode':10} {'cache':7} {'game':>4} {'median':>8} {'slowest':>8} {'first':>8}   slowest min..max")
    for mode in modes:
        if mode == "window" and xvfb is None:
            env["DISPLAY"] = start_xvfb()
        for cache in caches:
            figures = {g: [] for g in range(len(games))}
            envs = []
            for g, game in enumerate(games):
                e = dict(env)
                if cache == "cold":
                    e["MESA_SHADER_CACHE_DISABLE"] = "true"
                else:
                    e["MESA_SHADER_CACHE_DIR"] = os.path.join(work, f"{mode}-{g}")
                    one(game, mode, e)  # fills the cache
                envs.append(e)
            for _ in range(runs):
                for g, game in enumerate(games):
                    figures[g].append(one(game, mode, envs[g]))
            for g in range(len(games)):
                f = figures[g]
                med, slow, first = (statistics.median(x[i] for x in f) for i in range(3))
                slows = [x[1] for x in f]
                print(f"{mode:10} {cache:7} {g:>4} {med:8.2f} {slow:8.2f} {first:8.2f}   {min(slows):.1f}..{max(slows):.1f}")
finally:
    if xvfb is not None:
        xvfb.terminate()
        xvfb.wait()
    shutil.rmtree(work, ignore_errors=True)
PY
