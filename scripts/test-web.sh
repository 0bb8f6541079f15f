#!/usr/bin/env bash
# The browser build's tests in a real browser (tests/web/browser_test.js): builds the native game
# and server, the libraries for the browser (the first time only: about 15 minutes) and the browser
# build with its test hooks, then drives Debian's chromium through it with puppeteer-core.
# Pictures for a person to look at go to build-web/test/review/.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
JOBS=${JOBS:-2}
bash scripts/install-deps.sh web
start=$(date +%s)
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build build -j"$JOBS" --target gulpwater-scores gulpwater-headless play_frame_bench gw_art gw_sound > /dev/null
GW_WEB_TEST=1 bash scripts/build-web.sh deps game
built=$(date +%s)
# puppeteer-core from npm (it drives the browser; it downloads none), kept beside the build.
node_dir=$root/build-web/node
if ! cmp -s tests/web/package-lock.json "$node_dir/package-lock.json"; then
  mkdir -p "$node_dir"
  cp tests/web/package.json tests/web/package-lock.json "$node_dir/"
  (cd "$node_dir" && npm ci --no-audit --no-fund --loglevel=error)
fi
export NODE_PATH=$node_dir/node_modules GW_WEB_SITE=$root/build-web/test GW_NATIVE=$root/build \
  GW_REVIEW=$root/build-web/test/review
status=0
node --test --test-reporter=spec tests/web/ || status=$?
echo "test-web: build $((built - start)) s, browser tests $(($(date +%s) - built)) s; pictures in build-web/test/review/"
exit $status
