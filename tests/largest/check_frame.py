#!/usr/bin/env python3
"""Runs pframe on a data file and checks its result file from outside:

  - the echo, record by record, against the data file: each value read as
    the nearest single-precision number, rendered by the field rules of the
    format texts (I, F and E editing, rounded half away from zero to at most
    seven significant digits) and laid out in records by the rules of the
    format (a blank record after a full last record while the group has
    repetitions left, and one where the group is re-entered after 50);
  - the records of imposed end displacements and temperatures likewise;
  - the displacement and end-force tables against a double-precision
    solution of the same frame, found here with a sparse Gaussian
    elimination with partial pivoting (not the program's skyline), each
    printed value within its printed digits.

Nothing here comes from the program's code: the reading, the rendering, the
layout and the mechanics are written from the rules of the data file, of the
formats and of the direct stiffness method.

Only plain data files are read (numbers separated by blanks or commas, each
group on lines of its own): no repeat counts, nulls, slashes or quotes.

Usage: check_frame.py PFRAME DATAFILE
Exit status 0 when everything agrees, 1 otherwise; a summary on stdout.
"""
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile
from fractions import Fraction

GROUP_REPEATS = 50  # the repeat count of the echo formats' inner group


# ---------------------------------------------------------------------------
# Single precision.

def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def f32_neighbours(f):
    bits = struct.unpack("<I", struct.pack("<f", f))[0]
    out = [f]
    for step in (-1, 1):
        b = bits + step
        if 0 <= b < 0xFFFFFFFF:
            out.append(struct.unpack("<f", struct.pack("<I", b))[0])
    return out


def read_real(text):
    """The single-precision number nearest to the decimal text, ties to
    even, found from the exact value (no double rounding)."""
    exact = Fraction(text)
    best = None
    for c in f32_neighbours(f32(float(text))):
        if math.isinf(c):
            continue
        d = abs(Fraction(c) - exact)
        even = struct.unpack("<I", struct.pack("<f", c))[0] % 2 == 0
        key = (d, not even)
        if best is None or key < best[0]:
            best = (key, c)
    return best[1]


# ---------------------------------------------------------------------------
# The data file, group by group: each group starts on a new line and takes
# its values from as many lines as it needs; the rest of its last line is
# left unread.

class Groups:
    def __init__(self, text):
        self.lines = text.split("\r\n")
        self.next = 0

    def read(self, count, kind):
        values = []
        while len(values) < count:
            if self.next >= len(self.lines):
                raise SystemExit("the data file ends inside a group")
            words = self.lines[self.next].replace(",", " ").split()
            self.next += 1
            for w in words[:count - len(values)]:
                if any(c in w for c in "*/'\""):
                    raise SystemExit("not a plain data file: " + w)
                values.append(int(w) if kind == "int" else (w, read_real(w)))
        return values


def read_model(text):
    g = Groups(text)
    MI, MJ, PI, PJ, PN = g.read(5, "int")
    m = {"MI": MI, "MJ": MJ, "PI": PI, "PJ": PJ, "PN": PN}
    r = g.read(3 * MJ, "int")
    m["R"] = [r[3 * i:3 * i + 3] for i in range(MJ)]
    mn = g.read(2 * MI, "int")
    m["MN"] = [mn[2 * k:2 * k + 2] for k in range(MI)]
    xy = g.read(2 * MJ, "real")
    m["XY"] = [(xy[2 * i], xy[2 * i + 1]) for i in range(MJ)]
    ei = g.read(2 * MI, "real")
    m["EAEI"] = [(ei[2 * k], ei[2 * k + 1]) for k in range(MI)]
    m["P1"] = [g.read(4, "real") for _ in range(PJ)] if PJ else []
    m["P2"] = []
    if PN:
        p2 = g.read(4 * PN, "real")
        m["P2"] = [p2[4 * k:4 * k + 4] for k in range(PN)]
    m["extra"] = []
    for rec in m["P2"]:
        kind = int(rec[1][1])
        if kind == 7:
            m["extra"].append(g.read(6, "real"))
        elif kind == 8:
            m["extra"].append(g.read(3, "real"))
        else:
            m["extra"].append(None)
    return m


# ---------------------------------------------------------------------------
# Field rendering.

