#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test suite: the Windows tests under Wine on a
# virtual display, the native unit tests (plain and with sanitizers), the fuzz targets for a few
# seconds, the Windows sources built by clang as a second compiler (warnings are errors) and its
# unit and win32 tests under Wine. Exits non-zero on any failure.
#
# The Windows build comes first, so that its tests under Wine (which wait on the program more
# than they compute) run while the other presets build beside them, niced: those take only the
# processor time Wine leaves, and the end-to-end tests keep the display to themselves.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --no-build
mkdir -p build
jobs=$(nproc)
build() {
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1" -j "$jobs"
}

source scripts/wine-env.sh
wine_virtual_display
trap wine_stop EXIT
# The prefix is made while the program builds; its log says what failed.
wine_prefix >build/wine-prefix.log 2>&1 &
prefix_pid=$!

echo "== the Windows build"
build win32
if ! wait "$prefix_pid"; then
  cat build/wine-prefix.log >&2
  exit 1
fi

echo "== Windows tests under Wine (their output follows when they are done)"
wine_log=build/win32-tests.log
ctest --preset win32 >"$wine_log" 2>&1 &
wine_pid=$!

# What runs beside the Wine tests stops them too when it fails.
trap 'kill "$wine_pid" 2>/dev/null || true; wait "$wine_pid" 2>/dev/null || true; wine_stop' EXIT
(
  renice -n 19 -p "$BASHPID" >/dev/null

  echo "== native tests"
  build native
  ctest --preset native

  echo "== native tests with address and undefined-behaviour sanitizers"
  build sanitize
  ctest --preset sanitize

  echo "== fuzz targets, briefly (FUZZ_SECONDS=3600 scripts/fuzz.sh for a long run)"
  FUZZ_SECONDS="${FUZZ_SECONDS:-5}" scripts/fuzz.sh

  echo "== the Windows sources built by clang, warnings as errors (linked by MinGW's g++)"
  cmake --preset win32-clang >/dev/null
  # GNU ld notes every typeinfo name of the C++ runtime that clang's objects also carry,
  # unpadded: "duplicate section ... has different size". The same bytes; that note alone is
  # left out.
  cmake --build --preset win32-clang -j "$jobs" 2>&1 >/dev/null |
    { grep -v "duplicate section .* has different size" || true; } >&2
)

echo "== Windows tests under Wine: their output"
wine_status=0
wait "$wine_pid" || wine_status=$?
trap wine_stop EXIT
cat "$wine_log"
[ "$wine_status" = 0 ] || exit "$wine_status"

echo "== the clang-built unit and win32 tests under Wine"
ctest --preset win32-clang
