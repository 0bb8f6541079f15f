#!/usr/bin/env bash
# Writes a picture of every screen of the game to a folder, through the headless runner and the
# replay scripts in tests/replays/:
# bash scripts/review-screens.sh [BUILD_DIR] [OUT_DIR]
set -euo pipefail
replays=$(cd "$(dirname "$0")/../tests/replays" && pwd)
build=$(cd "${1:-build}" && pwd)
out=${2:-review}
mkdir -p "$out"
out=$(cd "$out" && pwd)
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
for d in Data Sound Fonts; do ln -s "$build/$d" "$dir/$d"; done
for script in "$replays"/*.txt; do
  (cd "$out" && "$build/gulpwater-headless" --program-dir "$dir" --seed 5 "$script" > /dev/null)
done
echo "screens written to $out"