def round_half_away(x, quantum):
    """x (a Fraction) rounded to a multiple of quantum, halves away from 0."""
    q = abs(x) / quantum
    n = math.floor(q)
    if q - n >= Fraction(1, 2):
        n += 1
    return n if x >= 0 else -n


def decimal_exponent(x):
    """e with 10^(e-1) <= |x| < 10^e, x a non-zero Fraction."""
    e = math.floor(math.log10(abs(float(x)))) + 1
    while Fraction(10) ** (e - 1) > abs(x):
        e -= 1
    while Fraction(10) ** e <= abs(x):
        e += 1
    return e


def keep_seven(digits, shown):
    """A digit string of `shown` significant digits with those past the
    seventh written as zeros."""
    return digits[:7] + "0" * max(0, len(digits) - 7) if shown > 7 else digits


def field_i(v, w):
    t = str(v)
    return t.rjust(w) if len(t) <= w else "*" * w


def field_f(v, w, d):
    """F editing: d decimals, or seven significant digits where the field
    shows more (the places past them zeros)."""
    x = Fraction(v)
    if x != 0 and decimal_exponent(x) + d > 7:
        shift = decimal_exponent(x) - 7 + d  # >= 1: places shown past the 7th digit
        n = round_half_away(x, Fraction(10) ** (shift - d))
        units = abs(n) * 10 ** shift
    else:
        n = round_half_away(x, Fraction(1, 10 ** d))
        units = abs(n)
    whole, frac = divmod(units, 10 ** d)
    text = ("" if whole == 0 else str(whole)) + "." + str(frac).rjust(d, "0")
    if n < 0:
        text = "-" + text
    return text.rjust(w) if len(text) <= w else "*" * w


def field_e(v, w, d):
    x = Fraction(v)
    if x == 0:
        text = "." + "0" * d + "E+00"
    else:
        shown = min(d, 7)
        e = decimal_exponent(x)
        n = round_half_away(x, Fraction(10) ** (e - shown))
        if abs(n) == 10 ** shown:  # 9.9996 became 10.000
            n //= 10
            e += 1
        digits = keep_seven(str(abs(n)) + "0" * (d - shown), d)
        text = ("-" if n < 0 else "") + "." + digits + "E" + ("-" if e < 0 else "+") + \
            str(abs(e)).rjust(2, "0")
    return text.rjust(w) if len(text) <= w else "*" * w


# ---------------------------------------------------------------------------
# The echo: a label record, the record of the spacing before the inner
# group, the value records, and the blank records of the group's re-entries.

def echo(label, spacing, fields, per_record):
    records = [" " + label, spacing]
    rows = [fields[k:k + per_record] for k in range(0, len(fields), per_record)]
    for k, row in enumerate(rows):
        if k > 0 and k % GROUP_REPEATS == 0:
            records.append(" ")  # reversion to the group: its slash ends an empty record
        records.append(" " + "".join(row))
    if rows and len(rows[-1]) == per_record and len(rows) % GROUP_REPEATS != 0:
        records.append(" ")  # the end re-enters the group: its slash and 1X
    return records


def expected_echo(m):
    out = [" MI=%s  MJ=%s  PI=%s  PJ=%s  PN=%s" %
           tuple(field_i(m[k], 3) for k in ("MI", "MJ", "PI", "PJ", "PN"))]
    out += echo("R(i,j)=", " " * 8, [field_i(c, 6) for r in m["R"] for c in r], 12)
    out += echo("MN(i,j)=", " " * 8, [field_i(j, 6) for e in m["MN"] for j in e], 10)
    out += echo("X(i)--Y(i)=", " ", [field_f(v[1], 7, 3) for p in m["XY"] for v in p], 10)
    out += echo("EA(i)--EI(i)=", " ", [field_e(v[1], 12, 3) for p in m["EAEI"] for v in p], 6)
    for name, records in (("P1(i,j)=", m["P1"]), ("P2(i,j)=", m["P2"])):
        if records:
            fields = []
            for rec in records:
                fields += [field_f(rec[0][1], 4, 1)] + [field_e(v[1], 13, 3) for v in rec[1:]]
            out += echo(name, " ", fields, 4)
    for rec, extra in zip(m["P2"], m["extra"]):
        kind = int(rec[1][1])
        if kind == 7:
            out.append(" CN(%s)=" % field_i(int(rec[0][1]), 3))
            out += [" ", " " + "".join(field_e(v[1], 12, 3) for v in extra), " "]
        elif kind == 8:
            t = [field_f(v[1], 7, 2) for v in extra]
            out.append(" T1=%s    T2=%s    T0=%s" % tuple(t))
    return out


