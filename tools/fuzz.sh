#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) in build-fuzz/ and runs each one for a bounded
# time on its seed corpus. Fails when a target finds a crash, a leak, a
# sanitizer report or a broken check; the input that did it is kept in
# build-fuzz/artifacts/.
#   tools/fuzz.sh [seconds per target, default 20] [target names...]
# FUZZ_JOBS limits how many targets run at once (default: one per core).
# FUZZ_SEED=<n> makes libFuzzer draw its inputs from that seed, so two runs
# of the same commit try the same inputs in the same order (a slower machine
# only stops earlier); without it every run draws new ones.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_PER_TARGET="${1:-20}"
shift || true

if ! command -v clang++ >/dev/null || [ -z "$(ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a 2>/dev/null)" ]; then
  bash tools/deps.sh --test
fi

BUILD=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSANITIZE=ON -DBUILD_FUZZ=ON \
  -DBUILD_TESTS=OFF -DBUILD_BENCH=OFF >/dev/null
cmake --build "$BUILD" -j"$(nproc)" --target fuzz_seeds fuzz_buffer fuzz_profile fuzz_xml fuzz_fontdesc fuzz_ini \
  fuzz_trajectories fuzz_gamesaves fuzz_picture fuzz_room fuzz_roomedits fuzz_roomstate \
  fuzz_image fuzz_vorbis

TARGETS=("$@")
if [ ${#TARGETS[@]} -eq 0 ]; then
  TARGETS=(buffer profile gamesaves xml fontdesc ini trajectories picture room roomedits roomstate image vorbis)
fi

export SDL_VIDEODRIVER=dummy SDL_RENDER_DRIVER=software ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Leaks inside system libraries are left to them, as in the test suite.
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp"
OUT="$PWD/$BUILD/run"
rm -rf "$OUT/seeds" "$OUT/logs"
mkdir -p "$OUT/corpus" "$OUT/logs" "$PWD/$BUILD/artifacts"
"$BUILD/tests/fuzz/fuzz_seeds" "$OUT/seeds"

# Longest input per target: descriptors and XML files are larger than the
# binary formats, and XML (room files too) must be long enough to nest deeper
# than the stack would bear (about 120 KB of "<a>"). An edit script makes
# its large rooms itself from a few bytes.
max_len() {
  case "$1" in
    xml|picture|room) echo 131072 ;;
    roomedits) echo 256 ;;
    roomstate) echo 8192 ;;
    fontdesc) echo 8192 ;;
    # Image files: room for a small picture's chunks and a JPEG's scans.
    image) echo 32768 ;;
    # Sound files: their headers alone take 3-4 KB.
    vorbis) echo 16384 ;;
    *) echo 2048 ;;
  esac
}

# The targets run side by side, each on one core, FUZZ_JOBS at a time. An
# input still running after a quarter of an hour is taken as a hang: the
# largest rooms an edit script builds (20,000 images, 2,000 videos) take
# about half a minute under the sanitizers on an idle core, and a machine
# whose cores are all busy may run them thirty times slower. Like the test
# suite's own time-outs, this stops a hang; it is no measure of speed.
JOBS="${FUZZ_JOBS:-$(nproc)}"
run_target() {
  local t="$1"
  mkdir -p "$OUT/corpus/$t"
  dict=()
  [ -f "tests/fuzz/$t.dict" ] && dict=(-dict="tests/fuzz/$t.dict")
  # Room files are XML.
  [ "$t" = room ] && dict=(-dict="tests/fuzz/xml.dict")
  seed=()
  [ -n "${FUZZ_SEED:-}" ] && seed=(-seed="$FUZZ_SEED")
  "$BUILD/tests/fuzz/fuzz_$t" -max_total_time="$SECONDS_PER_TARGET" -timeout=900 -rss_limit_mb=2560 \
    -max_len="$(max_len "$t")" -print_final_stats=1 "${dict[@]}" "${seed[@]}" \
    -artifact_prefix="$PWD/$BUILD/artifacts/$t-" \
    "$OUT/corpus/$t" "$OUT/seeds/$t" >"$OUT/logs/$t.log" 2>&1
}

failed=0
report() {
  local t="$1" status="$2"
  if [ "$status" -eq 0 ]; then
    runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$OUT/logs/$t.log" | grep -o '[0-9]*$' || echo "?")
    echo "fuzz_$t: ok ($runs inputs in ${SECONDS_PER_TARGET}s)"
  else
    failed=1
    echo "fuzz_$t: FAILED; log $OUT/logs/$t.log"
    grep -E 'ERROR|runtime error|fuzz check failed|SUMMARY|Test unit written' "$OUT/logs/$t.log" | head -20 || true
    echo "reproduce with: $BUILD/tests/fuzz/fuzz_$t <the input written above>"
  fi
}

for ((start = 0; start < ${#TARGETS[@]}; start += JOBS)); do
  batch=("${TARGETS[@]:start:JOBS}")
  pids=()
  for t in "${batch[@]}"; do
    run_target "$t" &
    pids+=($!)
  done
  for i in "${!batch[@]}"; do
    status=0
    wait "${pids[$i]}" || status=$?
    report "${batch[$i]}" "$status"
  done
done
exit $failed
