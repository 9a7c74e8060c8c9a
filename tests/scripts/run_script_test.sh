#!/usr/bin/env bash
# Runs one session script headless in a fresh data directory and checks its outcome against the
# script's own header lines:
#   # expect-exit: N          the exit status (default 0)
#   # expect-output: TEXT     TEXT appears in what the run wrote (stdout and stderr together)
#   # args: ...               extra command-line arguments
#   # data-file: NAME FILE    FILE (relative to the script's folder) copied into the data directory as
#                             NAME before the run
set -uo pipefail

game="$1"
script="$2"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT

want_exit=$(sed -n 's/^# expect-exit: *//p' "$script" | head -n1)
want_exit=${want_exit:-0}
read -r -a extra <<<"$(sed -n 's/^# args: *//p' "$script" | head -n1)"

while read -r name file; do
  cp "$(dirname "$script")/$file" "$data/$name"
done < <(sed -n 's/^# data-file: *//p' "$script")

output=$("$game" --headless --script "$script" --data-dir "$data" "${extra[@]}" 2>&1)
status=$?

failed=0
if [ "$status" -ne "$want_exit" ]; then
  echo "FAIL: exit status $status, expected $want_exit"
  failed=1
fi
while IFS= read -r want; do
  if ! grep -qF -- "$want" <<<"$output"; then
    echo "FAIL: output lacks: $want"
    failed=1
  fi
done < <(sed -n 's/^# expect-output: //p' "$script")

if [ "$failed" -ne 0 ]; then
  echo "--- output of $script ---"
  echo "$output"
fi
exit "$failed"
