#!/usr/bin/env bash
# Runs a Windows console program under Wine, headless, in a prefix of the
# build's own:  wine-run.sh <prefix> boot | stop | <program.exe> [args...]
# boot makes the prefix (once, before the tests); stop ends its wineserver.
# With wine64 installed the prefix is 64-bit and runs 32-bit programs too.
set -euo pipefail
prefix=$1
shift
export WINEPREFIX=$prefix
export WINEDEBUG=-all
# No Mono or Gecko installers, no display: console programs need neither.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
case $1 in
  boot)
    mkdir -p "$prefix"
    wine wineboot --init
    wineserver --wait
    ;;
  stop)
    wineserver --kill 2>/dev/null || true
    ;;
  *)
    exec wine "$@"
    ;;
esac
