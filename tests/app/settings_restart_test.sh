#!/usr/bin/env bash
# The settings screen's choices kept across a restart: a run rebinds STEER LEFT to J and sets the
# difficulty and a volume; the next run of the same game shows them, and J steers while Left does not.
# A settings.json nobody changed is left byte for byte as it was. A choice the command line makes for
# one run is in force for that run, before and after the player changes another setting, and never
# reaches the file: the file keeps its own value for that key.
set -uo pipefail
game="$1"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
# From the menu to the settings screen, as a player taps their way there (the panel swings in first).
open_settings='scene Menu
wait 1.5
click OnSettingsCall
wait 3.5
click OnSettingsOpen'

cat >"$dir/first.rvs" <<RVS
$open_settings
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
cat >"$dir/second.rvs" <<RVS
expect settings difficulty hard
expect settings musicVolume 90
$open_settings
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
# Each override: the flag, the key it lays over, the file's own value, and what the settings screen
# shows for it while it is in force ("" where the screen shows nothing of it).
overrides=(
  '--auto-accelerate|autoAccelerate|false|OnAutoAccelerateText ON'
  '--steering-assist|steeringAssist|false|OnSteeringAssistText ON'
  '--difficulty easy|difficulty|"hard"|OnDifficultyText EASY'
  '--quality low|quality|"medium"|'
)
for row in "${overrides[@]}"; do
  IFS='|' read -r flag key own shown <<<"$row"
  data="$dir/override-$key"
  mkdir -p "$data"
  printf '{\n  "%s": %s\n}\n' "$key" "$own" >"$data/settings.json"
  shownLine=""
  [ -n "$shown" ] && shownLine="expect text ${shown% *} \"${shown##* }\""
  cat >"$data/run.rvs" <<RVS
$open_settings
frames 1
$shownLine
click MusicVolumeDown
click OnSettingsClose
frames 1
click OnSettingsOpen
frames 1
$shownLine
expect settings musicVolume 90
expect settings $key $own
RVS
  # shellcheck disable=SC2086 # the flag and its value are two words
  "$game" --headless --data-dir "$data" $flag --script "$data/run.rvs" >"$data/out" 2>&1 ||
    { cat "$data/out"; fail "the run with $flag"; }
  grep -q '"musicVolume": 90' "$data/settings.json" || fail "$flag: the volume change was not kept: $(cat "$data/settings.json")"
  grep -q "\"$key\": $own" "$data/settings.json" ||
    fail "$flag was written into settings.json: $(cat "$data/settings.json")"
done
echo "PASS"
