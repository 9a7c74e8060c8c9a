#!/usr/bin/env bash
# Builds the parsers' fuzzers (clang's libFuzzer with AddressSanitizer and UBSan, in their own build
# folder) and runs every one for a bounded time over its corpus in tests/fuzz/corpus/NAME, a few at
# once. What a run finds is kept in BUILD/found/NAME (new inputs) and BUILD/artifacts (a failing
# input, which fails the run); the repository's corpus is only read. Prints the executions per fuzzer.
#   tools/fuzz.sh [--seconds N] [--jobs N] [--build-dir DIR] [--only NAME]
# Without clang or libFuzzer it says so and exits 0 (the other builds still test everything else).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds=10
jobs=2
build="$root/build-fuzz"
only=""
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --jobs) jobs="$2"; shift 2 ;;
    --build-dir) build="$2"; shift 2 ;;
    --only) only="$2"; shift 2 ;;
    -h|--help) sed -n '2,7p' "$0"; exit 0 ;;
    *) echo "fuzz.sh: unknown option $1" >&2; exit 2 ;;
  esac
done

cxx="$(command -v clang++ || true)"
cc="$(command -v clang || true)"
if [ -z "$cxx" ] || [ -z "$cc" ] || ! echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }' |
    "$cxx" -x c++ -fsanitize=fuzzer - -o /dev/null 2>/dev/null; then
  echo "fuzz.sh: no clang with libFuzzer here (tools/setup.sh installs clang and libclang-rt-14-dev); fuzzers not run"
  exit 0
fi

# Warnings are not errors here: the clang build of the game and its warnings are CI's native clang
# build's business; this one only has to run the parsers.
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
if ! { cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER="$cc" \
         -DCMAKE_CXX_COMPILER="$cxx" -DRV_FUZZ=ON -DRV_BUILD_BENCH=OFF -DRV_WERROR=OFF &&
       cmake --build "$build" --target fuzzers -j"$jobs"; } >"$log" 2>&1; then
  cat "$log" >&2
  echo "fuzz.sh: building the fuzzers in $build failed" >&2
  exit 1
fi

mkdir -p "$build/artifacts" "$build/found" "$build/logs"
names=()
for program in "$build"/fuzz_*; do
  name="${program##*/fuzz_}"
  if [ -z "$only" ] || [ "$only" = "$name" ]; then
    names+=("$name")
  fi
done

# One fuzzer: new inputs go to found/NAME, the repository's corpus seeds it. Any single allocation
# over 200 MB counts as a fault: no file the game reads may ask for that much.
run_one() {
  local name="$1"
  mkdir -p "$build/found/$name"
  "$build/fuzz_$name" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=1536 -malloc_limit_mb=200 \
    -print_final_stats=1 -artifact_prefix="$build/artifacts/$name-" \
    "$build/found/$name" "$root/tests/fuzz/corpus/$name" >"$build/logs/$name.txt" 2>&1
}
export -f run_one
export build seconds root
status=0
printf '%s\n' "${names[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one {}' || status=1

printf '%-18s %12s %10s %s\n' fuzzer executions "exec/s" result
for name in "${names[@]}"; do
  file="$build/logs/$name.txt"
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$file" | tail -n1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$file" | tail -n1)
  result=ok
  if grep -q -E '^==[0-9]+==ERROR|^SUMMARY: |deadly signal|Test unit written' "$file"; then
    result="FAULT (see $file)"
    status=1
  fi
  printf '%-18s %12s %10s %s\n' "$name" "${runs:-?}" "${rate:-?}" "$result"
done
exit $status
