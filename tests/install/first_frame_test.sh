#!/usr/bin/env bash
# The README's first frame, a steel cantilever in kN and m, is what it says:
# its data file (the first block of the section) passes pframe-check with no
# finding, runs with the README's command, and ends with the tables that
# the README shows, which are the closed forms rendered by hand in the
# program's fields, not a copy of the program's output:
#   P = 20 kN down at the tip, L = 6 m, EI = 17550 kN m2;
#   NY = -PL^3/3EI = -4320/52650 = -0.082051 -> E13.4 -.8205E-01;
#   NF = -PL^2/2EI = -720/35100 = -0.020513  -> E13.4 -.2051E-01;
#   the wall holds QI = P = 20 and MI = -PL = -120 (upper side in tension),
#   the tip QJ = 20 and MJ = 0, no axial force (F12.3).
#   first_frame_test.sh PFRAME PFRAME_CHECK SOURCE_DIR
set -u
pframe=$1 checker=$2 source=$3
readme=$source/README.md
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# block N: the Nth fenced block of the section "A first frame".
block() {
  awk -v want="$1" '/^## / {inside = ($0 == "## A first frame")}
    inside && /^```/ {fence = !fence; if (fence) n++; next}
    inside && fence && n == want' "$readme"
}

block 1 > "$scratch/CANT.DAT"
[ -s "$scratch/CANT.DAT" ] || fail "no data file in the README's first frame"
(cd "$scratch" && "$checker" CANT.DAT > findings) ||
  fail "pframe-check finds fault with the first frame: $(cat "$scratch/findings")"
[ "$(cat "$scratch/findings")" = "CANT.DAT: 0 errors, 0 warnings" ] ||
  fail "pframe-check on the first frame: $(cat "$scratch/findings")"

# The README's command, run as it stands.
command=$(block 2)
[ "$command" = "printf 'CANT.DAT\nCANT.OUT\n' | pframe > CANT.log" ] ||
  fail "the README's command is not the one this test runs: $command"
(cd "$scratch" && printf 'CANT.DAT\nCANT.OUT\n' | "$pframe" > CANT.log) ||
  fail "pframe failed on the first frame"

cat > "$scratch/want" <<'EOF'
       I       NX             NY             NF
 
       1    .0000E+00    .0000E+00    .0000E+00
       2    .0000E+00   -.8205E-01   -.2051E-01
   I      NI          QI          MI           NJ          QJ          MJ
 
  1        .000      20.000    -120.000        .000      20.000        .000
EOF
tr -d '\r' < "$scratch/CANT.OUT" | tail -n 7 > "$scratch/got"
diff "$scratch/want" "$scratch/got" || fail "the first frame's tables are not the closed forms"
block 3 > "$scratch/shown"
diff "$scratch/want" "$scratch/shown" || fail "the README shows other tables than the closed forms"
# The echo of EI keeps three digits, as the README says.
grep -q '^     \.113E+07    \.176E+05$' <(tr -d '\r' < "$scratch/CANT.OUT") ||
  fail "the echo of EA and EI is not .113E+07 .176E+05"
echo "the first frame: no finding, and the closed forms"
