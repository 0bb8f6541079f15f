#!/usr/bin/env bash
# The Windows game in a real window under Wine on a virtual X display: the window opens and shows
# the menu, a close request asks before quitting, YES ends the game and Config.cfg is written.
# Keeps the menu's screenshot when asked to.
#   smoke_wine.sh GAME_FOLDER [SCREENSHOT.png]
# GAME_FOLDER holds Gulpwater.exe, its DLLs, Data/, Sound/ and Fonts/ (an unpacked zip or the
# cross build's folder). Exit 77 (skipped) when the archives are not there.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
folder=$(cd "$1" && pwd)
shot=${2:-}
[ -f "$folder/Data/MData.dxg" ] || { echo "skipped: no archives in $folder"; exit 77; }
for tool in xvfb-run openbox xdotool wmctrl import convert; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/install-deps.sh)"; exit 1; }
done

# A private copy of the folder, so Config.cfg starts fresh.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/game"
cp "$folder"/Gulpwater.exe "$folder"/*.dll "$work/game/"
for d in Data Sound Fonts; do ln -s "$folder/$d" "$work/game/$d"; done

cat >"$work/inside.sh" <<'INNER'
#!/usr/bin/env bash
set -uo pipefail
work=$1
runner=$2
fail() { echo "FAIL: $*"; cat "$work/game.log" 2>/dev/null; kill -KILL "$pid" 2>/dev/null; exit 1; }
openbox >/dev/null 2>&1 &
sleep 0.5
xdotool mousemove 0 0
cd "$work/game"
GW_NO_MESSAGE_BOXES=1 SDL_AUDIODRIVER=dummy "$runner" ./Gulpwater.exe >"$work/game.log" 2>&1 &
pid=$!
win=""
for _ in $(seq 300); do
  win=$(xdotool search --name '^Gulpwater$' 2>/dev/null | head -1) && [ -n "$win" ] && break
  kill -0 "$pid" 2>/dev/null || fail "the game ended before its window appeared"
  sleep 0.1
done
[ -n "$win" ] || fail "no window named Gulpwater"
sleep 4  # start-up switches to full screen (fresh settings) and draws a few frames
import -window root "$work/menu.png"
mean=$(convert "$work/menu.png" -colorspace gray -format '%[fx:mean]' info:)
colours=$(convert "$work/menu.png" -format '%k' info:)
echo "menu screenshot: mean brightness $mean, $colours colours"
awk -v m="$mean" 'BEGIN { exit !(m > 0.05) }' || fail "the screen is black"
[ "$colours" -gt 200 ] || fail "the screen shows no picture ($colours colours)"
sleep 1
import -window root "$work/menu2.png"
diffpixels() { compare -metric AE -fuzz 5% "$1" "$2" null: 2>&1 || true; }
baseline=$(diffpixels "$work/menu.png" "$work/menu2.png")
wmctrl -c Gulpwater || fail "wmctrl could not ask the window to close"
sleep 2
kill -0 "$pid" 2>/dev/null || fail "the game quit on a close request without asking"
import -window root "$work/exit.png"
changed=$(diffpixels "$work/menu2.png" "$work/exit.png")
echo "pixels changed: $baseline in a second of menu, $changed by the close request"
awk -v c="$changed" -v b="$baseline" 'BEGIN { exit !(c + 0 > 2 * b + 2000) }' ||
  fail "no question appeared after the close request"
xdotool windowactivate --sync "$win" >/dev/null 2>&1 || true
xdotool key y
for _ in $(seq 150); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "the game did not end after YES"
wait "$pid"
rc=$?
[ "$rc" -eq 0 ] || fail "the game ended with status $rc"
exit 0
INNER
chmod +x "$work/inside.sh"

status=0
timeout -s KILL 150 xvfb-run -a -s "-screen 0 1024x768x24" "$work/inside.sh" "$work" "$here/scripts/wine-run.sh" || status=$?
[ -n "$shot" ] && [ -f "$work/menu.png" ] && cp "$work/menu.png" "$shot"
[ -n "$shot" ] && [ -f "$work/exit.png" ] && cp "$work/exit.png" "${shot%.png}-exit.png"
[ "$status" -eq 0 ] || { echo "FAIL: the run under Wine ended with status $status"; exit 1; }
size=$(stat -c %s "$work/game/Config.cfg" 2>/dev/null || echo missing)
[ "$size" = 184 ] || { echo "FAIL: Config.cfg is $size bytes, not 184"; exit 1; }
echo "PASS: Gulpwater.exe under Wine: menu drawn, close asked, YES ended the game, Config.cfg written"
