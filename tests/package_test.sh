#!/usr/bin/env bash
# Checks the Debian package as a player's machine would see it: its file list, its dependencies,
# lintian, and the installed game (unpacked into a scratch root) started under a virtual display
# to its menu with its settings in a scratch XDG data folder.
#   package_test.sh dist/gulpwater_<version>_amd64.deb
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
deb=$(readlink -f "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# --- the file list: exactly the expected files ------------------------------------------------------
dpkg-deb -c "$deb" | awk '{ p = $6; sub(/^\.\//, "", p); if (p !~ /\/$/) print p }' | sort > "$work/files"
sort "$here/tests/data/package-files.txt" > "$work/expected"
if ! diff -u "$work/expected" "$work/files"; then fail "the package's files differ from tests/data/package-files.txt"; fi
echo "files: $(wc -l < "$work/files") as expected"

# --- dependencies ------------------------------------------------------------------------------
depends=$(dpkg-deb -f "$deb" Depends)
for p in libsdl2-2.0-0 libsdl2-ttf-2.0-0 libxmp4 libjpeg62-turbo fonts-liberation2 fonts-kaushanscript; do
  [[ "$depends" == *"$p"* ]] || fail "Depends lacks $p: $depends"
done
echo "depends: $depends"

# --- lintian: no error or warning; each override is explained in packaging/linux/lintian-overrides
if command -v lintian > /dev/null; then
  lintian --fail-on error,warning --allow-root -I "$deb" | tee "$work/lintian.txt" || fail "lintian"
  echo "lintian: clean ($(grep -c . "$work/lintian.txt" || true) notes)"
fi

# --- the installed game ---------------------------------------------------------------------------
root=$work/root
dpkg -x "$deb" "$root"
mkdir -p "$work/xdg" "$work/home" "$work/cwd"
touch "$work/stamp"
(cd "$work/cwd" && XDG_DATA_HOME=$work/xdg HOME=$work/home \
  bash "$here/tests/window_check.sh" "$work/shots" "$root/usr/games/gulpwater") || fail "the installed game"
config=$work/xdg/gulpwater/Config.cfg
[ "$(stat -c %s "$config" 2>/dev/null)" = 184 ] || fail "no 184-byte Config.cfg in \$XDG_DATA_HOME/gulpwater"
# (The window manager keeps its log in the scratch home.)
written=$(find "$root" "$work/home" "$work/cwd" -newer "$work/stamp" -type f -not -path "*/.cache/openbox/*" | head -5)
[ -z "$written" ] || fail "the game wrote outside its settings folder: $written"
echo "PASS: package files, dependencies and lintian; the installed game showed its menu and kept Config.cfg in \$XDG_DATA_HOME/gulpwater"
