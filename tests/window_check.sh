#!/usr/bin/env bash
# Runs the game in a real window on a virtual X display with a window manager and checks what a
# player sees: the window opens on the menu (a picture, not black), a close request asks before
# quitting, YES ends the game with status 0. Leaves menu.png and exit.png in SHOT_DIR.
#   window_check.sh SHOT_DIR COMMAND [ARGS...]     (run from the folder the game should start in)
set -euo pipefail
shots=$(mkdir -p "$1" && cd "$1" && pwd)
shift
for tool in xvfb-run openbox xdotool wmctrl import convert compare; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/install-deps.sh)"; exit 1; }
done
if [ "${GW_INSIDE_DISPLAY:-}" != 1 ]; then
  status=0
  GW_INSIDE_DISPLAY=1 timeout -s KILL 150 xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$shots" "$@" || status=$?
  [ "$status" -eq 0 ] || echo "FAIL: the run under the virtual display ended with status $status"
  exit "$status"
fi

log=$shots/game.log
fail() { echo "FAIL: $*"; cat "$log" 2>/dev/null; kill -KILL "$pid" 2>/dev/null; exit 1; }
source "$(dirname "$0")/window_lib.sh"
openbox >/dev/null 2>&1 &
sleep 0.5
xdotool mousemove 0 0  # keep the pointer off the menu buttons
GW_NO_MESSAGE_BOXES=1 SDL_AUDIODRIVER=dummy "$@" >"$log" 2>&1 &
pid=$!
wait_for_window 300
sleep 4  # start-up switches to full screen (fresh settings) and draws a few frames
import -window root "$shots/menu.png"
mean=$(convert "$shots/menu.png" -colorspace gray -format '%[fx:mean]' info:)
colours=$(convert "$shots/menu.png" -format '%k' info:)
echo "menu screenshot: mean brightness $mean, $colours colours"
awk -v m="$mean" 'BEGIN { exit !(m > 0.05) }' || fail "the screen is black"
[ "$colours" -gt 200 ] || fail "the screen shows no picture ($colours colours)"
# The menu moves by itself (bubbles, highlights): what a second changes is the baseline.
sleep 1
import -window root "$shots/menu2.png"
diffpixels() { compare -metric AE -fuzz 5% "$1" "$2" null: 2>&1 || true; }
baseline=$(diffpixels "$shots/menu.png" "$shots/menu2.png")
wmctrl -c Gulpwater || fail "wmctrl could not ask the window to close"
sleep 2
kill -0 "$pid" 2>/dev/null || fail "the game quit on a close request without asking"
import -window root "$shots/exit.png"
changed=$(diffpixels "$shots/menu2.png" "$shots/exit.png")
echo "pixels changed: $baseline in a second of menu, $changed by the close request"
awk -v c="$changed" -v b="$baseline" 'BEGIN { exit !(c + 0 > 2 * b + 2000) }' ||
  fail "no question appeared after the close request"
xdotool windowactivate --sync "$win" >/dev/null 2>&1 || true
xdotool key y
expect_clean_end 150 "after YES"
exit 0
