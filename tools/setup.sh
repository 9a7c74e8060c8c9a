#!/usr/bin/env bash
# Installs every Debian package that building, running and testing the game needs.
# Does nothing (and needs no root) when they are all present already.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  libsqlite3-dev
  libsdl2-dev libepoxy-dev libfontconfig-dev
  # Mesa's EGL, GLES and software rasteriser (llvmpipe): without recommends nothing pulls them in, and
  # without them no OpenGL ES context can be made, offscreen or in a window.
  libgl1-mesa-dri libegl-mesa0 libgles2
  libbullet-dev libglm-dev nlohmann-json3-dev libstb-dev fonts-dejavu-core
  libgtest-dev libgmock-dev libbenchmark-dev
  clang-format clang-tidy
  # The parsers' fuzzers: clang with its libFuzzer and sanitizer runtimes.
  clang libclang-rt-14-dev
  xvfb xauth
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
