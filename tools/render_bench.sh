#!/usr/bin/env bash
# Frames per second of a whole race on every level at 1280x720, drawn by Mesa's software rasteriser
# on two cores: offscreen (SDL's offscreen driver) and in a window under Xvfb (X server pinned to the
# same two cores). Each line is one race, driven by the autopilot; the last lines are the medians.
#   tools/render_bench.sh [BUILD_DIR] [CORES]       e.g. tools/render_bench.sh build 0,1
set -euo pipefail
build="${1:-build}"
cores="${2:-0,1}"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
game="$build/rushvale"
results="$data/results.jsonl"

for mode in offscreen window; do
  for level in 1 2 3 4 5 6 7 8 9 10; do
    args=(--race-now --level "$level" --car 1 --autopilot --headless --render "$mode" --data-dir "$data")
    if [ "$mode" = window ]; then
      line=$(taskset -c "$cores" xvfb-run -a -s "-screen 0 1280x720x24" "$game" "${args[@]}" 2>/dev/null)
    else
      line=$(taskset -c "$cores" "$game" "${args[@]}" 2>/dev/null)
    fi
    echo "$line" >>"$results"
  done
done

python3 - "$results" <<'PY'
import json, statistics, sys
rows = [json.loads(l) for l in open(sys.argv[1]) if l.strip()]
print(f"{'mode':10} {'level':>5} {'fps(median)':>11} {'frame ms':>8} {'p95 ms':>7} {'mean ms':>7} "
      f"{'cpu ms':>6} {'game':>5} {'prep':>5} {'ui':>5} {'tris':>6} {'draws':>5}")
for mode in ("offscreen", "window"):
    fps = []
    cpu = []
    for r in rows:
        d = r["drawing"]
        if d["mode"] != mode:
            continue
        c = d["gameMs"] + d["prepareMs"] + d["uiMs"]
        fps.append(d["framesPerSecond"])
        cpu.append(c)
        print(f"{mode:10} {r['level']:>5} {d['framesPerSecond']:>11.1f} {d['frameMs']:>8.2f} {d['worstFrameMs']:>7.2f} "
              f"{d['meanFrameMs']:>7.2f} {c:>6.2f} {d['gameMs']:>5.2f} {d['prepareMs']:>5.2f} {d['uiMs']:>5.2f} "
              f"{d['triangles']:>6} {d['drawCalls']:>5}")
    if fps:
        print(f"{mode:10} {'all':>5} {statistics.median(fps):>11.1f} (median over levels; lowest {min(fps):.1f}); "
              f"cpu per frame median {statistics.median(cpu):.2f} ms, highest {max(cpu):.2f} ms")
PY
