#!/usr/bin/env bash
# How long the game takes to start: exec to the end of its first frame of the menu, headless (no
# drawing) and drawn by Mesa's software rasteriser (offscreen through SDL's offscreen driver, and in
# a window under an Xvfb started here), beside the same figures for an earlier commit (exported with
# git archive and built in /tmp). Runs are interleaved, now and before in turn, after one warm-up
# each, and the medians printed. Each run is `rushvale --exit-after-first-frame --scene Menu` on a
# data directory of its own that an earlier run has made (a returning player's start).
#   tools/start_time.sh [BUILD_DIR] [--runs N] [--core N] [--draw-cores LIST] [--modes LIST]
#                       [--scene NAME] [--before COMMIT] [--no-previous]
# Columns: "wall" is exec to the end of the first frame (drawn: until GL has drawn it), "loader" exec
# to main (the dynamic loader's part), "cpu" the process's CPU time by the end of the frame, every
# thread (the rasteriser's too). --before defaults to HEAD; the commit must know
# --exit-after-first-frame.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build"
runs=20
core=14
draw_cores=12,13
modes="headless offscreen window"
scene=Menu
before_commit=HEAD
previous=1
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then
  build="$1"
  shift
fi
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --core) core="$2"; shift 2 ;;
    --draw-cores) draw_cores="$2"; shift 2 ;;
    --modes) modes="$2"; shift 2 ;;
    --scene) scene="$2"; shift 2 ;;
    --before) before_commit="$2"; shift 2 ;;
    --no-previous) previous=0; shift ;;
    -h|--help) sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "start_time.sh: unknown option $1" >&2; exit 2 ;;
  esac
done

cmake --build "$build" --target rushvale >/dev/null
games=("$build/rushvale")
if [ "$previous" = 1 ]; then
  commit="$(git -C "$root" rev-parse --short "$before_commit")"
  tree="/tmp/rushvale-start-$commit"
  if [ ! -x "$tree/build/rushvale" ]; then
    echo "start_time.sh: building the earlier commit $commit in $tree" >&2
    rm -rf "$tree"
    mkdir -p "$tree"
    git -C "$root" archive "$commit" | tar -x -C "$tree"
    cmake -S "$tree" -B "$tree/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRV_BUILD_BENCH=OFF >/dev/null
    cmake --build "$tree/build" --target rushvale -j "${JOBS:-$(nproc)}" >/dev/null
  fi
  if ! "$tree/build/rushvale" --help | grep -q -- --exit-after-first-frame; then
    echo "start_time.sh: $commit has no --exit-after-first-frame; give --before a commit that has" >&2
    exit 2
  fi
  games+=("$tree/build/rushvale")
fi

python3 - "$runs" "$core" "$draw_cores" "$modes" "$scene" "${games[@]}" <<'PY'
import json, os, shutil, statistics, subprocess, sys, tempfile, time

runs, core, draw_cores, modes, scene = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4].split(), sys.argv[5]
games = sys.argv[6:]
names = ["now", "before"][: len(games)]
work = tempfile.mkdtemp(prefix="rushvale-start-")
xvfb = None

def cores(text):
    return {int(c) for c in text.split(",")}

def start_xvfb():
    global xvfb
    os.sched_setaffinity(0, cores(draw_cores))
    read, write = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x720x24", "-nolisten", "tcp"],
                            pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read) as f:
        return ":" + f.readline().strip()

def one(game, mode, data, env):
    args = [game, "--exit-after-first-frame", "--scene", scene, "--data-dir", data]
    if mode == "headless":
        args.append("--headless")
    else:
        args += ["--render", mode, "--width", "1280", "--height", "720"]
    start = time.monotonic_ns()
    done = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env, check=False)
    if done.returncode != 0:
        sys.exit(f"start_time.sh: {' '.join(args)} exited {done.returncode}")
    frame = json.loads(done.stdout.decode().strip().splitlines()[-1])["firstFrame"]
    return ((frame["monotonicNs"] - start) / 1e6, (frame["mainNs"] - start) / 1e6, frame["cpuMs"])

try:
    env = dict(os.environ)
    print(f"{runs} runs each, interleaved; exec to the end of the first '{scene}' frame, medians in ms")
    print(f"{'mode':10} {'game':7} {'wall':>8} {'loader':>8} {'cpu':>8}   {'wall min..max':>16}")
    for mode in modes:
        if mode == "window" and xvfb is None:
            env["DISPLAY"] = start_xvfb()
        os.sched_setaffinity(0, cores(core) if mode == "headless" else cores(draw_cores))
        figures = {n: [] for n in names}
        datas = {}
        for name, game in zip(names, games):
            datas[name] = os.path.join(work, mode + "-" + name)
            one(game, mode, datas[name], env)  # the warm-up makes the data directory
        for _ in range(runs):
            for name, game in zip(names, games):
                figures[name].append(one(game, mode, datas[name], env))
        for name in names:
            wall, loader, cpu = (statistics.median(f[i] for f in figures[name]) for i in range(3))
            walls = [f[0] for f in figures[name]]
            print(f"{mode:10} {name:7} {wall:8.2f} {loader:8.2f} {cpu:8.2f}   {min(walls):7.2f}..{max(walls):7.2f}")
        if len(names) == 2:
            ratio = statistics.median(a[0] / b[0] for a, b in zip(figures["now"], figures["before"]))
            print(f"{mode:10} now/before wall, median of the pairs: {ratio:.3f}")
finally:
    if xvfb is not None:
        xvfb.terminate()
        xvfb.wait()
    shutil.rmtree(work, ignore_errors=True)
PY
