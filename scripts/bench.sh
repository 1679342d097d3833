#!/usr/bin/env bash
# Runs the whole benchmark: builds what it needs, runs the native micro-benchmark of the rebuild
# on the simulated desktop, then measures the real kestrova.exe under Wine on a virtual display
# of its own against the floor programs, and prints the tables. Not a test: it asserts nothing.
#   scripts/bench.sh [--probe] [runner options: --sizes=250,1000,4000 --presses=7 --opens=5
#                    --starts=15 --keep-open=100 --keep-rounds=3]
# --probe then looks for the most windows the window system takes, with a Wine of its own: under
# Wine 8 its server crashes there, taking every program of that Wine with it.
set -euo pipefail
cd "$(dirname "$0")/.."
probe=false
runner_args=()
for a in "$@"; do
  if [ "$a" = --probe ]; then probe=true; else runner_args+=("$a"); fi
done
jobs=$(nproc)
native=build/bench-native  # the presets' build folders
win32=build/bench-win32

for preset in bench-native bench-win32; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs" >/dev/null
done

echo "== native: the rebuild on the simulated desktop"
"$native/bench/bench_rebuild" --benchmark_min_time=0.5

stripped=$(mktemp)
i686-w64-mingw32-strip -o "$stripped" "$win32/kestrova.exe"
size=$(stat -c %s "$stripped")
rm -f "$stripped"

echo "== Wine: kestrova.exe against the floor"
export KESTROVA_WINEPREFIX="$PWD/build/bench-prefix"
source scripts/wine-env.sh
wine_virtual_display
trap wine_stop EXIT
wine_prefix

# The window server on one processor of those this script may use, the runner with every
# program it starts on another and the display on a third: the two programs measured take turns
# on the same processor, and nothing they wait for moves between processors while a press is
# timed. (On a shared machine the spread between presses of one program was 20-35 % unpinned, a
# few per cent so.)
cpus=()
IFS=, read -ra ranges <<<"$(taskset -pc $$ | sed 's/.*: //')"
for r in "${ranges[@]}"; do
  for ((c = ${r%-*}; c <= ${r#*-}; c++)); do cpus+=("$c"); done
done
pin=()
if [ "${#cpus[@]}" -ge 2 ]; then
  wineserver -p5  # up now, to be pinned; the runner keeps it up from its start
  server=""
  for _ in $(seq 50); do
    for pid in $(pgrep wineserver || true); do
      if grep -qzx "WINEPREFIX=$WINEPREFIX" "/proc/$pid/environ" 2>/dev/null; then server=$pid; fi
    done
    [ -n "$server" ] && break
    sleep 0.1
  done
  if [ -n "$server" ]; then
    taskset -pc "${cpus[0]}" "$server" >/dev/null
    pin=(taskset -c "${cpus[1]}")
    echo "   the window server on processor ${cpus[0]}, the programs on ${cpus[1]}"
    if [ "${#cpus[@]}" -ge 3 ]; then
      taskset -pc "${cpus[2]}" "$xvfb_pid" >/dev/null
      echo "   the display on processor ${cpus[2]}"
    fi
  fi
fi

${pin[@]+"${pin[@]}"} wine "$win32/bench/bench_runner.exe" \
  --kestrova="$PWD/$win32/kestrova.exe" --floor="$PWD/$win32/bench/bench_floor.exe" \
  --minimal="$PWD/$win32/bench/bench_minimal.exe" --desktop="$PWD/$win32/bench/bench_desktop.exe" \
  --stripped="$size" ${runner_args[@]+"${runner_args[@]}"}
wineserver -w

if $probe; then
  echo "== the window system's limit"
  log=$(mktemp)
  timeout 900 wine "$win32/bench/bench_desktop.exe" probe >"$log" 2>&1 || true
  tail -n 2 "$log"
  rm -f "$log"
  # A crashed server leaves the prefix's other programs behind; they are ours, by their prefix.
  for pid in $(pgrep -f 'winedevice|explorer|services|plugplay|rpcss|svchost' || true); do
    if grep -qzx "WINEPREFIX=$WINEPREFIX" "/proc/$pid/environ" 2>/dev/null; then
      kill "$pid" 2>/dev/null || true
    fi
  done
fi
