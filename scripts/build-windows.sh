#!/usr/bin/env bash
# Cross-builds Gulpwater for 64-bit Windows with Debian's mingw-w64 and packs
# dist/gulpwater-windows-x64.zip. Stages (all by default, in this order):
#   deps   SDL2, SDL2_ttf (FreeType, HarfBuzz, libpng, zlib), libxmp and libjpeg-turbo from Debian's
#          own source packages into build-windows/deps (kept between runs)
#   assets the native build's generated archives, modules and fonts (they are the same bytes)
#   game   the game, the headless runner, dxg and the unit tests in build-windows/game
#   zip    dist/gulpwater-windows-x64.zip
# bash scripts/build-windows.sh [STAGE...]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/build-windows
deps=$out/deps
toolchain=$root/cmake/mingw-w64-x86_64.cmake
triplet=x86_64-w64-mingw32
JOBS=${JOBS:-$(nproc)}
stages=("$@")
[ ${#stages[@]} -eq 0 ] && stages=(deps assets game zip)
source scripts/lib/debian-source.sh

log() { echo "build-windows: $*" >&2; }
want() { local s; for s in "${stages[@]}"; do [ "$s" = "$1" ] && return 0; done; return 1; }

# --- dependency libraries ----------------------------------------------------------------------------
# windows_library SRC BUILD_DIR KIND [OPTIONS...], called by build_debian_library (the kind is
# part of the options its stamp records). KIND says how:
#   cmake      its CMake build, out of tree
#   autotools  ./configure --host in a copy of the tree (libxmp 4.5 has only this build; it knows
#              mingw and makes libxmp.dll)
#   zlib       static, with zlib's own configure: Debian's zlib source leaves out the win32 folder
#              its CMake build needs for the DLL's resources, so it is linked into its users
windows_library() {
  local src=$1 b=$2 kind=$3
  shift 3
  [ "$kind" = cmake ] || cp -a "$src" "$b"
  case "$kind" in
    cmake)
      cmake -S "$src" -B "$b" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DGW_WINDOWS_DEPS="$deps" \
        -DCMAKE_INSTALL_PREFIX="$deps" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON "$@" &&
        cmake --build "$b" -j"$JOBS" && cmake --install "$b" ;;
    autotools)
      cd "$b" && ./configure --host=$triplet --prefix="$deps" CC=$triplet-gcc-posix "$@" &&
        make -j"$JOBS" && make install ;;
    zlib)
      cd "$b" && CHOST=$triplet CC=$triplet-gcc-posix AR=$triplet-ar RANLIB=$triplet-ranlib CFLAGS=-O2 \
        ./configure --static --prefix="$deps" && make -j"$JOBS" libz.a && make install ;;
  esac
}
build_dep() { build_debian_library "$1" "$out" "$deps" windows_library "${@:2}"; }

build_deps() {
  mkdir -p "$deps"
  # Built as Debian builds them for Linux where it shapes the frames: FreeType without HarfBuzz,
  # SDL2_ttf with HarfBuzz (kerning and shaping), libjpeg-turbo with its SIMD code.
  build_dep zlib zlib
  build_dep libpng1.6 cmake -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DPNG_STATIC=OFF
  build_dep freetype cmake -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_BROTLI=ON \
    -DFT_REQUIRE_ZLIB=ON -DFT_REQUIRE_PNG=ON
  build_dep harfbuzz cmake -DHB_HAVE_FREETYPE=ON -DHB_BUILD_SUBSET=OFF -DHB_BUILD_UTILS=OFF
  build_dep libsdl2 cmake -DSDL_TEST=OFF -DSDL_STATIC=OFF -DSDL_SHARED=ON
  build_dep libsdl2-ttf cmake -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=ON -DSDL2TTF_SAMPLES=OFF
  build_dep libjpeg-turbo cmake -DENABLE_STATIC=OFF -DWITH_TURBOJPEG=OFF -DREQUIRE_SIMD=ON
  build_dep libxmp autotools --disable-static
}

