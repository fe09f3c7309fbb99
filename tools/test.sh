#!/usr/bin/env bash
# Checks that every folder includes only the floors below it
# (tools/check_includes.py), builds everything under AddressSanitizer and
# UndefinedBehaviorSanitizer and runs the whole test suite headless, then runs
# every fuzz target for a short time (tools/fuzz.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh --test
# The floors first: it takes a second and needs no build.
/usr/bin/python3 tools/check_includes.py
# Debug information enough for the sanitizers' reports (functions, files and
# lines): the build takes less time than with full -g.
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=ON \
    -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1 >/dev/null
cmake --build build-test -j"$(nproc)"
export SDL_VIDEODRIVER=dummy SDL_RENDER_DRIVER=software ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Leaks inside system libraries (never our own code) are not reported.
LSAN_OPTIONS="suppressions=$(pwd)/tests/lsan.supp"
export LSAN_OPTIONS
XDG_DATA_HOME="$(mktemp -d)"
export XDG_DATA_HOME
trap 'rm -rf "$XDG_DATA_HOME"' EXIT
# Short bounded fuzzing of the file readers first, so the test summary is the
# last thing printed. The inputs come from a fixed seed, so the same commit
# passes or fails the same way on every run; longer campaigns with fresh
# inputs are run by hand (tools/fuzz.sh without FUZZ_SEED).
FUZZ_SEED=1 bash tools/fuzz.sh 20
# Entries that compute each hold one of the machine's cores (a CTest resource,
# tests/cmake/EntryCosts.txt); those that mostly wait on delays, displays or
# stopped processes hold none and run beside them, up to twice as many
# processes as cores in all. The costliest entries start first.
cores="$(nproc)"
printf '{"version":{"major":1,"minor":0},"local":[{"cores":[{"id":"0","slots":%d}]}]}\n' \
    "$cores" >build-test/cores.json
ctest --test-dir build-test --output-on-failure -j"$((2 * cores))" \
    --resource-spec-file "$(pwd)/build-test/cores.json"
