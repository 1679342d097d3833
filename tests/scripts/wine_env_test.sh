#!/usr/bin/env bash
# scripts/wine-env.sh fails loudly: a virtual display that does not answer and a Wine prefix that
# was not made are errors, and a prefix is marked ready only when every step of its making
# succeeded. Stand-ins for Xvfb, wineboot, wine and wineserver play each case.
set -uo pipefail
env_script="${1:-$(cd "$(dirname "$0")/../.." && pwd)/scripts/wine-env.sh}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# fake NAME BODY: a stand-in program in the folder put first on PATH.
fake() { printf '#!/bin/sh\n%s\n' "$2" >"$work/bin/$1"; chmod +x "$work/bin/$1"; }

# expect WANT NAME COMMANDS: runs COMMANDS after sourcing the script, in a fresh shell with the
# stand-ins first on PATH; WANT is ok or fail.
expect() {
  local want="$1" name="$2" fn="$3" got
  if (PATH="$work/bin:$PATH" KESTROVA_WINEPREFIX="$work/prefix" bash -c \
        "set -euo pipefail; source '$env_script'; $fn; echo \"DISPLAY=\${DISPLAY:-}\"" \
        >"$work/out" 2>&1); then got=ok; else got=fail; fi
  if [ "$got" != "$want" ]; then
    echo "FAILED: $name: wanted $want, got $got"; sed 's/^/  | /' "$work/out"; failures=1
  else
    echo "ok: $name"
  fi
}

reset() { rm -rf "$work/bin" "$work/prefix"; mkdir -p "$work/bin"; }

reset
fake Xvfb 'exit 1'
expect fail "a display server that ends without a display" wine_virtual_display

reset
fake Xvfb 'echo 987 >&3; exec sleep 30'
fake xdpyinfo 'exit 1'
expect fail "a display that does not answer" wine_virtual_display

reset
fake Xvfb 'echo 987 >&3; exec sleep 30'
fake xdpyinfo 'exit 0'
fake wineserver 'exit 0'
expect ok "a display that answers" "wine_virtual_display; wine_stop"
grep -qx 'DISPLAY=:987' "$work/out" || { echo "FAILED: the display answering is not the one used"; failures=1; }

# A prefix: wineboot makes system.reg, wine and wineserver succeed unless told.
prefix_fakes() {
  fake wineboot "${1:-touch \"\$WINEPREFIX/system.reg\"}"
  fake wine "${2:-exit 0}"
  fake wineserver 'exit 0'
}
reset; prefix_fakes
expect ok "a prefix made" wine_prefix
[ -f "$work/prefix/.kestrova-ready" ] || { echo "FAILED: a prefix made is not marked ready"; failures=1; }

for c in "wineboot failing|exit 1|" "a setting refused|touch \"\$WINEPREFIX/system.reg\"|exit 1" \
         "no system.reg|exit 0|"; do
  IFS='|' read -r name boot wine <<<"$c"
  reset; prefix_fakes "$boot" "$wine"
  expect fail "prefix: $name" wine_prefix
  if [ -f "$work/prefix/.kestrova-ready" ]; then
    echo "FAILED: prefix: $name: marked ready"; failures=1
  fi
done
exit "$failures"
