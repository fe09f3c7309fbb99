#!/usr/bin/env python3
"""Writes tests/cmake/EntryCosts.txt from the timings of a whole test run.

    python3 tools/entry_costs.py build-test/Testing/Temporary/CTestCostData.txt

CTest keeps each entry's average time of its runs in that file (lines
"<entry> <runs> <seconds>", then "---" and the entries that failed). The
table gets every entry's seconds, costliest first; the entries marked
"waits" in the table stay marked. Entries no longer in the run are
dropped; an entry the table doesn't know yet holds a core.
"""
import pathlib
import sys

TABLE = pathlib.Path(__file__).resolve().parent.parent / "tests" / "cmake" / "EntryCosts.txt"


def main() -> int:
    if len(sys.argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    header, waits = [], set()
    for line in TABLE.read_text().splitlines():
        if line.startswith("#"):
            header.append(line)
        elif line.split()[2:] == ["waits"]:
            waits.add(line.split()[0])
    costs = {}
    for line in pathlib.Path(sys.argv[1]).read_text().splitlines():
        if line.strip() == "---":
            break
        fields = line.split()
        if len(fields) == 3:
            costs[fields[0]] = float(fields[2])
    lines = header[:]
    for name, seconds in sorted(costs.items(), key=lambda item: (-item[1], item[0])):
        lines.append(f"{name} {seconds:.1f}" + (" waits" if name in waits else ""))
    TABLE.write_text("\n".join(lines) + "\n")
    print(f"{len(costs)} entries, {len(waits & costs.keys())} that wait")
    return 0


if __name__ == "__main__":
    sys.exit(main())
