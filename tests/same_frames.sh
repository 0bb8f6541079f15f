#!/usr/bin/env bash
# The Windows build draws the same frames and keeps the same Config.cfg as the Linux one: every
# replay in tests/replays runs through both headless runners (the Windows one under Wine) with the
# same seed, and the shots' pixels and the settings files must be equal. Prints the hashes.
#   same_frames.sh NATIVE_BUILD_DIR WINDOWS_BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
native=$(cd "$1" && pwd)
windows=$(cd "$2" && pwd)
for f in "$native/gulpwater-headless" "$windows/gulpwater-headless.exe" "$native/Data/MData.dxg"; do
  [ -e "$f" ] || { echo "skipped: $f is not built"; exit 77; }
done
command -v convert >/dev/null || { echo "FAIL: convert is missing (scripts/install-deps.sh)"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for side in linux windows; do
  mkdir -p "$work/$side/program" "$work/$side/shots"
  for d in Data Sound Fonts; do ln -s "$native/$d" "$work/$side/program/$d"; done
done
for script in "$here"/tests/replays/*.txt; do
  (cd "$work/linux/shots" && "$native/gulpwater-headless" --seed 5 --program-dir "$work/linux/program" "$script" > "$(basename "$script").dump")
  (cd "$work/windows/shots" && "$here/scripts/wine-run.sh" "$windows/gulpwater-headless.exe" --seed 5 \
    --program-dir "$work/windows/program" "$script" | tr -d '\r' > "$(basename "$script").dump")
done

pixels() { convert "$1" -depth 8 rgb:- | sha256sum | cut -c1-16; }
status=0
count=0
printf '%-26s %-16s %-16s %s\n' shot "pixels (linux)" "pixels (windows)" "PNG file"
for shot in "$work"/linux/shots/*.png; do
  name=$(basename "$shot")
  other="$work/windows/shots/$name"
  if [ ! -f "$other" ]; then
    echo "FAIL: $name was not written on Windows"
    status=1
    continue
  fi
  a=$(pixels "$shot")
  b=$(pixels "$other")
  same_file=different
  cmp -s "$shot" "$other" && same_file=same
  printf '%-26s %-16s %-16s %s\n' "$name" "$a" "$b" "$same_file"
  [ "$a" = "$b" ] || status=1
  count=$((count + 1))
done
for dump in "$work"/linux/shots/*.dump; do
  cmp -s "$dump" "$work/windows/shots/$(basename "$dump")" ||
    { echo "FAIL: the state dumps of $(basename "$dump" .dump) differ"; status=1; }
done
cfg_a=$(sha256sum < "$work/linux/program/Config.cfg" | cut -c1-16)
cfg_b=$(sha256sum < "$work/windows/program/Config.cfg" | cut -c1-16)
echo "Config.cfg: linux $cfg_a ($(stat -c %s "$work/linux/program/Config.cfg") bytes), windows $cfg_b ($(stat -c %s "$work/windows/program/Config.cfg") bytes)"
[ "$cfg_a" = "$cfg_b" ] || { echo "FAIL: Config.cfg differs"; status=1; }
[ "$count" -gt 0 ] || { echo "FAIL: no shots"; status=1; }
[ "$status" = 0 ] && echo "PASS: $count shots and Config.cfg the same on Linux and Windows"
exit "$status"
