#!/usr/bin/env bash
# Builds the libraries the browser build links (SDL2, Bullet, SQLite, GoogleTest) with emscripten from
# Debian's source packages, into a cache folder that later runs reuse. The source entries are made
# from the machine's own apt configuration (its deb entries, turned into deb-src), kept in the cache
# folder: the system's apt setup is left as it is.
#   tools/web_deps.sh CACHE_DIR     prints nothing on success but the steps it runs
set -euo pipefail

cache=${1:?usage: tools/web_deps.sh CACHE_DIR}
mkdir -p "$cache"
cache=$(cd "$cache" && pwd)
prefix=$cache/prefix
stamp_dir=$cache/stamps
mkdir -p "$prefix" "$stamp_dir" "$cache/src" "$cache/build"

fail() {
  echo "web_deps: $*" >&2
  exit 1
}

# Debian's emscripten finds its JavaScript parser (node-acorn) only through NODE_PATH.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

command -v emcmake >/dev/null || fail "emcmake not found: run tools/setup.sh first"
command -v dpkg-source >/dev/null || fail "dpkg-source not found (Debian's dpkg-dev): run tools/setup.sh first"

libraries=(libsdl2 bullet sqlite3 googletest)

apt_dir=$cache/apt
# apt reads and writes only the cache folder: its own lists and downloads, without the system's locks.
apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/none"
          -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o "Debug::NoLocking=1")
if [ "$(id -u)" -eq 0 ]; then
  # As root apt downloads as its own unprivileged user, which may not write into root's cache folder.
  apt_opts+=(-o "APT::Sandbox::User=root")
fi

# Each deb entry of the machine's own apt configuration (one-line .list files and deb822 .sources
# files alike, as apt itself reads them) as a deb-src entry for the same archive and suites. Only
# the entries for this release of the system: another vendor's repository has no source packages.
derive_sources() {
  local codename
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  [ -n "$codename" ] || fail "cannot tell this system's release from /etc/os-release"
  # apt-get indextargets lists every index apt knows with its archive address, suite and component,
  # whatever file format the entry was written in.
  apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT) $(SIGNED_BY)' 'Identifier: Packages' 2>/dev/null |
    sort -u | while read -r uri release component signed; do
      case "$release" in
        "$codename" | "$codename"-*) ;;
        *) continue ;;
      esac
      if [ -n "$signed" ] && [ "$signed" != '$(SIGNED_BY)' ]; then
        echo "deb-src [signed-by=$signed] $uri $release $component"
      else
        echo "deb-src $uri $release $component"
      fi
    done
}

fetch_sources() {
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/none"
  derive_sources > "$apt_dir/sources.list.new"
  [ -s "$apt_dir/sources.list.new" ] || fail "no deb entries for this release in the apt configuration to take source entries from"
  if ! cmp -s "$apt_dir/sources.list.new" "$apt_dir/sources.list" || [ ! -e "$stamp_dir/apt-update" ]; then
    mv "$apt_dir/sources.list.new" "$apt_dir/sources.list"
    echo "web_deps: apt-get update with the source entries in $apt_dir/sources.list"
    apt-get "${apt_opts[@]}" update -qq || fail "apt-get update of the source entries failed"
    touch "$stamp_dir/apt-update"
  else
    rm -f "$apt_dir/sources.list.new"
  fi
}

# The source package's version, as the archive has it now.
source_version() {
  apt-cache "${apt_opts[@]}" showsrc "$1" 2>/dev/null | awk '/^Version:/ {print $2; exit}'
}

unpack() {
  local pkg=$1 version=$2 dir=$cache/src/$1-$2
  if [ ! -d "$dir" ]; then
    rm -rf "$cache/src/$pkg.tmp"
    mkdir -p "$cache/src/$pkg.tmp"
    echo "web_deps: apt-get source $pkg=$version"
    (cd "$cache/src/$pkg.tmp" && apt-get "${apt_opts[@]}" source -qq "$pkg=$version" >/dev/null) ||
      fail "apt-get source $pkg failed"
    local unpacked
    unpacked=$(find "$cache/src/$pkg.tmp" -mindepth 1 -maxdepth 1 -type d | head -n1)
    [ -n "$unpacked" ] || fail "apt-get source $pkg left no source folder"
    mv "$unpacked" "$dir"
    rm -rf "$cache/src/$pkg.tmp"
  fi
  echo "$dir"
}

