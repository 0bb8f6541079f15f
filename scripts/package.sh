#!/usr/bin/env bash
# Makes the Linux release files in dist/:
#   gulpwater_<version>_amd64.deb   the installed game (Debian's hardening flags, prefix /usr)
#   gulpwater-<version>.tar.gz      the source of the commit checked out (git archive of HEAD)
#   screenshots/                    every screen, for the web site the AppStream data points at
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
version=$(sed -n 's/^project(Gulpwater VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
b=build-package
mkdir -p dist
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S . -B "$b" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DGW_INSTALL_FONT_LINKS=ON \
  -DCMAKE_C_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CFLAGS)" \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" > /dev/null
# Only what the package holds (and the runner for the screenshots): no tests, no benchmarks.
targets=(gulpwater gulpwater-scores gulpwater-headless gw_art gw_sound gw_docs)
cmake --build "$b" -j"$(nproc)" --target "${targets[@]}"
(cd "$b" && cpack -G DEB > cpack.log) || { cat "$b/cpack.log"; exit 1; }
mv "$b/gulpwater_${version}_amd64.deb" dist/
if git rev-parse --git-dir > /dev/null 2>&1; then
  git diff --quiet HEAD || echo "package.sh: uncommitted changes are not in the source tarball" >&2
  git archive --format=tar.gz --prefix="gulpwater-$version/" -o "dist/gulpwater-$version.tar.gz" HEAD
fi
rm -rf dist/screenshots
bash scripts/review-screens.sh "$b" dist/screenshots > /dev/null
ls -l dist/gulpwater_"${version}"_amd64.deb dist/gulpwater-"$version".tar.gz
