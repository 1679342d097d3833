#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test suite: the native unit tests (plain and
# with sanitizers), the fuzz targets for a few seconds, the Windows sources built by clang as a
# second compiler (warnings are errors), then the Windows tests under Wine on a virtual display.
# Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

echo "== native tests"
ctest --preset native

echo "== native tests with address and undefined-behaviour sanitizers"
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize -j "$(nproc)"
ctest --preset sanitize

echo "== fuzz targets, briefly (FUZZ_SECONDS=3600 scripts/fuzz.sh for a long run)"
FUZZ_SECONDS="${FUZZ_SECONDS:-5}" scripts/fuzz.sh

echo "== the Windows sources built by clang, warnings as errors (linked by MinGW's g++)"
cmake --preset win32-clang >/dev/null
# GNU ld notes every typeinfo name of the C++ runtime that clang's objects also carry, unpadded:
# "duplicate section ... has different size". The same bytes; that note alone is left out.
cmake --build --preset win32-clang -j "$(nproc)" 2>&1 >/dev/null |
  { grep -v "duplicate section .* has different size" || true; } >&2

echo "== Windows tests under Wine"
source scripts/wine-env.sh
wine_virtual_display
trap wine_stop EXIT
wine_prefix
ctest --preset win32
echo "== the clang-built unit and win32 tests under Wine"
ctest --preset win32-clang
