#!/usr/bin/env bash
# The sign conventions that the README and the manual page state, each on a
# frame small enough to solve by hand. Every expected line is a closed form
# rendered by hand in the program's fields (E13.4 for displacements, F12.3
# for end forces), not a copy of the program's output.
#   signs_test.sh PFRAME
set -u
pframe=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0

# check NAME JOINT MEMBER DATA: runs DATA (as NAME.DAT: at most 8 characters,
# the typed names keep 12), then compares the displacement
# line of joint JOINT's number and the end force line of member 1 (blanks
# squeezed) with the two lines that follow.
check() {
  local name=$1 joint=$2 want_joint=$3 want_member=$4 data=$5
  printf '%s' "$data" > "$scratch/$name.DAT"
  (cd "$scratch" && printf '%s.DAT\n%s.OUT\n' "$name" "$name" | "$pframe" > /dev/null) ||
    { echo "FAIL $name: the run failed"; status=1; return; }
  local table got_joint got_member
  table=$(tr -d '\r' < "$scratch/$name.OUT" | sed -n '/ NX /,$p' | tr -s ' ' | sed 's/^ //')
  got_joint=$(grep -m1 "^$joint " <<< "$table")
  got_member=$(sed -n '/ NI /,$p' <<< "$table" | grep -m1 '^1 ')
  [ "$got_joint" = "$joint $want_joint" ] ||
    { echo "FAIL $name: joint $joint: got '$got_joint', want '$joint $want_joint'"; status=1; }
  [ "$got_member" = "1 $want_member" ] ||
    { echo "FAIL $name: member 1: got '$got_member', want '1 $want_member'"; status=1; }
}

# A column drawn upwards, L = 4, EA = 1000, EI = 100, foot fixed, top free:
# local x is global +y and local y is global -x, so a positive transverse q
# pushes the top to -x.
column() { printf '1 2 1 0 1\n0 0 0 1 1 1\n1 2\n0 0 0 4\n1000 100\n%s\n' "$1"; }
# Point force 10 at the top: NX = -PL^3/3EI = -2.1333, NF = PL^2/2EI = 0.8;
# the foot holds -10 along local y (QI) and the moment -40 (MI = 40).
check force 2 '-.2133E+01 .0000E+00 .8000E+00' \
  '.000 -10.000 40.000 .000 .000 .000' "$(column '1 1 4 10')"
# Couple 10 at the top, counter-clockwise: NF = ML/EI = 0.4, NX = -ML^2/2EI.
check couple 2 '-.8000E+00 .0000E+00 .4000E+00' \
  '.000 .000 10.000 .000 .000 .000' "$(column '1 2 4 10')"
# Uniform 10 over the length: NX = -wL^4/8EI = -3.2, NF = wL^3/6EI = 1.0667.
check uniform 2 '-.3200E+01 .0000E+00 .1067E+01' \
  '.000 -40.000 80.000 .000 .000 .000' "$(column '1 3 4 10')"
# Rising from 0 to 10 at the top: NX = -11wL^4/120EI = -2.3467,
# NF = wL^3/8EI = 0.8; resultant wL/2 = 20 at 2L/3, foot moment 53.333.
check rising 2 '-.2347E+01 .0000E+00 .8000E+00' \
  '.000 -20.000 53.333 .000 .000 .000' "$(column '1 4 4 10')"
# Axial force 10 at the top, along local +x: NY = PL/EA = 0.04, tension.
check axial 2 '.0000E+00 .4000E-01 .0000E+00' \
  '10.000 .000 .000 .000 .000 .000' "$(column '1 5 4 10')"
# Uniform axial load 10 over the length: NY = qL^2/2EA = 0.08, NI = qL.
check axialu 2 '.0000E+00 .8000E-01 .0000E+00' \
  '40.000 .000 .000 .000 .000 .000' "$(column '1 6 4 10')"
# The face T1 20 warmer than T2, alpha 1E-5, depth 0.5: curvature
# alpha (T1-T2)/h = 4E-4, convex on the T1 side; the top moves to -x, so T1
# is the right-hand face: NX = -kL^2/2 = -0.0032, NF = kL = 0.0016.
check temp 2 '-.3200E-02 .0000E+00 .1600E-02' \
  '.000 .000 .000 .000 .000 .000' "$(column $'1 8 1E-5 0.5\n20 0 0')"

# A horizontal cantilever, the same member: a positive q points up (+y).
check beamup 2 '.0000E+00 .2133E+01 .8000E+00' \
  '.000 -10.000 40.000 .000 .000 .000' \
  "$(printf '1 2 1 0 1\n0 0 0 1 1 1\n1 2\n0 0 4 0\n1000 100\n1 1 4 10\n')"

# Member 1 pulled by 10 at its free end: tension prints NI = NJ = +10, and
# the bar stretches by PL/EA = 0.04.
check tension 2 '.4000E-01 .0000E+00 .0000E+00' \
  '10.000 .000 .000 10.000 .000 .000' \
  "$(printf '1 2 0 1 0\n0 0 0 1 0 0\n1 2\n0 0 4 0\n1000 100\n2 10 0 0\n')"
# A beam L = 6 held at both ends under q = -2 (down): the supports push up
# wL/2 = 6 at each end and hold wL^2/12 = 6 counter-clockwise at i and
# clockwise at j: QI = 6, MI = -6, QJ = -6, MJ = 6. An unloaded column on
# joint 3 gives the run equations to solve.
check heldbm 1 '.0000E+00 .0000E+00 .0000E+00' \
  '.000 6.000 -6.000 .000 -6.000 6.000' \
  "$(printf '2 3 1 0 1\n0 0 0 1 1 1 0 0 0\n1 3 3 2\n0 0 6 3 6 0\n1000 100 1000 100\n1 3 6 -2\n')"
# Both ends held, imposed end displacement d = 0.001 along +x at end i: the
# end is pushed towards j, NI = NJ = -EA d/L = -0.25. A warmer axis
# T0 = 10 held: NI = NJ = -alpha EA T0 = -0.1, and T1 - T2 = 20 held gives
# the moment EI alpha (T1-T2)/h = 0.04 with MI = -0.04, MJ = 0.04.
held() { printf '2 3 1 0 1\n0 0 0 0 0 0 1 1 1\n1 2 2 3\n0 0 4 0 8 0\n1000 100 1000 100\n%s\n' "$1"; }
check imposed 1 '.0000E+00 .0000E+00 .0000E+00' \
  '-.250 .000 .000 -.250 .000 .000' "$(held $'1 7 0 0\n0.001 0 0 0 0 0')"
check heldtemp 1 '.0000E+00 .0000E+00 .0000E+00' \
  '-.100 .000 -.040 -.100 .000 .040' "$(held $'1 8 1E-5 0.5\n20 0 10')"
exit $status
