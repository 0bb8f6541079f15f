#!/usr/bin/env bash
# The Windows game in a real window under Wine on a virtual X display (tests/window_check.sh): the
# menu shows, a close request asks, YES ends the game, and Config.cfg is written beside the game.
#   smoke_wine.sh GAME_FOLDER [SCREENSHOT.png]
# GAME_FOLDER holds Gulpwater.exe, its DLLs, Data/, Sound/ and Fonts/ (an unpacked zip or the
# cross build's folder). Exit 77 (skipped) when the archives are not there.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
folder=$(cd "$1" && pwd)
shot=${2:-}
[ -f "$folder/Data/MData.dxg" ] || { echo "skipped: no archives in $folder"; exit 77; }

# A private copy of the folder, so Config.cfg starts fresh.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/game"
cp "$folder"/Gulpwater.exe "$folder"/*.dll "$work/game/"
for d in Data Sound Fonts; do ln -s "$folder/$d" "$work/game/$d"; done
status=0
(cd "$work/game" && bash "$here/tests/window_check.sh" "$work/shots" "$here/scripts/wine-run.sh" ./Gulpwater.exe) || status=$?
if [ -n "$shot" ]; then
  [ -f "$work/shots/menu.png" ] && cp "$work/shots/menu.png" "$shot"
  [ -f "$work/shots/exit.png" ] && cp "$work/shots/exit.png" "${shot%.png}-exit.png"
fi
[ "$status" -eq 0 ] || exit 1
size=$(stat -c %s "$work/game/Config.cfg" 2>/dev/null || echo missing)
[ "$size" = 184 ] || { echo "FAIL: Config.cfg is $size bytes, not 184"; exit 1; }
echo "PASS: Gulpwater.exe under Wine: menu drawn, close asked, YES ended the game, Config.cfg written"
