#!/usr/bin/env bash
# A data directory the player may not write: the game starts on the saved game (its coins on the
# menu), says that progress will not be kept, and changes nothing there.
#   readonly_data_process_test.sh BUILD/rushvale SOURCE_DIR
set -u
game="$(realpath "$1")"
scripts="$(realpath "$2")/tests/app"
work="$(mktemp -d)"
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
chmod 755 "$work"
cat >"$work/save.rvs" <<'SCRIPT'
prefs set Coins int 4321
SCRIPT
cat >"$work/look.rvs" <<'SCRIPT'
scene Menu
frames 2
expect text CoinText "4321"
expect active Notice true
expect text Notice "PROGRESS WILL NOT BE SAVED"
SCRIPT
chmod 644 "$work"/*.rvs
"$game" --headless --script "$work/save.rvs" --data-dir "$work/data" >/dev/null 2>&1 || fail "saving the coins failed"
before=$(sha256sum "$work/data/progress.sqlite3")
chmod -R a-w "$work/data"
chmod a+rx "$work/data"
# Root writes anywhere: the game meets the directory as a player's account would.
run=()
if [ "$(id -u)" -eq 0 ]; then
  run=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
(cd "$work" && "${run[@]}" env HOME="$work" "$game" --headless --script "$work/look.rvs" --data-dir "$work/data") \
  >"$work/out.txt" 2>&1 || fail "the game on a read-only data directory: $(grep -v "^\[" "$work/out.txt" | head -c 600)"
[ "$(sha256sum "$work/data/progress.sqlite3")" = "$before" ] || fail "the saved game changed"
ls "$work/data" | grep -q corrupt && fail "the saved game was set aside"
exit $((failures > 0))
