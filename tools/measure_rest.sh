#!/usr/bin/env bash
# Measures the game as a player's machine runs it: in a real X window (a
# virtual X server, Xvfb), for each window size and renderer (software and
# OpenGL), an empty SDL window of the same size, the board and the stage map
# standing still and the main menu, each in a fresh process. Every run prints
# one line (see bench/rest/RestMeasure.cpp): the whole process's CPU at rest
# as a share of one core, and the main thread's CPU per presented frame when
# a frame is presented at every refresh; CPU time, not wall time, with the
# load average before and after. Repeat when the load was heavy.
#
#   bash tools/measure_rest.sh [seconds] [size...]      e.g. 10 1366x768 800x600
#
# Needs xvfb-run (package xvfb) besides the build's packages. Sound goes to
# OpenAL Soft's null device unless ALSOFT_DRIVERS says otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-10}
shift || true
sizes=("$@")
if [ ${#sizes[@]} -eq 0 ]; then
    sizes=(1366x768)
fi
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTS=OFF >/dev/null
cmake --build build-bench -j3 --target rizurude_rest >/dev/null
export ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}
for size in "${sizes[@]}"; do
    for driver in software opengl; do
        for scene in empty board map menu; do
            SDL_RENDER_DRIVER=$driver xvfb-run -a -s "-screen 0 ${size}x24" \
                ./build-bench/bench/rizurude_rest "$scene" "$seconds"
        done
    done
done
