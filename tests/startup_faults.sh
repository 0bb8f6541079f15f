#!/usr/bin/env bash
# Starts the real game (SDL's dummy video driver, no display needed) and the headless runner with
# one piece of their world missing or broken at a time: where the game cannot go on it ends with a
# message naming what is wrong; where it can, it plays on silent or with a fallback. Never a crash.
#   startup_faults.sh GAME HEADLESS NO_JOYSTICK_SHIM RUNTIME_DIR
set -uo pipefail
game=$(readlink -f "$1")
headless=$(readlink -f "$2")
shim=$(readlink -f "$3")
runtime=$(readlink -f "$4")
if [ ! -f "$runtime/Data/MData.dxg" ] || [ ! -f "$runtime/Sound/1.xm" ]; then
  echo "skipped: the generated assets are not built"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
case_failed=0
fail() {
  case_failed=1
  echo "FAIL [$case]: $*"
  sed 's/^/    /' "$dir/log" 2>/dev/null | head -20
  failures=$((failures + 1))
}

# A program folder of links to the built one; the damaged file is a real file of its own.
fresh() {
  case=$1
  case_failed=0
  dir=$work/$case
  local f
  mkdir -p "$dir/Data" "$dir/Sound" "$dir/Fonts"
  for f in "$runtime"/Data/* "$runtime"/Sound/* "$runtime"/Fonts/*; do
    ln -s "$f" "$dir/${f#"$runtime"/}"
  done
  cp "$game" "$dir/gulpwater"
}
truncated() {  # FILE: replaced by its first half
  local target
  target=$(readlink -f "$dir/$1")
  rm "$dir/$1"
  head -c $(($(stat -c %s "$target") / 2)) "$target" >"$dir/$1"
}

# Runs the real game for up to 4 s. Sets $outcome to "ended N" or "running" (then ends it).
run_game() {
  (cd "$dir" && exec env GW_NO_MESSAGE_BOXES=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$@" \
    ./gulpwater >log 2>&1) &
  local pid=$!
  for _ in $(seq 40); do
    sleep 0.1
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid"
      outcome="ended $?"
      return
    fi
  done
  kill -TERM "$pid"
  wait "$pid" 2>/dev/null
  outcome=running
}

passed() {
  [ $case_failed = 0 ] && printf 'ok   %-28s %s\n' "$case" "$(tr '\n' ' ' <"$dir/log" | cut -c1-110)"
  return 0
}

# The game cannot go on: it ends at once with exit code 1 and a message that names the file.
expect_stop() {  # TEXT...
  run_game
  [ "$outcome" = "ended 1" ] || fail "expected a clean stop, got: $outcome"
  grep -q "cannot start" "$dir/log" || fail "no start-up message"
  for t in "$@"; do grep -qF "$t" "$dir/log" || fail "the message does not say '$t'"; done
  passed
}
# The game can go on: it is still running after 4 s, has written its settings and said TEXT.
expect_play() {  # TEXT ENV...
  local text=$1
  shift
  run_game "$@"
  [ "$outcome" = running ] || fail "expected the game to play on, got: $outcome"
  [ "$(stat -c %s "$dir/Config.cfg" 2>/dev/null)" = 184 ] || fail "no settings written"
  [ -z "$text" ] || grep -qF "$text" "$dir/log" || fail "missing '$text' on stderr"
  if grep -qiE 'sanitizer|segmentation|abort|terminate called' "$dir/log"; then fail "crashed"; fi
  passed
}

for f in Data/MData.dxg Data/GData.dxg Sound/GSnd.dxg; do
  fresh "missing-${f##*/}"
  rm "$dir/$f"
  expect_stop "$f" "No such file"
  fresh "truncated-${f##*/}"
  truncated "$f"
  expect_stop "$f is damaged"
done

fresh missing-music
rm "$dir"/Sound/*.xm
expect_play "Can't load music."
fresh truncated-music  # libxmp plays what it can of a cut module
truncated Sound/1.xm
expect_play ""
fresh not-music
rm "$dir/Sound/1.xm"
head -c 4000 "$runtime/Data/MData.dxg" >"$dir/Sound/1.xm"
expect_play "Can't load music."
fresh missing-fonts
rm -r "$dir/Fonts"
expect_play ""
fresh no-audio-device
expect_play "no sound" SDL_AUDIODRIVER=no-such-device
fresh no-joystick-support
expect_play "no joysticks" LD_PRELOAD="$shim"
fresh everything-optional-gone
rm -r "$dir/Fonts" "$dir"/Sound/*.xm
expect_play "Can't load music." SDL_AUDIODRIVER=no-such-device LD_PRELOAD="$shim"

# No font anywhere (our folder gone and the system's hidden in a mount namespace of its own).
fresh no-font-anywhere
rm -r "$dir/Fonts"
if unshare -m true 2>/dev/null; then
  run_game unshare -m sh -c 'mount -t tmpfs none /usr/share/fonts && exec "$0"'
  # (run_game runs ./gulpwater after the command line given; the mount stays inside it)
  [ "$outcome" = running ] || fail "expected the game to play on without fonts, got: $outcome"
  passed
else
  echo "skip $case: cannot make a mount namespace"
fi

# The headless runner: the same archives stop it with exit code 1, missing music and fonts do not.
script=$'frames 5\nkeyup 13\nframes 50\ndump\n'
for f in Data/MData.dxg Sound/GSnd.dxg; do
  fresh "headless-truncated-${f##*/}"
  truncated "$f"
  printf '%s' "$script" | "$headless" --program-dir "$dir/" - >"$dir/log" 2>&1
  rc=$?
  [ $rc = 1 ] && grep -qF "$f is damaged" "$dir/log" || fail "exit $rc"
  passed
done
fresh headless-no-music-no-fonts
rm -r "$dir/Fonts" "$dir"/Sound/*.xm
printf '%s' "$script" | "$headless" --program-dir "$dir/" - >"$dir/log" 2>&1
rc=$?
[ $rc = 0 ] || fail "exit $rc"
grep -q '"screen":"Game"' "$dir/log" || fail "the game did not start a level"
grep -qF "Can't load music." "$dir/log" || fail "no music message"
passed

[ $failures = 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "all start-up faults handled"
