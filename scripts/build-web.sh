#!/usr/bin/env bash
# Builds Gulpwater for the browser with Debian's Emscripten into build-web/. Stages (all by default,
# in this order):
#   deps   zlib, libpng, FreeType, HarfBuzz, SDL2, SDL2_ttf, libjpeg-turbo and libxmp from Debian's
#          own source packages, compiled by emcc into build-web/deps (kept between runs)
#   assets the native build's generated archives, modules and fonts (they are the same bytes)
#   game   gulpwater.js, gulpwater.wasm and gulpwater.data (the game's files, preloaded) beside our
#          index.html at the top of build-web/, each with a gzip copy
# bash scripts/build-web.sh [STAGE...]. With GW_WEB_TEST=1 the game is built with the hooks the
# browser tests use, into build-web/test/ instead (never the folder players are served).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/build-web
deps=$out/deps
site=$out
[ "${GW_WEB_TEST:-0}" = 1 ] && site=$out/test
toolchain=$root/cmake/emscripten.cmake
JOBS=${JOBS:-2}
stages=("$@")
[ ${#stages[@]} -eq 0 ] && stages=(deps assets game)
source scripts/lib/debian-source.sh
# Debian's emcc runs its JavaScript optimiser on Debian's node-acorn.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

log() { echo "build-web: $*" >&2; }
want() { local s; for s in "${stages[@]}"; do [ "$s" = "$1" ] && return 0; done; return 1; }

# --- dependency libraries ----------------------------------------------------------------------------
# Each is fetched and built once by build_debian_library, which calls one of these with the source,
# a clean build folder and the options.
web_cmake() {
  local src=$1 b=$2
  shift 2
  cmake -S "$src" -B "$b" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DGW_WEB_DEPS="$deps" \
    -DCMAKE_INSTALL_PREFIX="$deps" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF "$@" &&
    cmake --build "$b" -j"$JOBS" && cmake --install "$b"
}
# zlib and libxmp 4.5 are built with their own configure scripts, in a copy of the source.
web_configure() {
  local src=$1 b=$2
  shift 2
  cp -a "$src" "$b" && cd "$b" &&
    CFLAGS="-O3" emconfigure ./configure --prefix="$deps" "$@" && emmake make -j"$JOBS" && emmake make install
}
cmake_dep() { build_debian_library "$1" "$out" "$deps" web_cmake "${@:2}"; }
configure_dep() { build_debian_library "$1" "$out" "$deps" web_configure "${@:2}"; }

build_deps() {
  mkdir -p "$deps"
  # Built as Debian builds them for Linux where it shapes the frames: FreeType without HarfBuzz,
  # SDL2_ttf with HarfBuzz (kerning and shaping). No threads: the browser's main loop runs it all.
  configure_dep zlib --static
  cmake_dep libpng1.6 -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DPNG_SHARED=OFF -DPNG_STATIC=ON \
    -DZLIB_ROOT="$deps"
  cmake_dep freetype -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_BROTLI=ON \
    -DFT_REQUIRE_ZLIB=ON -DFT_REQUIRE_PNG=ON
  cmake_dep harfbuzz -DHB_HAVE_FREETYPE=ON -DHB_BUILD_SUBSET=OFF -DHB_BUILD_UTILS=OFF -DHB_HAVE_GLIB=OFF \
    -DHB_HAVE_ICU=OFF -DHB_HAVE_GOBJECT=OFF
  cmake_dep libsdl2 -DSDL_TEST=OFF -DSDL_STATIC=ON -DSDL_SHARED=OFF -DSDL_THREADS=OFF
  cmake_dep libsdl2-ttf -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=ON -DSDL2TTF_SAMPLES=OFF
  # CMake cannot measure types by running a test program here; wasm32's are given.
  cmake_dep libjpeg-turbo -DENABLE_STATIC=ON -DENABLE_SHARED=OFF -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF \
    -DHAVE_SIZE_T=TRUE -DSIZE_T=4 -DHAVE_UNSIGNED_LONG=TRUE -DUNSIGNED_LONG=4
  configure_dep libxmp --host=wasm32-unknown-emscripten --disable-shared --enable-static
}

# --- the game ---------------------------------------------------------------------------------------
build_assets() {
  # Archives, modules and fonts: the native build makes them (they are the same bytes).
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release > /dev/null
  cmake --build build -j"$JOBS" --target gw_art gw_sound > /dev/null
  [ -f build/Data/MData.dxg ] && [ -f build/Sound/1.xm ] && [ -f build/Fonts/KaushanScript-Regular.otf ] ||
    { log "the native build made no assets"; return 1; }
}

build_game() {
  local b=$site/game
  mkdir -p "$site"
  cmake -S . -B "$b" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DGW_WEB_DEPS="$deps" \
    -DCMAKE_BUILD_TYPE=Release -DGW_ASSETS_FROM="$root/build" \
    -DGW_WEB_TEST_HOOKS="$([ "$site" != "$out" ] && echo ON || echo OFF)" > "$site/game.log" 2>&1 ||
    { tail -40 "$site/game.log" >&2; return 1; }
  cmake --build "$b" -j"$JOBS" >> "$site/game.log" 2>&1 ||
    { grep -E 'error|Error' "$site/game.log" | head -40 >&2; return 1; }
}

# The page and the three files it loads, at the top of build-web/ (what `gulpwater-scores --web`
# serves). Every file is named in the page with the build's version, and has a gzip copy beside it.
publish() {
  local b=$site/game f out=$site
  for f in gulpwater.js gulpwater.wasm gulpwater.data; do cp "$b/$f" "$out/$f"; done
  local version
  version=$(cat "$out/gulpwater.js" "$out/gulpwater.wasm" "$out/gulpwater.data" | sha256sum | cut -c1-16)
  sed "s/@GW_BUILD@/$version/g" src/app/web/index.html > "$out/index.html"
  for f in index.html gulpwater.js gulpwater.wasm gulpwater.data; do
    gzip -9 -n -c "$out/$f" > "$out/$f.gz"
  done
  local raw=0 packed=0
  for f in gulpwater.js gulpwater.wasm gulpwater.data; do
    raw=$((raw + $(stat -c %s "$out/$f")))
    packed=$((packed + $(stat -c %s "$out/$f.gz")))
  done
  log "build $version: download $((packed / 1024)) KiB compressed ($((raw / 1024)) KiB as files):" \
    "wasm $(( $(stat -c %s "$out/gulpwater.wasm.gz") / 1024 )) KiB," \
    "data $(( $(stat -c %s "$out/gulpwater.data.gz") / 1024 )) KiB," \
    "js $(( $(stat -c %s "$out/gulpwater.js.gz") / 1024 )) KiB"
}

bash scripts/install-deps.sh web
start=$(date +%s)
if want deps; then build_deps; log "libraries ready in $deps ($(( $(date +%s) - start )) s)"; fi
if want assets; then build_assets; fi
if want game; then
  build_game
  publish
  log "serve it: build/gulpwater-scores --listen 127.0.0.1:8787 --db sqlite:build/scores/scores.db --web ${site#"$root"/}"
fi
log "done in $(( $(date +%s) - start )) s"
