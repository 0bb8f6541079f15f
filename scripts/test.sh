#!/usr/bin/env bash
# Builds everything and runs every test: the release build (all tests), the Debian package and its
# test (installed into a scratch root, started to its menu), then the unit tests and a few virtual
# minutes of random play again under AddressSanitizer and UndefinedBehaviorSanitizer, then every
# fuzz target for a short while (GW_FUZZ_SECONDS, default 15).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# The game and the engine build without SDL; only the real platform may include it.
if grep -rlE '#include *[<"]SDL' src --include='*.h' --include='*.cpp' | grep -v '^src/engine/sdl/'; then
  echo "SDL is included outside src/engine/sdl/" >&2
  exit 1
fi
JOBS=${JOBS:-$(nproc)}
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$JOBS"
ctest --test-dir build --output-on-failure -j"$JOBS"
if [ "${GW_SKIP_PACKAGE:-0}" != 1 ]; then
  bash scripts/package.sh
  version=$(sed -n 's/^project(Gulpwater VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
  bash tests/package_test.sh "dist/gulpwater_${version}_amd64.deb"
fi
if [ "${GW_SKIP_SANITIZE:-0}" != 1 ]; then
  cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DGW_SANITIZE=ON -DGW_BUILD_ASSETS=OFF -DGW_BUILD_SDL=OFF \
    -DGW_ASSETS_DIR="$PWD/build" >/dev/null
  cmake --build build-asan -j"$JOBS"
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-asan --output-on-failure -j"$JOBS" -L 'unit|soak'
fi
if [ "${GW_SKIP_FUZZ:-0}" != 1 ]; then
  FUZZ_NICE=0 BUILD_JOBS="$JOBS" bash scripts/fuzz.sh all "${GW_FUZZ_SECONDS:-15}"
fi
