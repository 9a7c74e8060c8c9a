#!/usr/bin/env bash
# Installs the build into a fresh prefix (a folder name with a space in it), checks what went where,
# and races the installed game from another folder with no trace of the build tree in its
# environment; then moves the prefix whole and races again.
#   install_test.sh CMAKE BUILD_DIR
set -u
cmake="$1"
build="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

prefix="$work/pre fix"
if ! "$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
  cat "$work/install.log" >&2
  fail "cmake --install failed"
  exit 1
fi
for file in bin/rushvale share/rushvale/tracks/level1.json share/rushvale/tracks/level10.json \
  share/rushvale/ads.json share/applications/rushvale.desktop \
  share/icons/hicolor/48x48/apps/rushvale.png share/icons/hicolor/256x256/apps/rushvale.png; do
  [ -s "$prefix/$file" ] || fail "nothing installed at $file"
done
grep -q '^Exec=rushvale$' "$prefix/share/applications/rushvale.desktop" || fail "the desktop entry does not start rushvale"
[ "$(head -c 8 "$prefix/share/icons/hicolor/48x48/apps/rushvale.png" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] ||
  fail "the 48x48 icon is not a PNG"

# Raced from an unrelated folder, with home and every game variable pointing nowhere of the build's.
elsewhere="$work/elsewhere"
mkdir -p "$elsewhere/home"
race() {
  (cd "$elsewhere" && env -u RUSHVALE_GAME_DATA -u RUSHVALE_DATA_DIR -u XDG_DATA_HOME -u XDG_CONFIG_HOME \
    HOME="$elsewhere/home" "$1/bin/rushvale" --race-now --level 1 --car 1 --autopilot --headless \
    >"$work/out.json" 2>"$work/err.txt")
}
for where in "$prefix" "$work/moved"; do
  [ "$where" = "$prefix" ] || mv "$prefix" "$where"
  if ! race "$where"; then
    fail "the game installed in $where did not race"
    cat "$work/err.txt" >&2
  fi
  grep -q '"finished":true' "$work/out.json" || fail "the game installed in $where printed no finished race"
done
# Without its data the installed game says where it looked.
rm -rf "$work/moved/share/rushvale"
if race "$work/moved"; then
  fail "the game raced without its data"
fi
grep -qF "looked in $work/moved/bin/data, $work/moved/data, $work/moved/share/rushvale" "$work/err.txt" ||
  fail "the missing data was not reported with where it was looked for: $(cat "$work/err.txt")"
[ -z "$(ls -A "$elsewhere/home")" ] || fail "the installed game wrote into its home: $(cd "$elsewhere/home" && find . | head -3)"
exit $((failures > 0))
