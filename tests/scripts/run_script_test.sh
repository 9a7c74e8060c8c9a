#!/usr/bin/env bash
# Runs one session script headless in a fresh data directory and checks its outcome against the
# script's own header lines:
#   # expect-exit: N          the exit status (default 0)
#   # expect-output: TEXT     TEXT appears in what the run wrote (stdout and stderr together)
#   # args: ...               extra command-line arguments
#   # data-file: NAME FILE    FILE (relative to the script's folder) copied into the data directory as
#                             NAME before the run
set -uo pipefail

game="$(realpath "$1")"
script="$(realpath "$2")"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
# Screenshots are taken by name, relative to where the game runs: into the scratch folder.
mkdir "$data/files"
cd "$data/files" || exit 1

want_exit=$(sed -n 's/^# expect-exit: *//p' "$script" | head -n1)
want_exit=${want_exit:-0}
read -r -a extra <<<"$(sed -n 's/^# args: *//p' "$script" | head -n1)"

mkdir -p "$data/progress"
while read -r name file; do
  cp "$(dirname "$script")/$file" "$data/progress/$name"
done < <(sed -n 's/^# data-file: *//p' "$script")

output=$("$game" --headless --script "$script" --data-dir "$data/progress" "${extra[@]}" 2>&1)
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
