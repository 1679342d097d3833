# Sourced by the scripts that run Windows programs: a Wine prefix of our own under build/ and,
# with wine_virtual_display, an X display of its own. Each function fails (non-zero) with a
# message rather than leave a display or a prefix that does not work.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# The project's own prefix, whatever WINEPREFIX the shell has: the scripts change its settings
# and end its programs, which they must never do to a prefix of the user's. A script that wants
# another prefix of the project's sets KESTROVA_WINEPREFIX.
export WINEPREFIX="${KESTROVA_WINEPREFIX:-$root/build/wineprefix}"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="  # no Mono or Gecko installer prompts

# Makes the prefix once; it is marked ready only when every step of its making succeeded, so a
# failed one is made again next time instead of being used half made.
wine_prefix() {
  [ -f "$WINEPREFIX/.kestrova-ready" ] && return 0
  mkdir -p "$WINEPREFIX"
  local log="$WINEPREFIX/.kestrova-setup.log"
  # Without a window manager Wine waits up to 2 s on every hide of a managed window; and a
  # crash must end the process, not open a dialog that hangs the run.
  if ! { wineboot -i && wineserver -w &&
         wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f &&
         wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f &&
         wineserver -w && [ -f "$WINEPREFIX/system.reg" ]; } >"$log" 2>&1; then
    echo "wine_prefix: could not make the Wine prefix $WINEPREFIX; the end of $log:" >&2
    tail -n 20 "$log" >&2
    return 1
  fi
  touch "$WINEPREFIX/.kestrova-ready"
}

xvfb_pid=""
# Starts a virtual display of 1280 x 1024 and points DISPLAY at it; fails when the server does
# not answer within ten seconds.
wine_virtual_display() {
  local fd_file display=""
  fd_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fd_file" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    display=$(head -n1 "$fd_file")
    [ -n "$display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  rm -f "$fd_file"
  if [ -z "$display" ] || ! xdpyinfo -display ":$display" >/dev/null 2>&1; then
    echo "wine_virtual_display: Xvfb did not answer within 10 s" >&2
    kill "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
    return 1
  fi
  export DISPLAY=":$display"
}

wine_stop() {
  wineserver -k >/dev/null 2>&1 || true
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
}
