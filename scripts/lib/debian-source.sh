#!/usr/bin/env bash
# Fetches and unpacks Debian's own source packages into a cache folder, for builds of our
# dependencies on other targets (Windows, the browser). Source it, then call debian_source.
#
#   source scripts/lib/debian-source.sh
#   dir=$(debian_source libsdl2 "$cache")    # prints the unpacked, patched source tree
#   build_debian_library libsdl2 "$out" "$deps" my_build -DOPTION=ON   # fetches and builds it once
#
# apt-get source needs deb-src entries: debian_source_enable adds "deb-src" to the Types of the
# entries in /etc/apt/sources.list.d/debian.sources (the same mirrors and suites as the binary
# packages) and says so on stderr. A package already unpacked in the cache is reused without any
# network; GW_REFRESH_SOURCES=1 fetches again.

debian_source_enable() {
  local list=/etc/apt/sources.list.d/debian.sources
  if [ -f "$list" ] && grep -qE '^Types:' "$list" && ! grep -qE '^Types:.*deb-src' "$list"; then
    echo "debian-source: enabling deb-src in $list (source packages of Debian's own libraries)" >&2
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo sed -i -E 's/^Types:[[:space:]]*deb[[:space:]]*$/Types: deb deb-src/' "$list"
    $sudo apt-get update -qq >&2
  elif [ ! -f "$list" ] && ! grep -rqsE '^deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    echo "debian-source: no deb-src entries and no $list to enable them in; add deb-src lines by hand" >&2
    return 1
  fi
}

# debian_source PACKAGE CACHE_DIR: prints the path of the unpacked source (Debian's patches applied).
debian_source() {
  local pkg=$1 cache
  cache=$(mkdir -p "$2" && cd "$2" && pwd) || return 1
  local stamp="$cache/$pkg.dir"
  if [ "${GW_REFRESH_SOURCES:-0}" != 1 ] && [ -f "$stamp" ] && [ -d "$(cat "$stamp")" ]; then
    cat "$stamp"
    return 0
  fi
  command -v dpkg-source >/dev/null || { echo "debian-source: dpkg-source missing (package dpkg-dev)" >&2; return 1; }
  debian_source_enable || return 1
  local dl="$cache/download/$pkg"
  rm -rf "$dl" "$cache/src/$pkg"
  mkdir -p "$dl" "$cache/src"
  # The newest version first; a mirror without the security suite's sources serves the release's.
  local v ok=""
  for v in $(apt-cache showsrc "$pkg" | sed -n 's/^Version: //p' | sort -rV | uniq); do
    rm -f "$dl"/*
    if (cd "$dl" && apt-get -o APT::Sandbox::User=root source --download-only -qq "$pkg=$v" >&2); then
      ok=1
      break
    fi
    echo "debian-source: $pkg $v could not be fetched, trying an older version" >&2
  done
  [ -n "$ok" ] || { echo "debian-source: apt-get source $pkg failed" >&2; return 1; }
  local dsc
  dsc=$(ls "$dl"/*.dsc | head -n1)
  dpkg-source --no-check -x "$dsc" "$cache/src/$pkg" > "$cache/$pkg.unpack.log" 2>&1 ||
    { cat "$cache/$pkg.unpack.log" >&2; return 1; }
  echo "debian-source: $pkg from $(basename "$dsc")" >&2
  echo "$cache/src/$pkg" > "$stamp"
  echo "$cache/src/$pkg"
}

# build_debian_library PACKAGE OUT DEPS HOW [OPTIONS...]: fetches Debian's source of PACKAGE into
# OUT/sources and builds it by calling HOW SRC BUILD_DIR [OPTIONS...] in a subshell, with a clean
# OUT/deps-build/PACKAGE as BUILD_DIR and the output in BUILD_DIR.log (its tail shown on failure).
# The stamp DEPS/.stamp-PACKAGE names the source and the options built, so a library is built
# again only when one of them changes.
build_debian_library() {
  local pkg=$1 out=$2 deps=$3 how=$4
  shift 4
  local src key b
  src=$(debian_source "$pkg" "$out/sources") || return 1
  key="$(cat "$out/sources/$pkg.dir") $*"
  [ -f "$deps/.stamp-$pkg" ] && [ "$(cat "$deps/.stamp-$pkg")" = "$key" ] && return 0
  echo "debian-source: building $pkg" >&2
  b=$out/deps-build/$pkg
  rm -rf "$b"
  mkdir -p "$(dirname "$b")" "$deps"
  ("$how" "$src" "$b" "$@") > "$b.log" 2>&1 || { tail -40 "$b.log" >&2; return 1; }
  echo "$key" > "$deps/.stamp-$pkg"
}
