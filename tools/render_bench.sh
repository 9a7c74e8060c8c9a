#!/usr/bin/env bash
# Frames per second of a whole race on every level at 1280x720, drawn by Mesa's software rasteriser
# on two cores: offscreen (SDL's offscreen driver) and in a window under Xvfb (X server pinned to the
# same two cores). Each line is one race, driven by the autopilot; the last lines are the medians.
#   tools/render_bench.sh [BUILD_DIR] [CORES]       e.g. tools/render_bench.sh build 0,1
# RENDER_BENCH_MODES (default "offscreen window") and RENDER_BENCH_LEVELS (default 1 to 10) pick a part;
# RENDER_BENCH_SIZE (default 1280x720) is the window's size and RENDER_BENCH_PRESETS (default "high")
# the graphics presets raced, each level once per preset, e.g.
#   RENDER_BENCH_SIZE=1920x1080 RENDER_BENCH_PRESETS="low medium high" tools/render_bench.sh
# Columns: "cpu" is the game thread's CPU time per frame (its thread clock: the step, the draw lists and
# the driver's vertex work), "proc" that of every thread (the rasteriser's too), "wall" the wall time
# of the step, the draw lists and the interface, waits included; all medians over the frames.
set -euo pipefail
build="${1:-build}"
cores="${2:-0,1}"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
game="$build/rushvale"
results="$data/results.jsonl"
size="${RENDER_BENCH_SIZE:-1280x720}"
if ! [[ "$size" =~ ^([0-9]+)x([0-9]+)$ ]]; then
  echo "render_bench.sh: RENDER_BENCH_SIZE is WIDTHxHEIGHT, not '$size'" >&2
  exit 2
fi
width="${BASH_REMATCH[1]}"
height="${BASH_REMATCH[2]}"

for mode in ${RENDER_BENCH_MODES:-offscreen window}; do
  for level in ${RENDER_BENCH_LEVELS:-1 2 3 4 5 6 7 8 9 10}; do
    for preset in ${RENDER_BENCH_PRESETS:-high}; do
      args=(--race-now --level "$level" --car 1 --autopilot --headless --render "$mode" --data-dir "$data"
            --width "$width" --height "$height" --quality "$preset")
      if [ "$mode" = window ]; then
        line=$(taskset -c "$cores" xvfb-run -a -s "-screen 0 ${width}x${height}x24" "$game" "${args[@]}" 2>/dev/null)
      else
        line=$(taskset -c "$cores" "$game" "${args[@]}" 2>/dev/null)
      fi
      echo "$line" >>"$results"
    done
  done
done

python3 - "$results" <<'PY'
import json, statistics, sys
rows = [json.loads(l) for l in open(sys.argv[1]) if l.strip()]
print(f"{'mode':10} {'level':>5} {'preset':>6} {'view':>9} {'fps(median)':>11} {'frame ms':>8} {'p95 ms':>7} {'mean ms':>7} "
      f"{'cpu ms':>6} {'proc ms':>7} {'wall ms':>7} {'game':>5} {'prep':>5} {'ui':>5} {'tris':>6} {'draws':>5}")
presets = []
for r in rows:
    q = r["drawing"].get("quality", "high")  # older builds had no presets
    if q not in presets:
        presets.append(q)
for mode, preset in [(m, p) for m in ("offscreen", "window") for p in presets]:
    fps = []
    cpu = []
    wall = []
    for r in rows:
        d = r["drawing"]
        if d["mode"] != mode or d.get("quality", "high") != preset:
            continue
        w = d["gameMs"] + d["prepareMs"] + d["uiMs"]
        c = d.get("cpuMs", float("nan"))  # older builds measured no CPU time
        fps.append(d["framesPerSecond"])
        cpu.append(c)
        wall.append(w)
        view = f"{d.get('viewWidth', d['width'])}x{d.get('viewHeight', d['height'])}"
        print(f"{mode:10} {r['level']:>5} {preset:>6} {view:>9} {d['framesPerSecond']:>11.1f} {d['frameMs']:>8.2f} {d['worstFrameMs']:>7.2f} "
              f"{d['meanFrameMs']:>7.2f} {c:>6.2f} {d.get('processCpuMs', float('nan')):>7.2f} {w:>7.2f} {d['gameMs']:>5.2f} "
              f"{d['prepareMs']:>5.2f} {d['uiMs']:>5.2f} "
              f"{d['triangles']:>6} {d['drawCalls']:>5}")
    if fps:
        print(f"{mode:10} {'all':>5} {preset:>6} {'':>9} {statistics.median(fps):>11.1f} (median over levels; lowest {min(fps):.1f}); "
              f"cpu per frame median {statistics.median(cpu):.2f} ms, highest {max(cpu):.2f} ms; "
              f"wall median {statistics.median(wall):.2f} ms, highest {max(wall):.2f} ms")
PY
