#!/usr/bin/env bash
# Installs what building and testing need on Debian 12 (as root), then builds (not with
# --no-build: scripts/test.sh builds in an order of its own). Safe to run again: it installs only
# what is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

need=()
have() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
for p in cmake make g++ g++-mingw-w64-i686-posix googletest libgtest-dev libbenchmark-dev \
         wine wine32:i386 wine64 xvfb xauth imagemagick x11-utils clang libclang-rt-14-dev \
         fonts-wine fonts-liberation xdotool rapidjson-dev; do
  have "$p" || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi

[ "${1:-}" = --no-build ] && exit 0
exec scripts/build.sh
