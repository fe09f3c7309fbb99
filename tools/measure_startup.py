#!/usr/bin/env python3
"""Start-up in fresh processes: the game to its first presented frame (the
main menu, logos skipped) against a bare SDL program to its first frame.

    python3 tools/measure_startup.py [--runs N] [--repeat K] [--cores 2,3] BUILD [BUILD...]

Each BUILD is a Release build folder holding bench/rizurude_first_frame and
bench/rizurude_bare_first_frame (see bench/startup/); its source folder (from
its CMakeCache.txt) gives the assets. Several builds (e.g. two commits) are
run in turn, one process after the other, game and bare program alternating,
so that whatever else the machine does weighs on all of them alike. Each side
gets a working folder whose assets/ leaves out the splash image and its own
user folder; one run of each is made first and not counted, so every counted
run finds the player's folder as a returning player does.

A run's time is from just before the process is made to its first presented
frame (CLOCK_MONOTONIC, printed by the program); its shutdown is left out.
Beside it, the main thread's and the whole process's processor time to that
frame. Prints medians (and the spread) and the game's ratio to the bare
program, with the cores and the load average before and after.

With --repeat K the whole comparison is made K times, one after the other,
each in fresh folders with its own load average; a closing table gives each
repetition's ratios of every build's game to the first build's (wall, main
thread, whole process) beside its load, and their range, for a figure that
one run on a shared machine cannot give.
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import tempfile
import time
from pathlib import Path


def source_dir(build):
    cache = Path(build) / "CMakeCache.txt"
    for line in cache.read_text().splitlines():
        m = re.match(r"CMAKE_HOME_DIRECTORY:INTERNAL=(.*)", line)
        if m:
            return Path(m.group(1))
    raise SystemExit(f"{build}: no CMAKE_HOME_DIRECTORY in {cache}")


def load_average():
    return " ".join(Path("/proc/loadavg").read_text().split()[:3])


def run_once(program, work, data):
    env = dict(os.environ)
    env.setdefault("SDL_VIDEODRIVER", "dummy")
    env.setdefault("ALSOFT_DRIVERS", "null")
    env["XDG_DATA_HOME"] = str(data)
    start = time.monotonic_ns()
    proc = subprocess.run([str(program)], cwd=work, env=env, capture_output=True, text=True, timeout=120)
    m = re.search(r"first_frame (\d+) main_cpu (\d+) process_cpu (\d+)", proc.stdout)
    if proc.returncode != 0 or not m:
        raise SystemExit(f"{program}: exit {proc.returncode}: {proc.stdout}{proc.stderr}")
    shown, main_cpu, process_cpu = (int(v) for v in m.groups())
    return (shown - start) / 1e6, main_cpu / 1e6, process_cpu / 1e6


class Side:
    def __init__(self, build, root):
        self.build = Path(build).resolve()
        self.source = source_dir(self.build)
        self.game = self.build / "bench" / "rizurude_first_frame"
        self.bare = self.build / "bench" / "rizurude_bare_first_frame"
        for program in (self.game, self.bare):
            if not program.exists():
                raise SystemExit(f"missing {program}")
        commit = subprocess.run(["git", "-C", str(self.source), "rev-parse", "--short", "HEAD"],
                                capture_output=True, text=True).stdout.strip()
        self.name = f"{commit or '?'} ({self.build})"
        self.root = Path(tempfile.mkdtemp(prefix="rzstart-", dir=root))
        self.work = self.root / "work"
        (self.work / "assets").mkdir(parents=True)
        for entry in (self.source / "assets").iterdir():
            if entry.name != "branding":
                (self.work / "assets" / entry.name).symlink_to(entry)
        self.data = self.root / "data"
        self.bare_data = self.root / "bare-data"
        self.runs = {"game": [], "bare": []}

    def run(self, count=True):
        for key, program, data in (("game", self.game, self.data), ("bare", self.bare, self.bare_data)):
            figures = run_once(program, self.work, data)
            if count:
                self.runs[key].append(figures)


def summary(values):
    return f"{statistics.median(values):7.1f} ms ({min(values):.1f}-{max(values):.1f})"


FIGURES = ("wall", "main-thread CPU", "process CPU")


def measure(builds, runs):
    """One comparison: every build's game and bare program by turns, in fresh
    folders. Returns the sides and the load average before and after."""
    root = tempfile.mkdtemp(prefix="rzstartup-")
    try:
        sides = [Side(b, root) for b in builds]
        before = load_average()
        for side in sides:
            side.run(count=False)
        for _ in range(runs):
            for side in sides:
                side.run()
        after = load_average()
    finally:
        shutil.rmtree(root, ignore_errors=True)
    return sides, before, after


def game_median(side, figure):
    return statistics.median(r[figure] for r in side.runs["game"])


def report(sides, runs, cores, before, after):
    print(f"{runs} runs each, cores {cores}, load average {before} -> {after}")
    for side in sides:
        game, bare = side.runs["game"], side.runs["bare"]
        print(side.name)
        for i, what in enumerate(FIGURES):
            g = [r[i] for r in game]
            b = [r[i] for r in bare]
            print(f"  {what:16} game {summary(g)}  bare SDL {summary(b)}  "
                  f"= {statistics.median(g) / statistics.median(b):.1f}x")
    for side in sides[1:]:
        for i, what in enumerate(FIGURES):
            print(f"game {what}, {side.name} / {sides[0].name}: "
                  f"{game_median(side, i) / game_median(sides[0], i):.2f}")


def report_repeats(repeats):
    """The closing table of --repeat: per repetition, each later build's game
    medians over the first build's, with the load before and after."""
    names = [side.name for side in repeats[0][0]]
    for k, name in enumerate(names[1:], start=1):
        print(f"\n{name} / {names[0]}, game medians (wall, main thread, whole process):")
        ratios = []
        for n, (sides, before, after) in enumerate(repeats, start=1):
            row = [game_median(sides[k], i) / game_median(sides[0], i) for i in range(len(FIGURES))]
            ratios.append(row)
            print(f"  run {n}: load {before} -> {after}: " + "  ".join(f"{r:.2f}" for r in row))
        for i, what in enumerate(FIGURES):
            values = [row[i] for row in ratios]
            below = sum(v < 1 for v in values)
            print(f"  {what:16} {min(values):.2f}-{max(values):.2f}, median {statistics.median(values):.2f}, "
                  f"below 1 in {below} of {len(values)}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("builds", nargs="+")
    parser.add_argument("--runs", type=int, default=20)
    parser.add_argument("--repeat", type=int, default=1, help="make the whole comparison this many times")
    parser.add_argument("--cores", default="", help="e.g. 2,3: run pinned to these cores")
    args = parser.parse_args()
    if args.cores:
        os.sched_setaffinity(0, {int(c) for c in args.cores.split(",")})
    cores = ",".join(str(c) for c in sorted(os.sched_getaffinity(0)))
    repeats = []
    for n in range(args.repeat):
        if args.repeat > 1:
            print(f"== run {n + 1} of {args.repeat}", flush=True)
        sides, before, after = measure(args.builds, args.runs)
        report(sides, args.runs, cores, before, after)
        print(flush=True)
        repeats.append((sides, before, after))
    if args.repeat > 1 and len(args.builds) > 1:
        report_repeats(repeats)


if __name__ == "__main__":
    main()
