#!/usr/bin/env bash
# Builds the Windows version (scripts/build-windows.sh) and tests it under Wine on a virtual
# display: the unit tests as .exe through CTest, the replays against the Linux build (same frames,
# same Config.cfg), and the real Gulpwater.exe from the unpacked zip in a window. Prints how long
# each part took. The menu's screenshot is left in build-windows/wine-menu.png.
set -euo pipefail
cd "$(dirname "$0")/.."
t0=$(date +%s)
bash scripts/build-windows.sh
t1=$(date +%s)
ctest --test-dir build-windows/game --output-on-failure -j"${JOBS:-$(nproc)}"
t2=$(date +%s)
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
(cd "$unpacked" && unzip -q "$OLDPWD/dist/gulpwater-windows-x64.zip")
bash tests/smoke_wine.sh "$unpacked/Gulpwater" build-windows/wine-menu.png
t3=$(date +%s)
echo "test-windows: build $((t1 - t0)) s, tests under Wine $((t2 - t1)) s, the zip's game in a window $((t3 - t2)) s"
