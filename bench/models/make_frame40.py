#!/usr/bin/env python3
"""Writes FRAME40.DAT, the largest model the store held when it held 40
joints, kept as the benchmark of a whole run.

A closed square frame of 10 x 10 with 40 joints on its perimeter, one metre
apart, and 40 members around it: fixed at the corner (0, 0), pinned at the
corner (10, 0). The joints are numbered in a scattered order, found by a
small deterministic search, so that the skyline of the 115 equations takes
exactly 4000 entries (then the capacity of K). 40 joint loads, and 100
member-load records on the 40 members (three each on members 1 to 20, two
each on 21 to 40, so 40 fixed-end rows) cycling through all eight load types, with the
extra data lines of types 7 and 8 after them.

The solution is checked against a plain double-precision solve of the same
equations (--check RESULT.OUT), so the benchmark runs a frame that is solved,
not one that merely runs.

Usage: make_frame40.py [OUTPUT.DAT]   or   make_frame40.py --check FRAME40.OUT
"""
import math
import sys

NJ = 40
SKYLINE_TARGET = 4000


def perimeter(p):
    """Coordinates of position p (0..39) going round the square."""
    if p <= 10:
        return p, 0
    if p <= 20:
        return 10, p - 10
    if p <= 30:
        return 30 - p, 10
    return 0, 40 - p


class Rng:
    """A fixed linear congruential generator: the same file on every run."""

    def __init__(self, seed):
        self.state = seed

    def below(self, n):
        self.state = (self.state * 6364136223846793005 + 1442695040888963407) % 2**64
        return (self.state >> 33) % n


def codes_for(position):
    if position == 0:
        return (0, 0, 0)  # fixed corner
    if position == 10:
        return (0, 0, 1)  # pinned corner
    return (1, 1, 1)


def equations(joint_of):
    """Equation numbers per joint number, numbered joint by joint."""
    position_of = {j: p for p, j in enumerate(joint_of)}
    eq = {}
    n = 0
    for j in range(1, NJ + 1):
        row = []
        for c in codes_for(position_of[j]):
            if c == 1:
                n += 1
                row.append(n)
            else:
                row.append(0)
        eq[j] = row
    return eq, n


def members(joint_of):
    """End joints of members 1..40: position p to position p + 1."""
    return [(joint_of[p], joint_of[(p + 1) % NJ]) for p in range(NJ)]


def skyline(joint_of):
    eq, n = equations(joint_of)
    height = [0] * (n + 1)
    for i, j in members(joint_of):
        lv = eq[i] + eq[j]
        for l1 in lv:
            for l2 in lv:
                if l1 and l2 and l2 <= l1:
                    height[l1] = max(height[l1], l1 - l2 + 1)
    height[1] = 1
    return sum(height[1:]), n


def search():
    rng = Rng(20040402)
    joint_of = list(range(1, NJ + 1))
    for k in range(NJ - 1, 0, -1):  # a shuffle to start from
        r = rng.below(k + 1)
        joint_of[k], joint_of[r] = joint_of[r], joint_of[k]
    size, _ = skyline(joint_of)
    while size != SKYLINE_TARGET:
        a, b = rng.below(NJ), rng.below(NJ)
        joint_of[a], joint_of[b] = joint_of[b], joint_of[a]
        new, _ = skyline(joint_of)
        if abs(new - SKYLINE_TARGET) <= abs(size - SKYLINE_TARGET):
            size = new
        else:
            joint_of[a], joint_of[b] = joint_of[b], joint_of[a]
    return joint_of


def member_properties(m):
    return 2.0e5 + 1.0e4 * (m % 4), 1.0e4 + 2.5e3 * (m % 3)


def joint_loads():
    loads = []
    for j in range(1, NJ + 1):
        fx = ((j * 7) % 11 - 5) * 1.5
        fy = -((j * 3) % 7) * 2.0
        mz = ((j * 5) % 9 - 4) * 0.5
        loads.append((j, fx, fy, mz))
    return loads


