#!/usr/bin/env bash
# Runs a Windows console program under Wine, headless, in a prefix of the
# build's own:  wine-run.sh <prefix> boot win32|win64 | stop | <program.exe> [args...]
# boot makes the prefix (once, before the tests), 64-bit where wine64 is
# installed, which runs 32-bit programs too; a prefix of the other kind, left
# from before, is made anew. stop ends its wineserver.
set -euo pipefail
prefix=$1
shift
export WINEPREFIX=$prefix
export WINEDEBUG=-all
# No Mono or Gecko installers, no display: console programs need neither.
# No debugger either: a program that faults ends with an error instead of
# waiting in winedbg, which would keep the wineserver, and the tests, waiting.
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
unset DISPLAY WAYLAND_DISPLAY
case $1 in
  boot)
    export WINEARCH=$2
    if [ -f "$prefix/system.reg" ] && ! grep -qx "#arch=$WINEARCH" "$prefix/system.reg"; then
      rm -rf "$prefix"
    fi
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
