#!/usr/bin/env bash
# The quick race as a whole process: without --data-dir it leaves every place saved progress could
# live exactly as it was (nothing created, nothing changed), with --data-dir it uses that store, and a
# race drawn offscreen ends on SIGTERM and SIGINT within a second with status 128 + the signal.
#   quick_race_process_test.sh BUILD/rushvale
set -u
game="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
race() {
  "$game" --race-now --level 1 --car 1 --autopilot --headless "$@" >"$work/out.json" 2>"$work/err.txt"
}
# Every file under the folder with its size, time and contents.
snapshot() {
  (cd "$1" && find . -printf '%p %s %T@\n' | sort && find . -type f -exec sha256sum {} + | sort)
}

# --- saved progress ---
saved="$work/saved/rushvale"
if ! race --data-dir "$saved" || [ ! -s "$saved/progress.sqlite3" ]; then
  fail "a quick race with --data-dir did not keep its progress in $saved"
  cat "$work/err.txt" >&2
fi
before="$(snapshot "$work/saved")"
# Each way the game finds the player's data directory when --data-dir is not given.
for where in XDG_DATA_HOME RUSHVALE_DATA_DIR HOME; do
  home="$work/home-$where"
  mkdir -p "$home"
  case "$where" in
    XDG_DATA_HOME) env=(HOME="$home" XDG_DATA_HOME="$work/saved") ;;
    RUSHVALE_DATA_DIR) env=(HOME="$home" RUSHVALE_DATA_DIR="$saved") ;;
    HOME) env=(HOME="$home") ;;
  esac
  if ! env -u XDG_DATA_HOME -u RUSHVALE_DATA_DIR "${env[@]}" "$game" --race-now --level 1 --car 1 \
    --autopilot --headless >"$work/out.json" 2>"$work/err.txt"; then
    fail "a quick race found by $where did not finish"
    cat "$work/err.txt" >&2
  fi
  grep -q '"finished":true' "$work/out.json" || fail "a quick race found by $where printed no finished race"
  [ "$(snapshot "$work/saved")" = "$before" ] || fail "a quick race found by $where changed $saved"
  [ -z "$(ls -A "$home")" ] || fail "a quick race found by $where created $(cd "$home" && find . -mindepth 1 | head -3)"
done

# --- stopping a drawn race ---
for signal in TERM INT; do
  number="$(kill -l "$signal")"
  "$game" --race-now --level 10 --car 1 --autopilot --headless --render offscreen --width 320 --height 240 \
    >"$work/drawn.json" 2>"$work/drawn.txt" &
  pid=$!
  # Well into the race: the window is open and frames are being drawn.
  sleep 2
  if ! kill -0 "$pid" 2>/dev/null; then
    fail "the drawn race ended before SIGTERM was sent"
    cat "$work/drawn.txt" >&2
    continue
  fi
  kill "-$signal" "$pid"
  ended=0
  for _ in $(seq 20); do
    sleep 0.05
    if ! kill -0 "$pid" 2>/dev/null; then
      ended=1
      break
    fi
  done
  if [ "$ended" = 0 ]; then
    fail "a drawn quick race was still running 1 s after SIG$signal"
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    continue
  fi
  wait "$pid"
  status=$?
  [ "$status" = $((128 + number)) ] || fail "a drawn quick race ended by SIG$signal exited with $status, not $((128 + number))"
done

# --sound-file: the race's sound, rendered with no device, as a WAVE file as long as the race.
if "$game" --race-now --level 1 --car 1 --autopilot --headless --sound-file "$work/race.wav" > "$work/sound.json"; then
  header=$(head -c 12 "$work/race.wav" | tr -d '\0' | tr -c 'A-Z' '.')
  case "$header" in
    RIFF*WAVE) ;;
    *) fail "--sound-file wrote no WAVE file (it begins '$header')" ;;
  esac
  # 48 kHz stereo float: 384000 bytes a second of the race's simulated time.
  bytes=$(stat -c %s "$work/race.wav")
  simulated=$(sed -n 's/.*"simulatedSeconds":\([0-9.]*\).*/\1/p' "$work/sound.json")
  expected=$(awk -v s="$simulated" 'BEGIN { printf "%d", s * 384000 }')
  off=$(( bytes - expected ))
  [ "${off#-}" -lt 4000 ] || fail "--sound-file wrote $bytes bytes for $simulated s of race (expected about $expected)"
else
  fail "a quick race with --sound-file failed"
fi

if [ "$failures" != 0 ]; then
  exit 1
fi
echo "quick race process: all checks held"
