#!/usr/bin/env bash
# Runs the whole benchmark: builds what it needs, runs the native micro-benchmark of the rebuild
# on the simulated desktop, then measures the real kestrova.exe under Wine on a virtual display
# of its own against the floor programs, and prints the tables. Not a test: it asserts nothing.
#   scripts/bench.sh [runner options, e.g. --sizes=250,1000 --presses=3 --probe]
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
native=build/bench-native
win32=build/bench-win32

cmake -S . -B "$native" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$native" -j "$jobs" --target bench_rebuild >/dev/null
cmake -S . -B "$win32" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake >/dev/null
cmake --build "$win32" -j "$jobs" --target bench_runner >/dev/null

echo "== native: the rebuild on the simulated desktop"
"$native/bench/bench_rebuild" --benchmark_min_time=0.5

stripped=$(mktemp)
i686-w64-mingw32-strip -o "$stripped" "$win32/kestrova.exe"
size=$(stat -c %s "$stripped")
rm -f "$stripped"

echo "== Wine: kestrova.exe against the floor"
export WINEPREFIX="$PWD/build/bench-prefix"
source scripts/wine-env.sh
wine_virtual_display
trap wine_stop EXIT
wine_prefix
wine "$win32/bench/bench_runner.exe" \
  --kestrova="$PWD/$win32/kestrova.exe" --floor="$PWD/$win32/bench/bench_floor.exe" \
  --minimal="$PWD/$win32/bench/bench_minimal.exe" --desktop="$PWD/$win32/bench/bench_desktop.exe" \
  --stripped="$size" "$@"
