#!/usr/bin/env bash
# Writes a picture of every screen of the game to a folder, through the headless runner:
# bash scripts/review-screens.sh [BUILD_DIR] [OUT_DIR]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
out=${2:-review}
mkdir -p "$out"
out=$(cd "$out" && pwd)
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
for d in Data Sound Fonts; do ln -s "$build/$d" "$dir/$d"; done
run() { "$build/gulpwater-headless" --program-dir "$dir" --seed 5 - > /dev/null; }

# The main menu with each item highlighted (Down moves the cursor).
{
  for i in 1 2 3 4 5 6; do echo "frames 2"; echo "shot $out/menu-$i.png"; echo "keyup 40"; done
} | run

# Options in full screen and in a window, with the text field being edited; high scores; Clear?;
# the three help pages; Exit?.
run <<EOS
keyup 40
keyup 13
frames 2
shot $out/options-fullscreen.png
keyup 38
keyup 13
keyup 71
keyup 85
keyup 76
keyup 80
frames 2
shot $out/options-editing.png
keyup 13
keyup 13 alt
frames 20
shot $out/options-window.png
keyup 27
keyup 40
keyup 13
frames 2
shot $out/hiscores.png
keyup 38
keyup 13
frames 2
shot $out/clear.png
keyup 27
keyup 27
keyup 40
keyup 13
frames 2
shot $out/help-1.png
keyup 38
keyup 39
keyup 13
frames 2
shot $out/help-2.png
keyup 13
frames 2
shot $out/help-3.png
keyup 27
keyup 27
frames 2
shot $out/exit.png
EOS

# Play: the level banner, a meal, a catch, the pause, the skeleton, GAME OVER, name entry, Send.
run <<EOS
keyup 13
frames 30
shot $out/play-banner.png
frames 71
set fishspawnodds 1000000000
set objcount 5
spawn fish 1 4 406 291 -3
frames 1
shot $out/play-gulp.png
frames 6
spawn fish 3 1 218 235 3
frames 1
shot $out/play-caught.png
frames 110
keyup 80
frames 2
shot $out/play-pause.png
keyup 80
keyup 27
frames 2
shot $out/play-exitgame.png
keyup 27
frames 140
set lives 0
set score 950
spawn fish 3 1 218 235 3
frames 17
shot $out/play-skeleton.png
frames 30
shot $out/play-gameover.png
frames 130
keyup 66 shift
keyup 79
keyup 66
frames 16
shot $out/play-entername.png
keyup 13
frames 2
shot $out/play-send.png
EOS
echo "screens written to $out"
