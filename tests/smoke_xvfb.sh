#!/usr/bin/env bash
# Real-window smoke test: starts the game under a virtual X display with a window manager, checks
# that the menu is drawn, that the window does not keep rewriting its size hints, that a close
# request asks before quitting, that YES ends the program cleanly with its settings written, and
# that a window destroyed by another program ends the game the same way. Exit 77 (skipped) when
# the game's archives are not built or the program does not open the SDL window yet.
#   smoke_xvfb.sh GAME_EXECUTABLE RUNTIME_DIR
set -euo pipefail
exe=$(readlink -f "$1")
runtime=$(readlink -f "$2")

if [ ! -f "$runtime/Data/MData.dxg" ]; then
  echo "skipped: $runtime/Data/MData.dxg is not there (build with the assets)"
  exit 77
fi
# The type name of the SDL platform is in every program built on it (run-time type information).
if ! grep -aq 12TSdlPlatform "$exe"; then
  echo "skipped: $exe does not run on the SDL platform yet"
  exit 77
fi
for tool in xvfb-run openbox xdotool wmctrl import convert; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/install-deps.sh)"; exit 1; }
done

# A private copy of the program folder, so Config.cfg starts fresh and the build stays untouched.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$exe" "$work/"
for d in Data Sound Fonts; do
  [ -d "$runtime/$d" ] && cp -r "$runtime/$d" "$work/"
done

# First start, fresh settings, full screen: the menu, the close question and YES (shared with the
# other real-window checks).
(cd "$work" && bash "$(dirname "$0")/window_check.sh" "$work/shots" "$work/$(basename "$exe")") || exit 1
[ "$(stat -c %s "$work/Config.cfg" 2>/dev/null)" = 184 ] || { echo "FAIL: Config.cfg was not written at the end"; exit 1; }

cat >"$work/inside.sh" <<'INNER'
#!/usr/bin/env bash
# Runs inside the virtual display.
set -uo pipefail
work=$1
game=$2
fail() { echo "FAIL: $*"; cat "$work/game.log" 2>/dev/null; kill -KILL "$pid" 2>/dev/null; exit 1; }
source "$3"  # window_lib.sh

# Starts the game and sets pid and win once its window is there.
start_game() {
  GW_NO_MESSAGE_BOXES=1 SDL_AUDIODRIVER=dummy "$work/$game" >"$work/game.log" 2>&1 &
  pid=$!
  wait_for_window 100
}

openbox >/dev/null 2>&1 &
sleep 0.5
cd "$work"
# A second start, in a window this time; another program destroys the window: the game ends as
# after a confirmed close, saving its settings (the second start is counted in the file).
printf '\001' | dd of="$work/Config.cfg" bs=1 seek=2 conv=notrunc 2>/dev/null
start_game
sleep 1
# The window is told its minimum size when it is made or changes mode, not on every frame: a
# window manager sees a handful of size-hint changes, not a hundred a second.
timeout 2 xprop -spy -id "$win" WM_NORMAL_HINTS >"$work/hints.log" 2>/dev/null || true
hints=$(wc -l <"$work/hints.log")
echo "size-hint changes in 2 s of the menu in a window: $hints"
[ "$hints" -le 5 ] || fail "the window rewrote its size hints $hints times in 2 s"
python3 - "$win" <<'PY' || fail "could not destroy the window"
import ctypes, sys
x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x.XCloseDisplay.argtypes = [ctypes.c_void_p]
d = x.XOpenDisplay(None)
if not d:
    sys.exit(1)
x.XDestroyWindow(d, int(sys.argv[1]))
x.XSync(d, 0)
x.XCloseDisplay(d)
PY
expect_clean_end 50 "after its window was destroyed"
runs=$(od -An -tu1 -j176 -N1 "$work/Config.cfg" | tr -d ' ')
[ "$runs" = 2 ] || fail "the settings were not saved when the window was destroyed (start count $runs)"
exit 0
INNER
chmod +x "$work/inside.sh"

status=0
timeout -s KILL 90 xvfb-run -a -s "-screen 0 1024x768x24" "$work/inside.sh" "$work" "$(basename "$exe")" \
  "$(cd "$(dirname "$0")" && pwd)/window_lib.sh" || status=$?
if [ "$status" -ne 0 ]; then
  echo "FAIL: the run under the virtual display ended with status $status"
  exit 1
fi
size=$(stat -c %s "$work/Config.cfg" 2>/dev/null || echo missing)
[ "$size" = 184 ] || { echo "FAIL: Config.cfg is $size bytes, not 184"; exit 1; }
echo "PASS: menu drawn, size hints quiet, close asked, YES ended the game, Config.cfg written;" \
  "a destroyed window ended the game with its settings saved"
