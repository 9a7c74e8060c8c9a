#!/usr/bin/env bash
# The settings screen's choices kept across a restart: a run rebinds STEER LEFT to J and sets the
# difficulty and a volume; the next run of the same game shows them, and J steers while Left does not.
# A settings.json nobody changed is left byte for byte as it was.
set -uo pipefail
game="$1"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cat >"$dir/first.rvs" <<'RVS'
scene Menu
wait 1.5
click OnSettingsCall
wait 3.5
click OnSettingsOpen
frames 1
click OnDifficulty
click MusicVolumeDown
click OnControlsOpen
frames 1
click OnRebindSteerLeft
frames 1
key J
frames 2
expect text OnRebindSteerLeftText "J"
RVS
cat >"$dir/second.rvs" <<'RVS'
expect settings difficulty hard
expect settings musicVolume 90
scene Menu
wait 1.5
click OnSettingsCall
wait 3.5
click OnSettingsOpen
frames 1
expect text OnDifficultyText "HARD"
expect text MusicVolumeValue "90 %"
click OnControlsOpen
frames 1
expect text OnRebindSteerLeftText "J"
expect settings file unchanged
prefs set SelectedPlayerCar int 2
scene Gameplay1
wait 6
hold Left 1
print car
hold J 1
print car
RVS
"$game" --headless --data-dir "$dir/data" --script "$dir/first.rvs" >"$dir/first.out" 2>&1 || { cat "$dir/first.out"; fail "the first run"; }
[ -f "$dir/data/settings.json" ] || fail "no settings.json was written"
grep -q '"J"' "$dir/data/settings.json" || fail "settings.json does not hold the J binding: $(cat "$dir/data/settings.json")"
"$game" --headless --data-dir "$dir/data" --auto-accelerate --script "$dir/second.rvs" >"$dir/second.out" 2>&1 ||
  { cat "$dir/second.out"; fail "the second run"; }
grep -q '"position":\[-3.0,0.3,28.2\]' "$dir/second.out" || { grep '"car"' "$dir/second.out"; fail "Left still steers"; }
grep -q '"position":\[-8.1,0.3,53.9\]' "$dir/second.out" || { grep '"car"' "$dir/second.out"; fail "J does not steer"; }
echo "PASS"
