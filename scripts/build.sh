#!/usr/bin/env bash
# Builds the native tests (build/native) and the Windows program with its tests (build/win32),
# from the configurations of CMakePresets.json.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
for preset in native win32; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done
echo "built: build/win32/kestrova.exe"
