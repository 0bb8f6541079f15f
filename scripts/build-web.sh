#!/usr/bin/env bash
# Builds Gulpwater for the browser with Debian's Emscripten into build-web/. Stages (all by default,
# in this order):
#   deps   zlib, libpng, FreeType, HarfBuzz, SDL2, SDL2_ttf, libjpeg-turbo and libxmp from Debian's
#          own source packages, compiled by emcc into build-web/deps (kept between runs)
#   assets the native build's generated archives, modules and fonts (they are the same bytes)
#   game   gulpwater.js, gulpwater.wasm and gulpwater.data (the preloaded files) beside our index.html
# bash scripts/build-web.sh [STAGE...]; GW_WEB_TEST=1 also builds the test hooks the browser tests use.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/build-web
deps=$out/deps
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
# Each library is rebuilt only when its source or its options change (a stamp in the prefix says which).
stamp_ok() { [ -f "$deps/.stamp-$1" ] && [ "$(cat "$deps/.stamp-$1")" = "$2" ]; }
dep_flags="-O2"

cmake_dep() {
  local pkg=$1
  shift
  local src
  src=$(debian_source "$pkg" "$out/sources")
  local key="$(cat "$out/sources/$pkg.dir") $dep_flags $*"
  stamp_ok "$pkg" "$key" && return 0
  log "building $pkg"
  local b=$out/deps-build/$pkg
  rm -rf "$b"
  mkdir -p "$(dirname "$b")"
  cmake -S "$src" -B "$b" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DGW_WEB_DEPS="$deps" \
    -DCMAKE_INSTALL_PREFIX="$deps" -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS_RELEASE="$dep_flags" \
    -DCMAKE_CXX_FLAGS_RELEASE="$dep_flags" -DBUILD_SHARED_LIBS=OFF "$@" > "$b.log" 2>&1 ||
    { tail -40 "$b.log" >&2; return 1; }
  cmake --build "$b" -j"$JOBS" >> "$b.log" 2>&1 || { tail -40 "$b.log" >&2; return 1; }
  cmake --install "$b" >> "$b.log" 2>&1 || { tail -40 "$b.log" >&2; return 1; }
  echo "$key" > "$deps/.stamp-$pkg"
}

# zlib and libxmp 4.5 are built with their own configure scripts, in a copy of the source.
configure_dep() {
  local pkg=$1
  shift
  local src
  src=$(debian_source "$pkg" "$out/sources")
  local key="$(cat "$out/sources/$pkg.dir") $dep_flags $*"
  stamp_ok "$pkg" "$key" && return 0
  log "building $pkg"
  local b=$out/deps-build/$pkg
  rm -rf "$b"
  mkdir -p "$(dirname "$b")"
  cp -a "$src" "$b"
  (
    cd "$b"
    CFLAGS="$dep_flags" emconfigure ./configure --prefix="$deps" "$@" &&
      emmake make -j"$JOBS" && emmake make install
  ) > "$b.log" 2>&1 || { tail -40 "$b.log" >&2; return 1; }
  echo "$key" > "$deps/.stamp-$pkg"
}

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
  cmake_dep libjpeg-turbo -DENABLE_STATIC=ON -DENABLE_SHARED=OFF -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF
  configure_dep libxmp --disable-shared --enable-static
}

bash scripts/install-deps.sh web
start=$(date +%s)
if want deps; then build_deps; log "libraries ready in $deps ($(( $(date +%s) - start )) s)"; fi
log "done in $(( $(date +%s) - start )) s"
