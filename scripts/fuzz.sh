#!/usr/bin/env bash
# Fuzzes the readers of outside data with libFuzzer (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer): scripts/fuzz.sh [TARGET|all] [SECONDS]. Builds build-fuzz/ (and the
# seeds from the release build's assets in build/, when it is there), runs each target for SECONDS
# (default 60) under memory and time limits, and prints one line of figures per target. Inputs that
# crash, leak, hang or exhaust memory land in build-fuzz/findings/TARGET/ and fail the run.
# FUZZ_JOBS=2 runs two targets at a time; FUZZ_NICE (default 10) is the niceness of the runs;
# FUZZ_OUT names another build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
TARGETS=(archive dib bitmap jpeg wave settings music http_reply upload service)
WHICH=${1:-all}
SECONDS_EACH=${2:-60}
JOBS=${FUZZ_JOBS:-1}
NICE=${FUZZ_NICE:-10}
OUT=$ROOT/${FUZZ_OUT:-build-fuzz}

if [ "$WHICH" != all ] && [[ ! " ${TARGETS[*]} " =~ " $WHICH " ]]; then
  echo "usage: scripts/fuzz.sh [all|$(IFS='|'; echo "${TARGETS[*]}")] [SECONDS]" >&2
  exit 2
fi
[ "$WHICH" = all ] && selected=("${TARGETS[@]}") || selected=("$WHICH")

bash scripts/install-deps.sh
if [ ! -f "$OUT/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$OUT" -DGW_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g" >/dev/null
fi
cmake --build "$OUT" -j"${BUILD_JOBS:-$(nproc)}" --target gw_fuzzers >/dev/null

# Seeds are made afresh each run (the assets may have changed); the working corpus is kept.
rm -rf "$OUT/seeds"
python3 fuzz/seeds.py "$ROOT/build" "$OUT/seeds"

dict_of() {
  case $1 in
    archive | dib | bitmap | jpeg | wave) echo archive ;;
    http_reply) echo http ;;
    upload | service) echo "$1" ;;
  esac
}
max_len_of() {
  case $1 in
    archive | jpeg) echo 65536 ;;
    http_reply) echo 80000 ;;
    music) echo 400000 ;;
    *) echo 8192 ;;
  esac
}

run_one() {
  local t=$1 log=$OUT/logs/$1.log
  mkdir -p "$OUT/corpus/$t" "$OUT/findings/$t" "$OUT/logs" "$OUT/seeds/$t"
  local before
  before=$(find "$OUT/findings/$t" -type f | wc -l)
  local args=(-max_total_time="$SECONDS_EACH" -rss_limit_mb=2048 -malloc_limit_mb=1024 -timeout=10
    -max_len="$(max_len_of "$t")" -print_final_stats=1 -artifact_prefix="$OUT/findings/$t/")
  local d
  d=$(dict_of "$t")
  [ -n "$d" ] && args+=(-dict="$ROOT/fuzz/$d.dict")
  local start=$SECONDS
  set +e
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ASAN_OPTIONS=detect_leaks=1 \
    nice -n "$NICE" "$OUT/fuzz/${t}_fuzz" "${args[@]}" "$OUT/corpus/$t" "$OUT/seeds/$t" >"$log" 2>&1
  local rc=$?
  set -e
  local after execs rate cov ft corpus
  after=$(find "$OUT/findings/$t" -type f | wc -l)
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  cov=$(grep -oE 'cov: [0-9]+' "$log" | tail -1 | cut -d' ' -f2)
  ft=$(grep -oE 'ft: [0-9]+' "$log" | tail -1 | cut -d' ' -f2)
  corpus=$(find "$OUT/corpus/$t" -type f | wc -l)
  printf '%-11s %5ss  execs %-10s exec/s %-6s cov %-6s ft %-6s corpus %-6s findings %s\n' \
    "$t" $((SECONDS - start)) "${execs:-?}" "${rate:-?}" "${cov:-?}" "${ft:-?}" "$corpus" \
    $((after - before))
  if [ "$rc" -ne 0 ] || [ "$after" -gt "$before" ]; then
    echo "  $t: see $log and $OUT/findings/$t/" >&2
    return 1
  fi
}

rm -f "$OUT/logs/"*.failed
failed=0
if [ "$JOBS" -le 1 ]; then
  for t in "${selected[@]}"; do run_one "$t" || failed=1; done
else
  for t in "${selected[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$JOBS" ]; do sleep 1; done
    (run_one "$t" || touch "$OUT/logs/$t.failed") &
  done
  wait
  for t in "${selected[@]}"; do
    [ -e "$OUT/logs/$t.failed" ] && failed=1
    rm -f "$OUT/logs/$t.failed"
  done
fi
exit $failed
