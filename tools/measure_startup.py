#!/usr/bin/env python3
"""Start-up in fresh processes: the game to its first presented frame (the
main menu, logos skipped) against a bare SDL program to its first frame.

    python3 tools/measure_startup.py [--runs N] [--cores 2,3] BUILD [BUILD...]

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


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("builds", nargs="+")
    parser.add_argument("--runs", type=int, default=20)
    parser.add_argument("--cores", default="", help="e.g. 2,3: run pinned to these cores")
    args = parser.parse_args()
    if args.cores:
        os.sched_setaffinity(0, {int(c) for c in args.cores.split(",")})
    cores = ",".join(str(c) for c in sorted(os.sched_getaffinity(0)))
    root = tempfile.mkdtemp(prefix="rzstartup-")
    try:
        sides = [Side(b, root) for b in args.builds]
        before = load_average()
        for side in sides:
            side.run(count=False)
        for _ in range(args.runs):
            for side in sides:
                side.run()
        after = load_average()
    finally:
        shutil.rmtree(root, ignore_errors=True)
    print(f"{args.runs} runs each, cores {cores}, load average {before} -> {after}")
    for side in sides:
        game, bare = side.runs["game"], side.runs["bare"]
        print(side.name)
        for i, what in enumerate(("wall", "main-thread CPU", "process CPU")):
            g = [r[i] for r in game]
            b = [r[i] for r in bare]
            print(f"  {what:16} game {summary(g)}  bare SDL {summary(b)}  "
                  f"= {statistics.median(g) / statistics.median(b):.1f}x")
    if len(sides) > 1:
        first = statistics.median(r[0] for r in sides[0].runs["game"])
        for side in sides[1:]:
            other = statistics.median(r[0] for r in side.runs["game"])
            print(f"game wall, {side.name} / {sides[0].name}: {other / first:.2f}")
        first = statistics.median(r[1] for r in sides[0].runs["game"])
        for side in sides[1:]:
            other = statistics.median(r[1] for r in side.runs["game"])
            print(f"game main-thread CPU, {side.name} / {sides[0].name}: {other / first:.2f}")


if __name__ == "__main__":
    main()
