# Shell functions of the real-window tests (window_check.sh, smoke_xvfb.sh). The caller sets pid
# to the game's process and defines fail MESSAGE.

# Sets win to the game's window once it is there, waiting up to $1 tenths of a second.
wait_for_window() {
  win=""
  for _ in $(seq "$1"); do
    win=$(xdotool search --name '^Gulpwater$' 2>/dev/null | head -1) && [ -n "$win" ] && return
    kill -0 "$pid" 2>/dev/null || fail "the game ended before its window appeared"
    sleep 0.1
  done
  fail "no window named Gulpwater"
}

# Waits up to $1 tenths of a second for the game to end; fails unless it ended with status 0.
# $2 says after what.
expect_clean_end() {
  for _ in $(seq "$1"); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && fail "the game did not end $2"
  local rc=0
  wait "$pid" || rc=$?
  [ "$rc" -eq 0 ] || fail "the game ended with status $rc $2"
}
