#!/usr/bin/env python3
"""Writes cut_portal.dat, a portal cut into pieces of 0.5 m.

Two columns 6 m high and a beam 7.5 m long, each cut into members of 0.5 m
(12, 15 and 12 of them: 39 members, 40 joints), every joint rigid, both feet
clamped. The left column runs up from its foot (joints 1 to 13), the beam
from left to right (13 to 28), the right column down from its top (28 to 40),
each member from the lower joint number to the higher. EA = 1E7 everywhere,
EI = 4E4 in the columns and 5E4 in the beam, so that k = (EI_beam h) /
(EI_column L) = 1. 8 kN/m down along the whole beam, 10 kN to the right at
the left knee.

By the closed forms of a fixed-base portal, axial strain neglected:
  uniform load w:  vertical reactions wL/2 = 30, thrust wL^2/(4h(k+2)) = 6.25;
  sway load P:     column shears P/2 = 5, vertical reactions
                   3kPh/(L(1+6k)) = 3.4286, the beam's axial force P/2.
So N = -26.571 in the left column and -33.429 in the right one, N = -11.25
in the beam, and the column shears are 6.25 - 5 = 1.25 and 6.25 + 5 =
11.25 (as pframe signs them: -1.25 up the left column, 11.25 down the right
one); the beam's shear is 30 -+ 3.4286 at its ends. The moments: wL^2/(6(k+2))
= 25 at the knees and half of it at the feet under w, Ph/2 3k/(6k+1) =
12.857 at the knees and Ph/2 (3k+1)/(6k+1) = 17.143 at the feet under P.
check_svg.py looks for these values in the drawing (cut_portal.expect),
within the little that the members' axial strain changes them.

Usage: make_cut_portal.py [OUTPUT.DAT]
"""
import sys

H, L, PIECE = 6.0, 7.5, 0.5


def number(value):
    return ("%.10g" % value)


def main(argv):
    out = argv[0] if argv else "cut_portal.dat"
    up = int(round(H / PIECE))      # 12 pieces per column
    across = int(round(L / PIECE))  # 15 pieces in the beam
    points = [(0.0, k * PIECE) for k in range(up + 1)]
    points += [(k * PIECE, H) for k in range(1, across + 1)]
    points += [(L, H - k * PIECE) for k in range(1, up + 1)]
    joints = len(points)
    members = joints - 1
    beam = range(up + 1, up + across + 1)  # member numbers of the beam
    codes = ["0 0 0" if j in (1, joints) else "1 1 1" for j in range(1, joints + 1)]
    lines = ["%d %d %d 1 %d   cut portal: 0.5 m pieces, feet clamped"
             % (members, joints, len(beam), len(beam))]
    lines += ["  ".join(codes[k:k + 10]) for k in range(0, joints, 10)]
    ends = ["%d %d" % (m, m + 1) for m in range(1, members + 1)]
    lines += ["  ".join(ends[k:k + 10]) for k in range(0, members, 10)]
    xy = ["%s %s" % (number(x), number(y)) for x, y in points]
    lines += ["  ".join(xy[k:k + 10]) for k in range(0, joints, 10)]
    stiff = ["1E7 5E4" if m in beam else "1E7 4E4" for m in range(1, members + 1)]
    lines += ["  ".join(stiff[k:k + 10]) for k in range(0, members, 10)]
    lines.append("%d 10 0 0" % (up + 1))
    lines += ["%d 3 %s -8" % (m, number(PIECE)) for m in beam]
    with open(out, "w", encoding="ascii", newline="\n") as f:
        f.write("\n".join(lines) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
