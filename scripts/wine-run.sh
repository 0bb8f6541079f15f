#!/usr/bin/env bash
# Runs a Windows program under Wine in the project's own Wine prefix (build-windows/wine, made on
# first use), quietly and without the Mono and Gecko installers. The cross build's tests use it as
# their emulator.   wine-run.sh PROGRAM.exe [ARGS...]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
export WINEPREFIX=${WINEPREFIX:-$here/build-windows/wine}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  # Two first uses at once (parallel tests) would both set the prefix up; one waits for the other.
  ( flock 9; [ -f "$WINEPREFIX/system.reg" ] || "$wine" wineboot -i >/dev/null 2>&1 ) 9>"$WINEPREFIX.lock"
fi
exec "$wine" "$@"