# ---------------------------------------------------------------------------
# The frame in double precision, from the values as stored.

def local_stiffness(length, ea, ei):
    b1, b2 = ea / length, ei / length
    b3 = 6 * b2 / length
    b4 = 2 * b3 / length
    return [[b1, 0, 0, -b1, 0, 0],
            [0, b4, b3, 0, -b4, b3],
            [0, b3, 4 * b2, 0, -b3, 2 * b2],
            [-b1, 0, 0, b1, 0, 0],
            [0, -b4, -b3, 0, b4, -b3],
            [0, b3, 2 * b2, 0, -b3, 4 * b2]]


def fixed_end(kind, a, q, length, ea, ei, extra):
    """The end forces of a fixed-ended member under one load, local axes,
    by the closed forms of each kind."""
    u, v = a / length, (length - a) / length
    fm = [0.0] * 6
    if kind == 1:  # point force q at a
        fm[1] = -(2 * u + 1) * q * v * v
        fm[4] = -(2 * v + 1) * q * u * u
        fm[2] = -q * a * v * v
        fm[5] = q * u * u * (length - a)
    elif kind == 2:  # couple q at a
        fm[1] = 6 * q * u * v / length
        fm[4] = -fm[1]
        fm[2] = (3 * u - 1) * q * v
        fm[5] = (3 * v - 1) * q * u
    elif kind == 3:  # uniform q over a from end i
        h = 0.5 * q * a
        fm[1] = -((u ** 3 - 2 * u * u) + 2) * h
        fm[4] = -(2 - u) * h * u * u
        h = h * a / 6
        fm[5] = (4 * u - 3 * u * u) * h
        fm[2] = -((3 * u * u - 8 * u) + 6) * h
    elif kind == 4:  # rising from 0 at end i to q at a
        g = a * 0.25 * q
        fm[1] = -((1.6 * u ** 3 - 3 * u * u) + 2) * g
        fm[4] = -(3 - 1.6 * u) * g * u * u
        h = a * g / 1.5
        fm[2] = -((1.2 * u * u - 3 * u) + 2) * h
        fm[5] = (1 - 0.8 * u) * g * u * a
    elif kind == 5:  # axial point force
        fm[0] = -q * v
        fm[3] = -q * u
    elif kind == 6:  # uniform axial load over a
        fm[0] = -q * (1 - 0.5 * u) * a
        fm[3] = -0.5 * q * a * u
    elif kind == 7:  # imposed end displacements
        k = local_stiffness(length, ea, ei)
        fm = [sum(k[r][c] * extra[c] for c in range(6)) for r in range(6)]
    elif kind == 8:  # temperature: a the coefficient, q the depth
        t1, t2, t0 = extra
        fm[0] = a * ea * t0
        fm[3] = -fm[0]
        fm[2] = (t1 - t2) * ei * a / q
        fm[5] = -fm[2]
    return fm


def numbering(codes):
    eq, n = [], 0
    for c in codes:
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
    return eq, n


def solve_sparse(rows, p, n):
    """Gaussian elimination with partial pivoting on rows of dicts."""
    a = [dict(r) for r in rows]
    b = list(p)
    for col in range(n):
        piv = max((r for r in range(col, n) if col in a[r]), key=lambda r: abs(a[r][col]))
        a[col], a[piv] = a[piv], a[col]
        b[col], b[piv] = b[piv], b[col]
        pivot_row, pv = a[col], a[col][col]
        for r in range(col + 1, n):
            f = a[r].get(col)
            if not f:
                continue
            f /= pv
            row = a[r]
            for c, val in pivot_row.items():
                if c >= col:
                    row[c] = row.get(c, 0.0) - f * val
            del row[col]
            b[r] -= f * b[col]
    x = [0.0] * n
    for r in range(n - 1, -1, -1):
        s = b[r] - sum(val * x[c] for c, val in a[r].items() if c > r)
        x[r] = s / a[r][r]
    return x


