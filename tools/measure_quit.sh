#!/usr/bin/env bash
# Times a quit from outside on a busy core, as a player's machine busy with
# other work would run it: an X server of its own (Xvfb), the game taken to
# a screen (bench/quit/QuitAt.cpp, Release build), then every thread of it
# pinned to one core beside busy loops pinned to the same core, then the quit: SIGTERM, or the window
# destroyed by another X client (`xdotool windowclose`). One line per run:
# the wall seconds from the quit to the process's end, split into the wait
# for the frame loop to take the quit, the shutdown, what comes after it
# until the process is about to end, and the end of the process itself;
# and the game's own count of the processor time its shutdown took (every
# thread).
#
#   bash tools/measure_quit.sh [runs] [core] [busy loops] [screen...]   e.g. 12 3 4 level-complete board main-menu
#
# Screens: main-menu, options, help, map, board, level-complete. Needs Xvfb
# and xdotool besides the build's packages.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-12}
core=${2:-0}
loops=${3:-4}
shift 3 || shift $#
screens=("$@")
if [ ${#screens[@]} -eq 0 ]; then
    screens=(level-complete board main-menu)
fi
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTS=OFF >/dev/null
cmake --build build-bench -j3 --target rizurude_quit_at >/dev/null
bin=$PWD/build-bench/bench/rizurude_quit_at
work=$(mktemp -d)
# The server takes a free display number of its own (another program's
# server on a fixed number could be taken or ended by this one).
exec {fd}>"$work/display"
Xvfb -displayfd "$fd" -noreset -screen 0 1366x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
exec {fd}>&-
busy=()
cleanup() {
    for pid in "${busy[@]}"; do kill "$pid" 2>/dev/null || true; done
    kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
for _ in $(seq 1 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
display=:$(head -1 "$work/display")
for i in $(seq 1 "$loops"); do
    taskset -c "$core" bash -c 'while :; do :; done' &
    busy+=($!)
done
echo "load $(cut -d' ' -f1-3 /proc/loadavg); core $core with $loops busy loops; $(git rev-parse --short HEAD)"
for screen in "${screens[@]}"; do
    for way in sigterm windowclose; do
        for run in $(seq 1 "$runs"); do
            out="$work/out.txt"
            : >"$out"
            DISPLAY=$display SDL_VIDEODRIVER=x11 ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null} "$bin" "$screen" >"$out" 2>&1 &
            game=$!
            while ! grep -q '^ready' "$out" && kill -0 "$game" 2>/dev/null; do sleep 0.2; done
            if ! grep -q '^ready' "$out"; then
                wait "$game" || true
                echo "$screen $way: the screen was not reached: $(tail -1 "$out")"
                continue
            fi
            read -r _ pid window < <(grep '^ready' "$out")
            # Every thread onto the busy core once the screen stands (the
            # start would take long there).
            taskset -a -p -c "$core" "$pid" >/dev/null
            sleep 1
            start=$(date +%s.%N)
            if [ "$way" = sigterm ]; then
                kill -TERM "$pid"
            else
                DISPLAY=$display xdotool windowclose "$window" 2>/dev/null || true
            fi
            code=0
            wait "$game" || code=$?
            end=$(date +%s.%N)
            read -r _ _ taken _ shut _ left < <(grep '^times' "$out" || echo "times taken 0 shut 0 exit 0")
            printf '%s %s run %d: %.2f s to the end (exit %d): taken after %.2f s, shutdown %.2f s, %.2f s to exit, ' \
                "$screen" "$way" "$run" "$(echo "$end - $start" | bc)" "$code" "$(echo "$taken - $start" | bc)" \
                "$(echo "$shut - $taken" | bc)" "$(echo "$left - $shut" | bc)"
            printf '%.2f s for the process to end; %s\n' "$(echo "$end - $left" | bc)" \
                "$(grep '^quit ' "$out" | sed 's/^quit [^:]*: //')"
        done
    done
done
echo "load $(cut -d' ' -f1-3 /proc/loadavg)"
