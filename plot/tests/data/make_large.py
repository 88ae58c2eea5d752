#!/usr/bin/env python3
"""Writes the large frames of the drawing tests: office.dat, an office frame
of 5 bays of 6 m and 9 storeys of 3.5 m (60 joints, 99 members: 54 column
pieces, 45 beams) under 25 kN/m on every beam and 6 kN of wind at each floor
of the left column; beam97.dat, a continuous beam of 96 spans of 5 m (97
joints) under 10, 14 and 18 kN/m by turns; and, for the envelope drawing,
the office frame's dead, imposed and wind cases in combine/tests/data/office.

Usage: make_large.py PLOT_DATA_FOLDER COMBINE_OFFICE_FOLDER
"""
import os
import sys

COLS, LEVELS = 6, 10


def office(beam_load, wind):
    joints = [(c * 6.0, l * 3.5) for l in range(LEVELS) for c in range(COLS)]
    num = lambda c, l: l * COLS + c + 1
    members = []
    for c in range(COLS):
        for l in range(LEVELS - 1):
            members.append((num(c, l), num(c, l + 1), "2E7 2E5"))
    for l in range(1, LEVELS):
        for c in range(COLS - 1):
            members.append((num(c, l), num(c + 1, l), "2E7 4E5"))
    beams = [m for m, (i, j, _) in enumerate(members, 1) if joints[i - 1][1] == joints[j - 1][1]]
    floors = [num(0, l) for l in range(1, LEVELS)] if wind else []
    loaded = beams if beam_load else []
    out = ["%d %d %d %d %d   an office frame: 5 bays of 6 m, 9 storeys of 3.5 m"
           % (len(members), len(joints), len(loaded), len(floors), len(loaded))]
    out.append("  ".join("0 0 0" if l == 0 else "1 1 1" for l in range(LEVELS) for c in range(COLS)))
    out.append("  ".join("%d %d" % (i, j) for i, j, _ in members))
    out.append("  ".join("%g %g" % p for p in joints))
    out.append("  ".join(e for _, _, e in members))
    out += ["%d %g 0 0" % (j, wind) for j in floors]
    out += ["%d 3 6 %g" % (m, -beam_load) for m in loaded]
    return "\n".join(out) + "\n"


def beam97():
    n = 96
    out = ["%d %d %d 0 %d   a continuous beam of 96 spans of 5 m" % (n, n + 1, n, n)]
    out.append("0 0 1" + "  1 0 1" * n)
    out.append("  ".join("%d %d" % (m, m + 1) for m in range(1, n + 1)))
    out.append("  ".join("%g 0" % (5.0 * j) for j in range(n + 1)))
    out.append("  ".join("2E7 1E5" for _ in range(n)))
    out += ["%d 3 5 %g" % (m, -10 - 4 * (m % 3)) for m in range(1, n + 1)]
    return "\n".join(out) + "\n"


def main(argv):
    if len(argv) != 2:
        print(__doc__)
        return 2
    plot, cases = argv
    files = {os.path.join(plot, "office.dat"): office(25, 6),
             os.path.join(plot, "beam97.dat"): beam97(),
             os.path.join(cases, "dead.dat"): office(25, 0),
             os.path.join(cases, "imposed.dat"): office(15, 0),
             os.path.join(cases, "wind.dat"): office(0, 6)}
    for path, text in files.items():
        with open(path, "w") as f:
            f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
