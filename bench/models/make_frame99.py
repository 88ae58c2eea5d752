#!/usr/bin/env python3
"""Writes FRAME99.DAT, the largest model the store holds, and the frames of
its family for the scaling benchmark.

A two-storey frame of n bays, 6 m wide, the storeys 3.6 m high, in kN and m.
Each column is cut into three members of 1.2 m and each beam into six of
1 m, so that the loads along them show in the tables. The column bases are
clamped and pinned by turns. The roof beams are pinned to the columns at
their left ends, and at the outer ends of the first and the last bay: each
pin is a joint of its own at the column's top, which shares the top's x and
y through its restraint codes (the top's joint number) and turns freely. The
ground storey is braced in every other bay, from a column's base to the
floor at the next column.

The joints are numbered as an engineer often numbers such a frame: level by
level from the ground, left to right on each level, a pin right after the
column top it belongs to. So the profile is the band that this numbering
gives (a column reaches back over one level's joints, a brace over two), not
a chosen one. Five bays make 99 joints and 99 members: 297 equations less the held
directions of the bases.

The loads: joint loads cycling over the joints (loads on held directions are
dropped by the program), and member loads cycling over the members, so that
no two records in a row name one member and each fills a fixed-end row of
its own (PI = PN). The member loads take the eight kinds in turn, with the
extra lines of kinds 7 (imposed end displacements) and 8 (temperatures)
after them. FRAME99 has 999 of each, the capacities; the family has one
joint load a joint and three member loads a member.

Usage:
  make_frame99.py [OUTPUT.DAT]            FRAME99.DAT: 5 bays, 999 and 999
  make_frame99.py --bays N [--joint-loads J] [--member-loads M] OUTPUT.DAT
  make_frame99.py --family DIR            FAMILY1.DAT .. FAMILY5.DAT
  make_frame99.py --profile FILE.DAT...   N, skyline entries and terms
  make_frame99.py --compare FRAME99.DAT   exit 0 when the file is what
                                          this program writes
"""
import math
import sys

BAY = 6.0
STOREY = 3.6
COLUMN_PIECES = 3
BEAM_PIECES = 6

COLUMN = (3.1e6, 5.3e4)   # EA, EI: a rolled H section
BEAM = (1.77e6, 4.86e4)   # an I section
BRACE = (4.0e5, 500.0)    # a tube, nearly a bar


class Frame:
    """Joints (x, y, codes) and members (i, j, EA, EI), numbered as written."""

    def __init__(self, bays):
        self.bays = bays
        self._places = []   # (x, y, codes or the key of the top a pin shares)
        self._ends = []     # (key i, key j, EA, EI)
        self._build()
        self._number()

    def _joint(self, x, y, codes):
        self._places.append((x, y, codes))
        return len(self._places) - 1

    def pins_at(self, line):
        """The roof-beam ends pinned at column line `line`: 'left' for the
        end of the bay to its right, 'right' for the bay to its left."""
        ends = []
        if line < self.bays:
            ends.append("left")
        if line == 1 or (line == self.bays and self.bays > 1):
            ends.append("right")
        return ends

    def _build(self):
        n = self.bays
        floor, roof, pin, base = {}, {}, {}, {}
        columns, floor_beam, roof_beam = {}, {}, {}
        for line in range(n + 1):
            x = BAY * line
            codes = (0, 0, 0) if line % 2 == 0 else (0, 0, 1)
            chain = [self._joint(x, 0.0, codes)]
            for level in range(1, 2 * COLUMN_PIECES + 1):
                chain.append(self._joint(x, STOREY * level / COLUMN_PIECES, (1, 1, 1)))
            base[line], floor[line], roof[line] = chain[0], chain[COLUMN_PIECES], chain[-1]
            columns[line] = chain
            for end in self.pins_at(line):
                pin[(line, end)] = self._joint(x, 2 * STOREY, ("pin", roof[line]))
            if line < n:
                for level, beams in ((1, floor_beam), (2, roof_beam)):
                    beams[line] = [self._joint(x + BAY * k / BEAM_PIECES, STOREY * level, (1, 1, 1))
                                   for k in range(1, BEAM_PIECES)]
        # Members: the columns line by line from the bottom, then the floor
        # beams, the roof beams and the braces, each from left to right.
        for line in range(n + 1):
            chain = columns[line]
            for k in range(len(chain) - 1):
                self._ends.append((chain[k], chain[k + 1]) + COLUMN)
        for bay in range(n):
            ends = [floor[bay]] + floor_beam[bay] + [floor[bay + 1]]
            for k in range(BEAM_PIECES):
                self._ends.append((ends[k], ends[k + 1]) + BEAM)
        for bay in range(n):
            left = pin.get((bay, "left"), roof[bay])
            right = pin.get((bay + 1, "right"), roof[bay + 1])
            ends = [left] + roof_beam[bay] + [right]
            for k in range(BEAM_PIECES):
                self._ends.append((ends[k], ends[k + 1]) + BEAM)
        for bay in range(0, n, 2):
            self._ends.append((base[bay], floor[bay + 1]) + BRACE)

    def _number(self):
        """Level by level from the ground, left to right on each level; a
        pin right after the column top it shares."""
        order = sorted(range(len(self._places)),
                       key=lambda k: (round(self._places[k][1], 6), self._places[k][0], k))
        number = {key: i + 1 for i, key in enumerate(order)}
        self.joints = []
        for key in order:
            x, y, codes = self._places[key]
            if codes[0] == "pin":
                top = number[codes[1]]
                codes = (top, top, 1)
            self.joints.append((x, y, codes))
        self.members = [(number[i], number[j], ea, ei) for i, j, ea, ei in self._ends]

    def length(self, m):
        i, j = self.members[m - 1][:2]
        (xi, yi, _), (xj, yj, _) = self.joints[i - 1], self.joints[j - 1]
        return math.hypot(xj - xi, yj - yi)


