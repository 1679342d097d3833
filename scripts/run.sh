#!/usr/bin/env bash
# Installs what is missing, builds, and starts Kestrova under Wine: on the desktop when there is
# a display; otherwise on a virtual one, where it presses "Update" and saves a screenshot.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
source scripts/wine-env.sh
if [ -n "${DISPLAY:-}" ]; then
  wine_prefix
  exec wine build/win32/kestrova.exe
fi
wine_virtual_display
trap wine_stop EXIT
wine_prefix
shot="$PWD/build/screenshot.png"
wine build/win32/tests/e2e/kestrova_shot.exe build/win32/kestrova.exe
import -window root png:- | convert - -trim +repage "$shot"
echo "screenshot: $shot"
