#!/usr/bin/env bash
# Draws the busy frame with SDL2's software paths (the peer program, built in a temporary folder)
# and with our engine, in one sitting, and prints how many times faster ours is: by the clock
# (median ms per frame) and by callgrind (instructions per frame).
#
#   bench/compare_peer.sh            env: GW_PEER_DIR (default shared/bench/peer beside the
#                                         checkout), GW_BUILD (default build), FRAMES (2000),
#                                         ROUNDS (3), PASSES (2), CG_FRAMES (100)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
peer_src=${GW_PEER_DIR:-}
if [ -z "$peer_src" ]; then  # shared/ sits beside the checkout (or beside the worktree folder)
  for d in "$root/../shared" "$root/../../shared"; do
    [ -f "$d/bench/peer/peer_bench.cpp" ] && { peer_src=$d/bench/peer; break; }
  done
fi
build=${GW_BUILD:-$root/build}
frames=${FRAMES:-2000}
rounds=${ROUNDS:-3}
passes=${PASSES:-2}
cg_frames=${CG_FRAMES:-100}

[ -f "$peer_src/peer_bench.cpp" ] || { echo "compare_peer: no peer program in $peer_src (set GW_PEER_DIR)" >&2; exit 2; }
command -v valgrind >/dev/null || { echo "compare_peer: valgrind is not installed" >&2; exit 2; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cp -r "$peer_src" "$tmp/peer"
echo "building the peer in $tmp/peer ..."
bash "$tmp/peer/build.sh"
[ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" -DGW_BUILD_ASSETS=OFF >/dev/null
cmake --build "$build" --target busy_frame_bench -j2 >/dev/null
ours="$build/busy_frame_bench"

# Does our build draw text? Then the full frames are compared too.
peer_paths=renderer/notext,surface/notext
if "$ours" --frames 1 --warmup 1 --rounds 1 | grep -q "ours/full"; then
  peer_paths=$peer_paths,renderer/full,surface/full
fi

median_of() {  # csv path -> median ms
  awk -F, -v p="$2" '$1 == p { print $3 }' "$1"
}

echo
echo "clock: $passes passes, each the peer then ours, $rounds rounds x $frames frames per path"
for pass in $(seq "$passes"); do
  "$tmp/peer/peer_bench" --no-bandwidth --paths "$peer_paths" --frames "$frames" --rounds "$rounds" \
    --csv "$tmp/peer$pass.csv" >"$tmp/peer$pass.log"
  "$ours" --frames "$frames" --rounds "$rounds" --csv "$tmp/ours$pass.csv" >"$tmp/ours$pass.log"
  [ "$pass" = 1 ] && sed -n 's/^scene: /  our scene: /p' "$tmp/ours$pass.log"
  for kind in notext full; do
    o=$(median_of "$tmp/ours$pass.csv" "ours/$kind")
    [ -n "$o" ] || continue
    for peer in renderer surface; do
      p=$(median_of "$tmp/peer$pass.csv" "$peer/$kind")
      awk -v pass="$pass" -v k="$kind" -v peer="$peer" -v p="$p" -v o="$o" \
        'BEGIN { printf "  pass %d %-7s %-9s %.3f ms   ours %.3f ms   ours is %.2fx faster\n", pass, k, peer, p, o, p / o }'
    done
  done
done

echo
echo "callgrind: instructions per frame over $cg_frames frames"
cg() {  # out-file, command... -> instructions per frame
  local out=$1 fn=$2
  shift 2
  valgrind --tool=callgrind --toggle-collect="$fn" --callgrind-out-file="$out" "$@" >"$out.log" 2>&1
  sed -n 's/^totals: *\([0-9]*\).*/\1/p' "$out" | awk -v n="$cg_frames" '{ printf "%.0f", $1 / n }'
}
for kind in notext full; do
  [[ $peer_paths == *"/$kind"* ]] || continue
  o=$(cg "$tmp/ours-$kind.cg" gw_collect_frames "$ours" --collect "$kind" "$cg_frames")
  for peer in renderer surface; do
    p=$(cd "$tmp/peer" && cg "$tmp/peer-$peer-$kind.cg" peer_collect_frames ./peer_bench --collect "$peer/$kind" "$cg_frames")
    awk -v k="$kind" -v peer="$peer" -v p="$p" -v o="$o" \
      'BEGIN { printf "  %-7s %-9s %10.0f   ours %10.0f   ours needs %.2fx fewer\n", k, peer, p, o, p / o }'
  done
done