def member_loads():
    """100 records on members 1..40, consecutive per member: 40 rows."""
    records = []
    extra = []
    spots = (0.25, 0.5, 0.75, 1.0)
    r = 0
    for m in range(1, NJ + 1):
        for _ in range(3 if m <= 20 else 2):
            kind = r % 8 + 1
            if kind == 7:
                records.append((m, 7, 0, 0))
                d = 1.0e-4 * (1 + r % 3)
                extra.append((d, 0, 0, 0, -d / 2, d))
            elif kind == 8:
                records.append((m, 8, 1.2e-5, 0.3))
                extra.append((20 + r % 5, -10, 5))
            else:
                a = spots[r % 4]
                if kind in (3, 4, 6):
                    a = 1.0  # distributed loads over the whole member
                q = (r % 9 + 1) * (-1 if r % 2 else 1) * 2.0
                records.append((m, kind, a, q))
            r += 1
    return records, extra


def number(v):
    if isinstance(v, int) or float(v).is_integer():
        return str(int(v))
    return "%g" % v


def write(path):
    joint_of = search()
    position_of = {j: p for p, j in enumerate(joint_of)}
    mems = members(joint_of)
    records, extra = member_loads()
    lines = ["%d %d %d %d %d" % (NJ, NJ, NJ, NJ, len(records))]
    for j in range(1, NJ + 1):
        lines.append("%d %d %d" % codes_for(position_of[j]))
    for i, j in mems:
        lines.append("%d %d" % (i, j))
    for j in range(1, NJ + 1):
        lines.append("%d %d" % perimeter(position_of[j]))
    for m in range(1, NJ + 1):
        lines.append("%s %s" % tuple(number(v) for v in member_properties(m)))
    for rec in joint_loads():
        lines.append(" ".join(number(v) for v in rec))
    for rec in records:
        lines.append(" ".join(number(v) for v in rec))
    for rec in extra:
        lines.append(" ".join(number(v) for v in rec))
    with open(path, "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode("ascii"))


# ---------------------------------------------------------------------------
# Independent check: the same frame solved in double precision with a full
# matrix, compared with the displacement table of a result file.


def fixed_end(kind, a, q, length, ea, ei, extra):
    u = a / length
    v = (length - a) / length
    fm = [0.0] * 6
    if kind == 1:
        fm[1] = -(2 * u + 1) * q * v * v
        fm[4] = -(2 * v + 1) * q * u * u
        fm[2] = -q * a * v * v
        fm[5] = q * u * u * (length - a)
    elif kind == 2:
        fm[1] = 6 * q * u * v / length
        fm[4] = -fm[1]
        fm[2] = (3 * u - 1) * q * v
        fm[5] = (3 * v - 1) * q * u
    elif kind == 3:
        h = 0.5 * q * a
        fm[1] = -((u * u * u - 2 * u * u) + 2) * h
        fm[4] = -(2 - u) * h * u * u
        h = h * a / 6
        fm[5] = (4 * u - 3 * u * u) * h
        fm[2] = -((3 * u * u - 8 * u) + 6) * h
    elif kind == 4:
        g = a * 0.25 * q
        fm[1] = -((u * u * 1.6 * u - 3 * u * u) + 2) * g
        fm[4] = -(3 - 1.6 * u) * g * u * u
        h = a * g / 1.5
        fm[2] = -((1.2 * u * u - 3 * u) + 2) * h
        fm[5] = (1 - 0.8 * u) * g * u * a
    elif kind == 5:
        fm[0] = -q * v
        fm[3] = -q * u
    elif kind == 6:
        fm[0] = -q * (1 - 0.5 * u) * a
        fm[3] = -0.5 * q * a * u
    elif kind == 7:
        k = local_stiffness(length, ea, ei)
        fm = [sum(k[r][c] * extra[c] for c in range(6)) for r in range(6)]
    elif kind == 8:
        t1, t2, t0 = extra
        fm[0] = a * ea * t0
        fm[3] = -fm[0]
        fm[2] = (t1 - t2) * ei * a / q
        fm[5] = -fm[2]
    return fm


def local_stiffness(length, ea, ei):
    b1, b2 = ea / length, ei / length
    b3 = 6 * b2 / length
    b4 = 2 * b3 / length
    return [
        [b1, 0, 0, -b1, 0, 0],
        [0, b4, b3, 0, -b4, b3],
        [0, b3, 4 * b2, 0, -b3, 2 * b2],
        [-b1, 0, 0, b1, 0, 0],
        [0, -b4, -b3, 0, b4, -b3],
        [0, b3, 2 * b2, 0, -b3, 4 * b2],
    ]


def check(result_path):
    joint_of = search()
    position_of = {j: p for p, j in enumerate(joint_of)}
    eq, n = equations(joint_of)
    mems = members(joint_of)
    k = [[0.0] * n for _ in range(n)]
    p = [0.0] * n
    geometry = []
    for m, (i, j) in enumerate(mems, start=1):
        xi, yi = perimeter(position_of[i])
        xj, yj = perimeter(position_of[j])
        length = math.hypot(xj - xi, yj - yi)
        c, s = (xj - xi) / length, (yj - yi) / length
        t = [[0.0] * 6 for _ in range(6)]
        t[0][0] = t[3][3] = c
        t[0][1] = t[3][4] = s
        t[1][0] = t[4][3] = -s
        t[1][1] = t[4][4] = c
        t[2][2] = t[5][5] = 1.0
        ea, ei = member_properties(m)
        kl = local_stiffness(length, ea, ei)
        kg = [[sum(t[a][r] * kl[a][b] * t[b][cc] for a in range(6) for b in range(6))
               for cc in range(6)] for r in range(6)]
        lv = eq[i] + eq[j]
        for r in range(6):
            for cc in range(6):
                if lv[r] and lv[cc]:
                    k[lv[r] - 1][lv[cc] - 1] += kg[r][cc]
        geometry.append((length, t, lv, ea, ei))
    for j, fx, fy, mz in joint_loads():
        for d, value in enumerate((fx, fy, mz)):
            if eq[j][d]:
                p[eq[j][d] - 1] += value
    records, extra = member_loads()
    extra_iter = iter(extra)
    for m, kind, a, q in records:
        length, t, lv, ea, ei = geometry[m - 1]
        more = next(extra_iter) if kind in (7, 8) else None
        fm = fixed_end(kind, a, q, length, ea, ei, more)
        for jj in range(6):
            if lv[jj]:
                p[lv[jj] - 1] -= sum(fm[kk] * t[kk][jj] for kk in range(6))
    # Gaussian elimination with partial pivoting.
    a = [row[:] + [p[r]] for r, row in enumerate(k)]
    for col in range(n):
        piv = max(range(col, n), key=lambda r: abs(a[r][col]))
        a[col], a[piv] = a[piv], a[col]
        for r in range(col + 1, n):
            f = a[r][col] / a[col][col]
            if f:
                for cc in range(col, n + 1):
                    a[r][cc] -= f * a[col][cc]
    x = [0.0] * n
    for r in range(n - 1, -1, -1):
        x[r] = (a[r][n] - sum(a[r][cc] * x[cc] for cc in range(r + 1, n))) / a[r][r]
    # The displacement table: "      j  NX  NY  NF" after the header.
    with open(result_path, "rb") as f:
        text = f.read().decode("ascii").split("\r\n")
    start = next(i for i, line in enumerate(text) if line.strip().startswith("I") and "NX" in line)
    worst = 0.0
    scale = max(abs(v) for v in x)
    for line in text[start + 2:start + 2 + NJ]:
        fields = line.split()
        j = int(fields[0])
        for d in range(3):
            expected = x[eq[j][d] - 1] if eq[j][d] else 0.0
            worst = max(worst, abs(float(fields[1 + d]) - expected) / scale)
    print("largest displacement %.4e, worst difference %.2e of it" % (scale, worst))
    return 0 if worst < 1e-3 else 1


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "--check":
        sys.exit(check(sys.argv[2]))
    write(sys.argv[1] if len(sys.argv) > 1 else "FRAME40.DAT")