def joint_loads(frame, count):
    loads = []
    joints = len(frame.joints)
    for r in range(count):
        j = r % joints + 1
        fx = ((r * 7) % 11 - 5) * 0.5
        fy = -((r * 3) % 7) * 1.5
        mz = ((r * 5) % 9 - 4) * 0.25
        loads.append((j, fx, fy, mz))
    return loads


def member_loads(frame, count):
    """Records (member, kind, a, q) and the extra lines of kinds 7 and 8."""
    records, extra = [], []
    members = len(frame.members)
    for r in range(count):
        m = r % members + 1
        kind = r % 8 + 1
        length = frame.length(m)
        q = ((r * 5) % 9 + 1) * (-1.0 if r % 3 else 1.0)
        spot = (0.25, 0.5, 0.75)[r % 3]
        a = round(length * spot, 3)
        if kind == 7:
            records.append((m, 7, 0, 0))
            d = 1.0e-4 * (1 + r % 3)
            extra.append((d, -d / 2, 0, -d, d / 2, d / 4))
        elif kind == 8:
            records.append((m, 8, 1.2e-5, 0.3))
            extra.append((20 + r % 5, -10 + r % 3, 5))
        elif kind in (3, 4, 6):
            # Distributed loads over the whole member or its first part.
            whole = r % 2 == 0
            records.append((m, kind, round(length, 3) if whole else a, q))
        else:
            records.append((m, kind, a, q))
    return records, extra


def number(v):
    if isinstance(v, int) or float(v).is_integer():
        return str(int(v))
    return "%.6g" % v


def data_lines(frame, joint_count, member_count):
    loads = joint_loads(frame, joint_count)
    records, extra = member_loads(frame, member_count)
    lines = ["%d %d %d %d %d" % (len(frame.members), len(frame.joints), len(records),
                                 len(loads), len(records))]
    lines += ["%d %d %d" % codes for _, _, codes in frame.joints]
    lines += ["%d %d" % m[:2] for m in frame.members]
    lines += ["%s %s" % (number(x), number(y)) for x, y, _ in frame.joints]
    lines += ["%s %s" % (number(m[2]), number(m[3])) for m in frame.members]
    lines += [" ".join(number(v) for v in rec) for rec in loads]
    lines += [" ".join(number(v) for v in rec) for rec in records]
    lines += [" ".join(number(v) for v in rec) for rec in extra]
    return lines


def data_bytes(bays, joint_count, member_count):
    lines = data_lines(Frame(bays), joint_count, member_count)
    return ("\r\n".join(lines) + "\r\n").encode("ascii")


def write(path, bays, joint_count, member_count):
    with open(path, "wb") as f:
        f.write(data_bytes(bays, joint_count, member_count))


# ---------------------------------------------------------------------------
# The profile of a data file, by the numbering and skyline rules: the number
# of equations, the skyline's entries, and the terms of the factorisation
# (one term for each row l of column i that row j of the column shares, l
# above j: the products that the reduction of column i divides by d(l)).


def profile(path):
    with open(path, "rb") as f:
        words = f.read().decode("ascii").split()
    counts = [int(w) for w in words[:5]]
    MI, MJ = counts[0], counts[1]
    at = 5
    codes = [[int(w) for w in words[at + 3 * i:at + 3 * i + 3]] for i in range(MJ)]
    at += 3 * MJ
    ends = [[int(w) for w in words[at + 2 * m:at + 2 * m + 2]] for m in range(MI)]
    eq = []
    n = 0
    for i, c in enumerate(codes):
        row = []
        for d in range(3):
            if c[d] == 0:
                row.append(0)
            elif c[d] == 1:
                n += 1
                row.append(n)
            else:
                row.append(eq[c[d] - 1][d])
        eq.append(row)
    top = list(range(n + 1))
    for i, j in ends:
        lv = [e for e in eq[i - 1] + eq[j - 1] if e]
        for a in lv:
            for b in lv:
                top[a] = min(top[a], b)
    top[1] = 1
    entries = sum(c - top[c] + 1 for c in range(1, n + 1))
    terms = 0
    for i in range(1, n + 1):
        for j in range(top[i], i + 1):
            terms += j - max(top[i], top[j])
    return n, entries, terms


def main(argv):
    if len(argv) >= 2 and argv[1] == "--profile":
        for path in argv[2:]:
            n, entries, terms = profile(path)
            print("%s: %d equations, %d skyline entries, %d terms" % (path, n, entries, terms))
        return 0
    if len(argv) == 3 and argv[1] == "--compare":
        with open(argv[2], "rb") as f:
            same = f.read() == data_bytes(5, 999, 999)
        print("%s %s what make_frame99.py writes" % (argv[2], "is" if same else "is NOT"))
        return 0 if same else 1
    if len(argv) == 3 and argv[1] == "--family":
        for bays in range(1, 6):
            frame = Frame(bays)
            write("%s/FAMILY%d.DAT" % (argv[2], bays), bays, len(frame.joints),
                  3 * len(frame.members))
        return 0
    bays, joint_count, member_count = 5, 999, 999
    args = argv[1:]
    output = "FRAME99.DAT"
    while args:
        if args[0] == "--bays":
            bays = int(args[1])
            args = args[2:]
        elif args[0] == "--joint-loads":
            joint_count = int(args[1])
            args = args[2:]
        elif args[0] == "--member-loads":
            member_count = int(args[1])
            args = args[2:]
        else:
            output = args[0]
            args = args[1:]
    write(output, bays, joint_count, member_count)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