def reference(m):
    eq, n = numbering(m["R"])
    xy = [(p[0][1], p[1][1]) for p in m["XY"]]
    members = []
    rows = [dict() for _ in range(n)]
    for k, (i, j) in enumerate(m["MN"]):
        (xi, yi), (xj, yj) = xy[i - 1], xy[j - 1]
        length = math.hypot(xj - xi, yj - yi)
        c, s = (xj - xi) / length, (yj - yi) / length
        t = [[0.0] * 6 for _ in range(6)]
        t[0][0] = t[1][1] = t[3][3] = t[4][4] = c
        t[0][1] = t[3][4] = s
        t[1][0] = t[4][3] = -s
        t[2][2] = t[5][5] = 1.0
        ea, ei = m["EAEI"][k][0][1], m["EAEI"][k][1][1]
        kl = local_stiffness(length, ea, ei)
        kt = [[sum(kl[r][q] * t[q][cc] for q in range(6)) for cc in range(6)] for r in range(6)]
        kg = [[sum(t[q][r] * kt[q][cc] for q in range(6)) for cc in range(6)] for r in range(6)]
        lv = eq[i - 1] + eq[j - 1]
        for r in range(6):
            for cc in range(6):
                if lv[r] and lv[cc]:
                    row = rows[lv[r] - 1]
                    row[lv[cc] - 1] = row.get(lv[cc] - 1, 0.0) + kg[r][cc]
        members.append({"length": length, "t": t, "lv": lv, "kl": kl, "ff": [0.0] * 6})
    p = [0.0] * n
    for rec in m["P1"]:
        j = int(rec[0][1])
        for d in range(3):
            if eq[j - 1][d]:
                p[eq[j - 1][d] - 1] += rec[d + 1][1]
    for rec, extra in zip(m["P2"], m["extra"]):
        k = int(rec[0][1]) - 1
        mem = members[k]
        ea, ei = m["EAEI"][k][0][1], m["EAEI"][k][1][1]
        fm = fixed_end(int(rec[1][1]), rec[2][1], rec[3][1], mem["length"], ea, ei,
                       [v[1] for v in extra] if extra else None)
        mem["ff"] = [a + b for a, b in zip(mem["ff"], fm)]
        for jj in range(6):
            if mem["lv"][jj]:
                p[mem["lv"][jj] - 1] -= sum(fm[kk] * mem["t"][kk][jj] for kk in range(6))
    x = solve_sparse(rows, p, n)
    displacements = [[x[e - 1] if e else 0.0 for e in row] for row in eq]
    forces = []
    for mem in members:
        d = [x[e - 1] if e else 0.0 for e in mem["lv"]]
        dl = [sum(mem["t"][r][c] * d[c] for c in range(6)) for r in range(6)]
        f = [sum(mem["kl"][r][c] * dl[c] for c in range(6)) + mem["ff"][r] for r in range(6)]
        forces.append([-f[0], f[1], -f[2], f[3], -f[4], -f[5]])
    return displacements, forces


# ---------------------------------------------------------------------------
# The printed tables against the reference.

def last_digit_unit(text):
    """One unit in the last printed digit of an E or F field's text."""
    text = text.strip()
    if "E" in text:
        mantissa, exponent = text.split("E")
        digits = len(mantissa.split(".")[1])
        return 10.0 ** (int(exponent) - digits)
    return 10.0 ** -len(text.split(".")[1])


def compare(name, printed, expected, scale, tolerance):
    """Each printed value within one unit of its last printed digit of the
    reference (half a unit of rounding and half of anything else), or,
    where single precision cannot carry that digit, within `tolerance` of
    the largest value of its column. Returns the count of failures."""
    failures, worst_units, worst_share, by_scale = 0, 0.0, 0.0, 0
    for row, (texts, values) in enumerate(zip(printed, expected)):
        for col, (text, ref) in enumerate(zip(texts, values)):
            unit = last_digit_unit(text)
            diff = abs(float(text) - ref)
            if diff <= unit:
                worst_units = max(worst_units, diff / unit)
                continue
            by_scale += 1
            worst_share = max(worst_share, diff / scale[col])
            if diff <= tolerance * scale[col]:
                continue
            failures += 1
            if failures <= 10:
                print("%s row %d column %d: printed %s, reference %.7g" %
                      (name, row + 1, col + 1, text, ref))
    print("%s: %d values; %d within one unit of the last digit (at worst %.2f); "
          "%d beyond it, at worst %.1e of their column's largest (allowed %.0e); %d failures" %
          (name, sum(len(t) for t in printed), sum(len(t) for t in printed) - by_scale,
           worst_units, by_scale, worst_share, tolerance, failures))
    return failures


