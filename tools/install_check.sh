#!/usr/bin/env bash
# Builds and installs the game from a fresh clone of this repository's HEAD, in a folder whose name
# has a space and no "rushvale" in it, with CMake's default generator, then races the installed game
# from another folder:
#   tools/install_check.sh [BUILD_TYPE...]     (default: Release and none given)
# Each build type gets its own clone, build and prefix. CMAKE_BUILD_PARALLEL_LEVEL (default 5) sets
# the build's jobs. Prints PASS or FAIL per build type; exits 1 if any failed.
set -u
repo="$(cd "$(dirname "$0")/.." && pwd)"
types=("$@")
[ ${#types[@]} -gt 0 ] || types=(Release "")
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-5}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
status=0
for type in "${types[@]}"; do
  name="${type:-default}"
  src="$work/a clone $name"
  build="$src/BUILD"
  prefix="$work/prefix $name"
  log="$work/$name.log"
  args=()
  [ -z "$type" ] || args=(-DCMAKE_BUILD_TYPE="$type")
  ok=1
  git clone -q "$repo" "$src" >"$log" 2>&1 &&
    cmake -S "$src" -B "$build" "${args[@]}" >>"$log" 2>&1 &&
    cmake --build "$build" >>"$log" 2>&1 &&
    cmake --install "$build" --prefix "$prefix" >>"$log" 2>&1 || ok=0
  if [ "$ok" -eq 1 ]; then
    mkdir -p "$work/elsewhere/home"
    (cd "$work/elsewhere" && env -u RUSHVALE_GAME_DATA -u RUSHVALE_DATA_DIR HOME="$work/elsewhere/home" \
      "$prefix/bin/rushvale" --race-now --level 1 --car 1 --autopilot --headless) >"$work/out.json" 2>>"$log" &&
      grep -q '"finished":true' "$work/out.json" || ok=0
  fi
  if [ "$ok" -eq 1 ]; then
    echo "PASS build type '${type}' ($(grep -c 'warning:' "$log") compiler warnings): $(head -c 160 "$work/out.json")"
  else
    echo "FAIL build type '${type}'; the last lines of its log:"
    tail -n 30 "$log"
    status=1
  fi
  rm -rf "$src" "$prefix"
done
exit "$status"
