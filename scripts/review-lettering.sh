#!/usr/bin/env bash
# Pictures of every screen that shows lettering, each with the widest text a player can make
# (twelve W or M in the name entry, ten in the tag field, the largest score and level), through the
# headless runner: bash scripts/review-lettering.sh [BUILD_DIR] [OUT_DIR]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
out=${2:-review-lettering}
mkdir -p "$out"
out=$(cd "$out" && pwd)
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
for d in Data Sound Fonts; do ln -s "$build/$d" "$dir/$d"; done
# Nothing listens on port 9 of loopback: a send fails at once, after "Please Wait..." is drawn.
run() { "$build/gulpwater-headless" --program-dir "$dir" --seed 5 --score-server 127.0.0.1:9 - > /dev/null; }
# Twelve presses of one key with Shift (upper case), as a player types them.
type12() { for _ in 1 2 3 4 5 6 7 8 9 10 11 12; do echo "keyup $1 shift"; done; }
# The open question pictured as $1 with YES highlighted, then with NO (Right).
answers() {
  echo "frames 2"; echo "shot $out/$1-yes.png"
  echo "keyup 39"; echo "frames 2"; echo "shot $out/$1-no.png"
}

# Options: each row highlighted with each choice in force, and the tag field full of W, then of M,
# while editing, with the blinking cursor on and off (16 frames apart).
{
  echo "keyup 40"; echo "keyup 13"; echo "keyup 40"; echo "frames 2"
  echo "set windowed 0"; echo "frames 1"; echo "shot $out/options-1-fullscreen.png"
  echo "set windowed 1"; echo "frames 1"; echo "shot $out/options-1-window.png"
  echo "keyup 40"
  echo "set musicon 1"; echo "frames 1"; echo "shot $out/options-2-on.png"
  echo "set musicon 0"; echo "frames 1"; echo "shot $out/options-2-off.png"
  echo "keyup 40"
  echo "set soundon 1"; echo "frames 1"; echo "shot $out/options-3-on.png"
  echo "set soundon 0"; echo "frames 1"; echo "shot $out/options-3-off.png"
  echo "keyup 40"; echo "keyup 13"
  for letter in 87:w 77:m; do
    for _ in 1 2 3 4 5 6 7 8 9 10; do echo "keyup 8"; done
    type12 "${letter%:*}"
    echo "frames 1"; echo "shot $out/options-4-tag-${letter#*:}-a.png"
    echo "frames 16"; echo "shot $out/options-4-tag-${letter#*:}-b.png"
  done
} | run

# Play at the largest score and level: the HUD, the banner, the pause; then the question of Esc.
{
  cat <<EOS
keyup 13
frames 2
set score 4294967295
set level 65535
set growcount 2
frames 30
shot $out/play-hud-banner.png
frames 80
keyup 80
frames 2
shot $out/play-pause.png
keyup 80
keyup 27
EOS
  answers exitgame
} | run

# A lost game with the largest score: GAME OVER, the name entry with twelve W (cursor on and off)
# and twelve M, "Send" with both answers, "Please Wait...", then the table with that name; Clear?.
game_over() {
  cat <<EOS
keyup 13
frames 101
set fishspawnodds 1000000000
set lives 0
set score 4294967295
spawn fish 3 1 218 235 3
frames 47
shot $out/gameover.png
frames 130
EOS
}
# The name entry after a lost game, twelve presses of key $1, pictured as $2 with the cursor on
# and off.
name_entry() {
  game_over
  type12 "$1"
  echo "frames 1"; echo "shot $out/entername-$2-a.png"
  echo "frames 16"; echo "shot $out/entername-$2-b.png"
}
{
  name_entry 87 w
  echo "keyup 13"; answers send
  echo "keyup 37"; echo "frames 1"; echo "keyup 13"; echo "shot $out/send-pleasewait.png"
  # The release of the key that closes the failure notice is not an answer; NO then keeps the
  # result in the local table only.
  echo "frames 2"; echo "keyup 13"; echo "keyup 39"; echo "keyup 13"; echo "frames 2"
  echo "shot $out/hiscores.png"
  echo "keyup 38"; echo "keyup 13"; answers clear
} | run
name_entry 77 m | run

# The question of the close button on the menu.
{ echo "close"; answers exit; } | run
echo "screens written to $out"