# --- the game -------------------------------------------------------------------------------------
# The DLLs a program needs that Windows does not have: ours, then the compiler's runtime.
dll_dirs=("$deps/bin" "/usr/lib/gcc/$triplet/$($triplet-gcc-posix -dumpversion)" "/usr/lib/gcc/$triplet/$($triplet-gcc-posix -dumpversion)-posix" "/usr/$triplet/lib")
needed_dlls() {
  local todo=("$@") seen=() f name d
  while [ ${#todo[@]} -gt 0 ]; do
    f=${todo[0]}
    todo=("${todo[@]:1}")
    for name in $($triplet-objdump -p "$f" | sed -n 's/^\s*DLL Name: //p'); do
      for d in "${dll_dirs[@]}"; do
        if [ -f "$d/$name" ] && [[ " ${seen[*]} " != *" $d/$name "* ]]; then
          seen+=("$d/$name")
          todo+=("$d/$name")
          break
        fi
      done
    done
  done
  printf '%s\n' "${seen[@]}"
}

build_assets() {
  # Archives, modules, fonts and the icon: the Linux build draws them (they are the same bytes).
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release > /dev/null
  cmake --build build -j"$JOBS" --target gw_art gw_sound > /dev/null
  [ -f build/Data/MData.dxg ] && [ -f build/Sound/1.xm ] && [ -f build/art/icons/gulpwater.ico ] ||
    { log "the native build made no assets"; return 1; }
}

build_game() {
  local b=$out/game
  cmake -S . -B "$b" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DGW_WINDOWS_DEPS="$deps" \
    -DCMAKE_BUILD_TYPE=Release -DGW_BUILD_ASSETS=OFF -DGW_ASSETS_FROM="$root/build" \
    -DGW_SCORE_SERVER="${GW_SCORE_SERVER:-scores.gulpwater.invalid}" > "$out/game.log" 2>&1 ||
    { tail -40 "$out/game.log" >&2; return 1; }
  cmake --build "$b" -j"$JOBS" >> "$out/game.log" 2>&1 || { grep -E 'error|FAILED' "$out/game.log" | head -40 >&2; return 1; }
  # Every program of the build runs from its folder: tests and tools under Wine find their DLLs.
  needed_dlls "$b"/*.exe | while read -r dll; do cp -u "$dll" "$b/"; done
}

make_zip() {
  local b=$out/game stage=$out/zip/Gulpwater
  rm -rf "$out/zip"
  mkdir -p "$stage" "$root/dist"
  cp "$b/Gulpwater.exe" "$stage/"
  needed_dlls "$b/Gulpwater.exe" | while read -r dll; do cp "$dll" "$stage/"; done
  cp -r "$b/Data" "$b/Sound" "$b/Fonts" "$stage/"
  cp "$b/play.url" "$stage/"
  $triplet-strip "$stage"/*.exe "$stage"/*.dll
  # The licences of what the folder carries: the libraries' (from their Debian sources), the
  # compiler runtime's and the fonts'.
  mkdir -p "$stage/licenses"
  local pkg
  for pkg in zlib libpng1.6 freetype harfbuzz libsdl2 libsdl2-ttf libjpeg-turbo libxmp; do
    cp "$(cat "$out/sources/$pkg.dir")/debian/copyright" "$stage/licenses/$pkg.txt"
  done
  cp /usr/share/doc/gcc-mingw-w64-base/copyright "$stage/licenses/gcc-runtime.txt" 2>/dev/null || true
  cp /usr/share/doc/mingw-w64-common/copyright "$stage/licenses/mingw-w64.txt" 2>/dev/null || true
  cp /usr/share/doc/fonts-liberation2/copyright "$stage/licenses/fonts-liberation2.txt"
  cp /usr/share/doc/fonts-kaushanscript/copyright "$stage/licenses/fonts-kaushanscript.txt"
  sed 's/$/\r/' "$root/packaging/windows/README.txt" > "$stage/README.txt"
  rm -f "$root/dist/gulpwater-windows-x64.zip"
  (cd "$out/zip" && zip -qr -X "$root/dist/gulpwater-windows-x64.zip" Gulpwater)
  log "dist/gulpwater-windows-x64.zip: $(du -k "$root/dist/gulpwater-windows-x64.zip" | cut -f1) KiB"
}

bash scripts/install-deps.sh windows
start=$(date +%s)
if want deps; then build_deps; log "libraries ready in $deps"; fi
if want assets; then build_assets; fi
if want game; then build_game; log "game, headless runner, dxg and tests built in $out/game"; fi
if want zip; then make_zip; fi
log "done in $(( $(date +%s) - start )) s"
