#!/usr/bin/env bash
# Builds the game and starts it. When the game's score server is a local one (the default,
# 127.0.0.1:8787) and nothing answers there, a gulpwater-scores with its table in build/scores/ is
# started for the game and stopped again when the game ends.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)"

server=$(sed -n 's/^GW_SCORE_SERVER:STRING=//p' build/CMakeCache.txt)
server_pid=""
stop_server() {
  if [ -n "$server_pid" ]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
}
if [[ "$server" =~ ^(127\.0\.0\.1|localhost):([0-9]+)$ ]]; then
  port=${BASH_REMATCH[2]}
  if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
    mkdir -p build/scores
    ./build/gulpwater-scores --listen "127.0.0.1:$port" --db sqlite:build/scores/scores.db \
      >build/scores/server.log 2>&1 &
    server_pid=$!
    trap stop_server EXIT
    trap "exit 143" TERM
    trap "exit 130" INT
    for _ in $(seq 100); do
      grep -q '^listening on' build/scores/server.log 2>/dev/null && break
      kill -0 "$server_pid" 2>/dev/null || break
      sleep 0.1
    done
    if ! grep -q '^listening on' build/scores/server.log 2>/dev/null; then
      echo "The local score server did not start (see build/scores/server.log); playing without it." >&2
    fi
  fi
fi
status=0
./build/gulpwater "$@" || status=$?
exit "$status"
