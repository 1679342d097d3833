#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test suite: the native unit tests (plain and
# with sanitizers), the fuzz targets for a few seconds, then the Windows tests under Wine on a
# virtual display. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

echo "== native tests"
ctest --test-dir build/native --output-on-failure

echo "== native tests with address and undefined-behaviour sanitizers"
cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=Debug -DKESTROVA_SANITIZE=ON >/dev/null
cmake --build build/sanitize -j "$(nproc)" --target unit_tests
ctest --test-dir build/sanitize --output-on-failure

echo "== fuzz targets, briefly (FUZZ_SECONDS=3600 scripts/fuzz.sh for a long run)"
FUZZ_SECONDS="${FUZZ_SECONDS:-5}" scripts/fuzz.sh

echo "== Windows tests under Wine"
source scripts/wine-env.sh
wine_virtual_display
trap wine_stop EXIT
wine_prefix
ctest --test-dir build/win32 --output-on-failure
