#!/usr/bin/env bash
# One run of every figure of README's "Performance" table, one after the
# other, pinned to the same cores, with the load average noted before and
# after each part:
# - rizurude_bench (Release, SDL's dummy video driver, software renderer),
#   the table's benchmarks (the start-up benchmark first, the moving view
#   after it in the same process, and once more alone, the quit's processor
#   time on each screen against the main menu's), three repetitions of
#   each, medians; the board zooming in a real window and the frame's
#   look for a lost window start an X server of their own (Xvfb; without
#   it they are skipped with a message);
# - start-up in fresh processes (tools/measure_startup.py), this build and
#   the builds given after it (e.g. an earlier commit's Release build);
# - the board's peak memory (rizurude_board_memory, fresh processes);
# - the game at rest in an Xvfb window (tools/measure_rest.sh).
#
#   bash tools/measure_perf.sh OUT_DIR [CORES] [OTHER_BUILD...]   e.g. /tmp/figures 2,3 ../prev/build-bench
#
# The map page is measured once more on every core (its previews are made
# on workers). Each part's output goes to OUT_DIR.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:?output folder}
cores=${2:-2,3}
shift 2 || shift $#
others=("$@")
mkdir -p "$out"
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTS=OFF >/dev/null
cmake --build build-bench -j3 --target rizurude_bench rizurude_board_memory rizurude_rest \
    rizurude_first_frame rizurude_bare_first_frame >/dev/null
export SDL_VIDEODRIVER=dummy SDL_RENDER_DRIVER=software ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy
note() { echo "$(date -u +%H:%M:%S) load $(cut -d' ' -f1-3 /proc/loadavg) $*" | tee -a "$out/load.txt"; }
note "cores $cores of $(nproc); $(git rev-parse --short HEAD)"
note "bench"
rows='BM_StartupToMainMenu|BM_BoardFrame(Fit|Max)Zoom/[01]/|BM_BoardGestureThroughLoop|BM_BoardPaintClick'
rows+='|BM_MapPageOpen|BM_Load(Largest|Paletted)Picture|BM_Frame2000StaticImages|BM_LoadPng2048WithMaps'
rows+='|BM_WrapMeasureAndDrawParagraph|BM_BaselinePlainCopies|BM_VideoPlayVsDecodeRatio|BM_RegionAtPoint'
rows+='|BM_ParticleFrame|BM_RoomOf1000ObjectsWithEffectors|BM_MainMenuRoomFrame|BM_LoadMainMenuRoom'
rows+='|BM_LoadLargestSampleRoom|BM_ThousandObjectRoomFrame'
rows+='|BM_SoundOpenWithTail|BM_SoundOpenChainedLinks|BM_SoundOpenLinksParted'
rows+='|BM_LoadPngWithSixtyMegabyteSuggestedPalette'
rows+='|BM_BoardZoomInXWindow|BM_WindowLookAgainstPump|BM_QuitProcessorTime'
taskset -c "$cores" ./build-bench/bench/rizurude_bench --benchmark_filter="$rows" --benchmark_repetitions=3 \
    --benchmark_report_aggregates_only=true --benchmark_out="$out/bench.json" \
    --benchmark_out_format=json >"$out/bench.txt" 2>&1
note "map page on every core"
./build-bench/bench/rizurude_bench --benchmark_filter='BM_MapPageOpen' --benchmark_repetitions=3 \
    --benchmark_report_aggregates_only=true >"$out/map_all_cores.txt" 2>&1
note "moving view alone"
taskset -c "$cores" ./build-bench/bench/rizurude_bench --benchmark_filter='BM_BoardFrameMaxZoom/1/' \
    --benchmark_repetitions=3 --benchmark_report_aggregates_only=true >"$out/moving_alone.txt" 2>&1
note "start-up in fresh processes"
python3 tools/measure_startup.py --runs 15 --cores "$cores" "${others[@]}" build-bench >"$out/startup.txt" 2>&1
note "memory"
taskset -c "$cores" ./build-bench/bench/rizurude_board_memory >"$out/memory.txt" 2>&1
note "at rest"
env -u SDL_VIDEODRIVER -u SDL_RENDER_DRIVER taskset -c "$cores" bash tools/measure_rest.sh 5 1366x768 800x600 >"$out/rest.txt" 2>&1
note "done"