build_cmake() {
  local name=$1 src=$2
  shift 2
  local build=$cache/build/$name
  rm -rf "$build"
  echo "web_deps: building $name"
  emcmake cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" >"$build.log" 2>&1 ||
    { tail -n 30 "$build.log" >&2; fail "configuring $name failed (log: $build.log)"; }
  cmake --build "$build" -j"${JOBS:-$(nproc)}" >>"$build.log" 2>&1 ||
    { tail -n 30 "$build.log" >&2; fail "building $name failed (log: $build.log)"; }
  cmake --install "$build" >>"$build.log" 2>&1 || fail "installing $name failed (log: $build.log)"
}

# SQLite's Debian source is the full tree, not the one-file amalgamation: the amalgamation is made
# on this machine (its own configure with the host's compiler, and tclsh), then compiled with emcc.
# Threads are off in the browser build; WAL stays, on emscripten's in-memory file system.
build_sqlite() {
  local src=$1 build=$cache/build/sqlite3
  rm -rf "$build"
  mkdir -p "$build" "$prefix/include" "$prefix/lib"
  echo "web_deps: building sqlite3"
  command -v tclsh >/dev/null || fail "tclsh not found (Debian's tcl, which SQLite's source needs): run tools/setup.sh first"
  (cd "$build" && env -u CC -u CXX "$src/configure" --disable-tcl --disable-readline >"$build.log" 2>&1 &&
   make sqlite3.c >>"$build.log" 2>&1 &&
   emcc -O2 -c sqlite3.c -o sqlite3.o -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION \
     -DSQLITE_DEFAULT_MEMSTATUS=0 >>"$build.log" 2>&1 &&
   emar rcs "$prefix/lib/libsqlite3.a" sqlite3.o >>"$build.log" 2>&1 &&
   cp sqlite3.h sqlite3ext.h "$prefix/include/") ||
    { tail -n 30 "$build.log" >&2; fail "building sqlite3 failed (log: $build.log)"; }
}

# Debian's header-only libraries serve the browser build as they are, through links in its include
# folder (the system's include folder as a whole is the host's, not the browser's).
mkdir -p "$prefix/include"
for header in /usr/include/glm /usr/include/nlohmann /usr/include/stb; do
  [ -d "$header" ] || fail "$header is missing: run tools/setup.sh first"
  ln -sfn "$header" "$prefix/include/$(basename "$header")"
done

# puppeteer-core drives the machine's own chromium in the browser test; it downloads no browser.
puppeteer_version=24.43.1
node_dir=$cache/node
installed=$(node -p "require('$node_dir/node_modules/puppeteer-core/package.json').version" 2>/dev/null || true)
if [ "$installed" != "$puppeteer_version" ]; then
  command -v npm >/dev/null || fail "npm not found: run tools/setup.sh first"
  echo "web_deps: npm install puppeteer-core@$puppeteer_version into $node_dir"
  mkdir -p "$node_dir"
  [ -f "$node_dir/package.json" ] || echo '{"name": "rushvale-browser-test", "private": true}' > "$node_dir/package.json"
  (cd "$node_dir" && PUPPETEER_SKIP_DOWNLOAD=1 npm install --no-audit --no-fund --loglevel=error \
     "puppeteer-core@$puppeteer_version" >/dev/null) || fail "npm install puppeteer-core failed"
fi

# Raised whenever a library's build below changes, so that caches made before build it again.
recipe=1
need=()
for pkg in "${libraries[@]}"; do
  if [ ! -e "$stamp_dir/$pkg.done" ] || [ "$(cat "$stamp_dir/$pkg.done")" != "$recipe" ]; then
    need+=("$pkg")
  fi
done
[ ${#need[@]} -eq 0 ] && exit 0

fetch_sources
for pkg in "${need[@]}"; do
  version=$(source_version "$pkg")
  [ -n "$version" ] || fail "the archive has no source package $pkg (are the source entries in $apt_dir/sources.list right?)"
  src=$(unpack "$pkg" "$version" | tail -n1)
  case $pkg in
    libsdl2)
      build_cmake sdl2 "$src" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF -DSDL_THREADS=OFF ;;
    bullet)
      build_cmake bullet "$src" -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF \
        -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DBUILD_BULLET3=OFF \
        -DUSE_DOUBLE_PRECISION=OFF -DINSTALL_LIBS=ON -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF ;;
    sqlite3) build_sqlite "$src" ;;
    googletest)
      build_cmake googletest "$src" -Dgtest_disable_pthreads=ON -DBUILD_GMOCK=ON ;;
  esac
  echo "$recipe" > "$stamp_dir/$pkg.done"
done
