#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/) with clang, libFuzzer and the address and undefined-behaviour
# sanitizers, then runs each for FUZZ_SECONDS seconds (10 unless told), all at once, starting
# from its checked-in seeds (fuzz/corpus/<target>/). FUZZ_SECONDS=0 runs the seeds only.
# Exits non-zero when a target crashes or breaks a property; the input that did it is kept as
# build/fuzz/crashes/<target>-crash-*, to be fixed and then checked in as a seed.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${FUZZ_SECONDS:-10}"
build=build/fuzz  # the fuzz preset's
targets=(strtoint gethandle nodetext baseformname inifile)

# A folder configured from fuzz/ alone, as the fuzz targets once were, is configured anew; its
# crashes and work corpus stay.
cache="$build/CMakeCache.txt"
if grep -qs '^CMAKE_HOME_DIRECTORY:INTERNAL=.*/fuzz$' "$cache"; then
  rm -rf "$cache" "$build/CMakeFiles"
fi
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)" >/dev/null
mkdir -p "$build/crashes"

run() {
  local target="$1" seeds="fuzz/corpus/$1"
  local options=(-timeout=10 -rss_limit_mb=2048 -print_final_stats=1
                 "-artifact_prefix=$build/crashes/$target-")
  [ -f "fuzz/$target.dict" ] && options+=("-dict=fuzz/$target.dict")
  if [ "$seconds" = 0 ]; then
    "$build/fuzz/fuzz_$target" "${options[@]}" "$seeds"/*
  else
    # New inputs go to a work folder, so the checked-in seeds change only by hand.
    mkdir -p "$build/corpus/$target"
    "$build/fuzz/fuzz_$target" "${options[@]}" -max_total_time="$seconds" -max_len=4096 \
      "$build/corpus/$target" "$seeds"
  fi
}

pids=()
for target in "${targets[@]}"; do
  run "$target" >"$build/$target.log" 2>&1 &
  pids+=($!)
done
failed=0
for i in "${!targets[@]}"; do
  target="${targets[$i]}"
  if wait "${pids[$i]}"; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/$target.log" | grep -o '[0-9]*$' || true)
    echo "fuzz_$target: ok${runs:+, $runs inputs}"
  else
    failed=1
    echo "fuzz_$target: FAILED (log: $build/$target.log)"
    grep -E 'property broken|^  [^ ]|ERROR: |runtime error|SUMMARY|Test unit written' "$build/$target.log" | head -20 || true
  fi
done
exit "$failed"