def split_fields(line, first, width, count):
    return [line[first + k * width:first + (k + 1) * width] for k in range(count)]


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    pframe, data_path = os.path.abspath(sys.argv[1]), sys.argv[2]
    name = os.path.basename(data_path)
    stem = os.path.splitext(name)[0][:8]
    result_name = stem + ".OUT"
    with open(data_path, "rb") as f:
        data = f.read()
    model = read_model(data.decode("ascii"))

    work = tempfile.mkdtemp(prefix="pframe-check-frame-")
    try:
        shutil.copy(data_path, os.path.join(work, name))
        typed = ("%s\r\n%s\r\n" % (name, result_name)).encode("ascii")
        run = subprocess.run([pframe], cwd=work, input=typed, stdout=subprocess.DEVNULL)
        if run.returncode != 0:
            print("pframe ended with status %d" % run.returncode)
            return 1
        with open(os.path.join(work, result_name), "rb") as f:
            result = f.read().decode("ascii")
    finally:
        shutil.rmtree(work)

    records = result.split("\r\n")
    failures = 0
    if records[-1] != "":
        print("the result file does not end with CR LF")
        failures += 1
    records = records[:-1]
    title = [" Program name: PFRAME---2004.4.2", " Data file name: " + name.ljust(12),
             " Result file name: " + result_name.ljust(12)]
    expected = title + expected_echo(model)
    got = records[:len(expected)]
    bad = [k for k, (a, b) in enumerate(zip(got, expected)) if a != b]
    if len(got) != len(expected) or bad:
        failures += 1
        k = bad[0] if bad else min(len(got), len(expected))
        print("echo differs at record %d:\n  got      %r\n  expected %r" %
              (k + 1, got[k] if k < len(got) else None,
               expected[k] if k < len(expected) else None))
    else:
        print("echo: %d records as the data and the formats give them" % len(expected))

    rest = records[len(expected):]
    MJ, MI = model["MJ"], model["MI"]
    # The displacement table: its heading, a blank record, a line a joint
    # (2X, I6, then 3 fields of 13); the force table likewise (1X, I2, 6 of 12).
    d_lines = rest[2:2 + MJ]
    f_lines = rest[2 + MJ + 2:2 + MJ + 2 + MI]
    if len(rest) != 4 + MJ + MI or [int(l[2:8]) for l in d_lines] != list(range(1, MJ + 1)) \
            or [int(l[1:3]) for l in f_lines] != list(range(1, MI + 1)):
        print("the tables are not laid out as expected")
        return 1
    displacements, forces = reference(model)
    d_text = [split_fields(l, 8, 13, 3) for l in d_lines]
    f_text = [split_fields(l, 3, 12, 6) for l in f_lines]
    translation = max(max(abs(v) for v in row[:2]) for row in displacements)
    rotation = max(abs(row[2]) for row in displacements)
    force = max(max(abs(v) for v in (row[0], row[1], row[3], row[4])) for row in forces)
    moment = max(max(abs(row[2]), abs(row[5])) for row in forces)
    # Where single precision cannot carry a value's last printed digit (a
    # small value, or an axial force from the difference of two close
    # displacements times a large EA/L), the value must still agree within
    # 1E-04 of the largest of its kind: four digits of the largest value to
    # trust. Measured: FRAME99 5E-06 (displacements) and 2E-05 (forces),
    # FRAME40 5E-05 and 3E-05.
    tolerance = 1e-4
    failures += compare("displacements", d_text, displacements,
                        [translation, translation, rotation], tolerance)
    failures += compare("end forces", f_text, forces,
                        [force, force, moment, force, force, moment], tolerance)
    print("largest translation %.4e, rotation %.4e, force %.4e, moment %.4e" %
          (translation, rotation, force, moment))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
