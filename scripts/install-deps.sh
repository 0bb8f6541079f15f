#!/usr/bin/env bash
# Installs every Debian package Gulpwater needs to build, run and test. Idempotent; quiet when all are there.
# With "windows" it also installs the cross toolchain and Wine for scripts/build-windows.sh and
# scripts/test-windows.sh; with "web" Emscripten for scripts/build-web.sh and scripts/test-web.sh.
set -euo pipefail
PACKAGES=(
  build-essential cmake pkg-config git
  libsdl2-dev libsdl2-ttf-dev libxmp-dev libjpeg62-turbo-dev libpng-dev libcairo2-dev
  fonts-liberation2 fonts-kaushanscript fonts-dejavu-core
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth openbox x11-utils imagemagick xdotool wmctrl
  openmpt123 sox valgrind python3
  libcpp-httplib-dev libsqlite3-dev sqlite3 libpq-dev postgresql chromium
  dpkg-dev file desktop-file-utils appstream lintian
  clang libclang-rt-14-dev
)
WINDOWS_PACKAGES=(
  gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev
  nasm dpkg-dev zip unzip wine64 wine
)
WEB_PACKAGES=(emscripten binaryen node-acorn nodejs dpkg-dev)
for group in "$@"; do
  case "$group" in
    windows) PACKAGES+=("${WINDOWS_PACKAGES[@]}") ;;
    web) PACKAGES+=("${WEB_PACKAGES[@]}") ;;
    *) echo "install-deps.sh: unknown group '$group' (known: windows, web)" >&2; exit 2 ;;
  esac
done
missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
