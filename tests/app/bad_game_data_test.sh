#!/usr/bin/env bash
# An unsound cars or themes file stops the game before anything runs, as an unsound track does: exit
# status 1 and "rushvale: FILE: FIELD: what is wrong", for a whole game and for a quick race alike.
#   bad_game_data_test.sh BUILD/rushvale SOURCE/data
set -u
game="$1"
shipped="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
echo "frames 1" >"$work/one_frame.rvs"

# check FILE SED-EDIT EXPECTED-ERROR
check() {
  local file="$1" edit="$2" want="$3"
  rm -rf "$work/data" && cp -r "$shipped" "$work/data"
  sed -i "$edit" "$work/data/$file"
  if cmp -s "$shipped/$file" "$work/data/$file"; then
    fail "$file: the edit '$edit' changed nothing"
    return
  fi
  for run in "--race-now --level 2 --car 1 --autopilot --headless" "--headless --script $work/one_frame.rvs"; do
    # shellcheck disable=SC2086
    RUSHVALE_GAME_DATA="$work/data" "$game" $run --data-dir "$work/saved" >"$work/out" 2>"$work/err"
    status=$?
    [ "$status" -eq 1 ] || fail "$file ($edit), $run: exit status $status, expected 1"
    grep -qxF "rushvale: $work/data/$file: $want" "$work/err" ||
      fail "$file ($edit), $run: no 'rushvale: $work/data/$file: $want' in: $(tail -n 2 "$work/err")"
  done
}

check cars.json 's/"rung": 3, "mass": 950/"rung": 3, "mass": "heavy"/' 'cars[2].handling.mass: must be a number'
check cars.json 's/"level2": [0-9.]*, //' 'opponentBestRung.level2: missing'
check themes.json '/"level7"/,/}/ s/"fogEnd": [0-9]*/"fogEnd": 10/' 'level7.fogEnd: must be beyond fogStart (180)'

# The shipped files start the game.
RUSHVALE_GAME_DATA="$shipped" "$game" --headless --script "$work/one_frame.rvs" --data-dir "$work/saved" \
  >"$work/out" 2>"$work/err" || fail "the shipped data did not start the game: $(tail -n 2 "$work/err")"

exit "$failures"
