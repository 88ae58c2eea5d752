#!/usr/bin/env bash
# Scaling benchmark and the largest model.
#
# 1. Models of growing size: the cantilever, FRAME40, the two-storey frames
#    of 1 to 5 bays of make_frame99.py --family (26 to 99 joints) and
#    FRAME99 (the 5 bays with 999 joint loads and 999 member loads): the
#    solution, its two parts and a whole run in-process against the number
#    of equations, the skyline's entries and the factorisation's terms
#    (bench/scaling.cpp), and the factorisation fitted as a cost a term plus
#    a cost a row (each skyline entry is a row of a column, whose finish
#    waits on the row before it).
# 2. Each of those models as a whole process: pframe beside the floor of its
#    own bytes (bench/floor_any.cpp), and pframe-check, pframe-plot and
#    pframe-combine on it, against N and the skyline's entries.
# 3. The largest model, FRAME99.DAT, as a whole process beside its floor
#    (bench/floor.cpp built with FRAME99's bytes): median wall time and the
#    ratio, peak resident memory and page faults; and the companions
#    pframe-check and pframe-plot on it.
#
# Usage: bench/run-scaling.sh [BUILD_DIR] [RUNS]     (defaults: build, 200)
#
# Measures only: the exit status is 1 when a program fails or a tool of the
# build is missing, never because of a time. The aims are shown as met or
# MISSED.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
runs=${2:-200}

pframe=$build/pframe
floor=$build/bench/pframe-floor99
timer=$build/bench/pframe-whole-run
scaling=$build/bench/pframe-scaling
check=$build/check/pframe-check
plot=$build/plot/pframe-plot
model=$here/models/FRAME99.DAT
typed=$here/models/FRAME99.stdin

for tool in "$pframe" "$floor" "$timer" "$scaling"; do
  [ -x "$tool" ] || { echo "missing: $tool (build the project first)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$here/models/make_frame99.py" --family "$work"
cp "$model" "$work/"

companion_ms_in() {  # companion_ms_in DIR PROGRAM ARGS...: median wall time in ms of 21
  local dir=$1 times=()
  shift
  for _ in $(seq 21); do
    local start end
    start=$(date +%s%N)
    (cd "$dir" && "$@" > /dev/null 2>&1) || { echo "fail"; return; }
    end=$(date +%s%N)
    times+=($(( (end - start) / 1000 )))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{v[NR] = $1} END {printf "%.1f", v[int((NR + 1) / 2)] / 1000}'
}

verdict() {  # verdict CONDITION-EXIT-STATUS TEXT
  if [ "$1" -eq 0 ]; then echo "  met     $2"; else echo "  MISSED  $2"; fi
}

echo "== Time against the size of the equations (in-process, medians of $runs)"
"$scaling" "$runs" "$here/../tests/golden/cantilever/before/CANT.DAT" \
  "$here/models/FRAME40.DAT" "$work"/FAMILY{1,2,3,4,5}.DAT "$model" | tee "$work/scaling"
# Least squares over the models with a solution to speak of: factorisation
# = a * terms + b * entries.
awk 'NR > 1 && $6 > 1000 {
       t = $6; e = $5; y = $8 * 1000;   # ns
       stt += t * t; see += e * e; ste += t * e; sty += t * y; sey += e * y; n++
     }
     END {
       det = stt * see - ste * ste
       if (n < 2 || det == 0) { print "too few models to fit"; exit }
       a = (sty * see - sey * ste) / det; b = (stt * sey - ste * sty) / det
       printf "factorisation fitted: %.2f ns a term + %.1f ns a row (skyline entry)\n", a, b
     }' "$work/scaling"
awk 'NR > 1 && ($1 == "FRAME40.DAT" || $1 == "FRAME99.DAT") {
       printf "%s: the factorisation %.2f ns a term, the whole solution %.2f\n", $1, $8 * 1000 / $6, $10
     }' "$work/scaling"

echo
echo "== Whole processes against the size of the equations"
# Each model as a process: pframe beside the floor of its own bytes
# (bench/floor_any.cpp, interleaved, $runs runs each), and the companions
# on it (median of 21 runs each): pframe-check, pframe-plot, and
# pframe-combine on one combination of the model as its one case.
floor_any=$build/bench/pframe-floor-any
combine=$build/combine/pframe-combine
printf '%-12s %4s %8s %10s %10s %6s %10s %10s %10s\n' model N entries "pframe us" "floor us" ratio \
  "check ms" "plot ms" "combine ms" | tee "$work/whole"
for data in "$here/../tests/golden/cantilever/before/CANT.DAT" "$here/models/FRAME40.DAT" \
            "$work"/FAMILY{1,2,3,4,5}.DAT "$model"; do
  name=$(basename "$data")
  stem=${name%.*}
  dir=$work/whole-$stem
  mkdir -p "$dir"
  cp "$data" "$dir/"
  printf '%s\r\n%s.OUT\r\n' "$name" "$stem" > "$dir/.typed"
  (cd "$dir" && "$pframe" < .typed > .floor-console && cp "$stem.OUT" .floor-result)
  printf 'case C %s\ncombination K = 1.5 C\n' "$name" > "$dir/one.combo"
  "$timer" "$runs" "$dir" "$dir/.typed" "$dir/console" "$pframe" "$floor_any" > "$dir/timing"
  p=$(awk '$1 == "pframe" {print $2}' "$dir/timing")
  f=$(awk '$1 == "pframe-floor-any" {print $2}' "$dir/timing")
  c=none; [ -x "$check" ] && c=$(companion_ms_in "$dir" "$check" "$name")
  g=none; [ -x "$plot" ] && g=$(companion_ms_in "$dir" "$plot" "$name" -o "$stem.svg")
  k=none; [ -x "$combine" ] && k=$(companion_ms_in "$dir" "$combine" one.combo -o /dev/null)
  awk -v m="$name" -v p="$p" -v f="$f" -v c="$c" -v g="$g" -v k="$k" '
    $1 == m {printf "%-12s %4d %8d %10.0f %10.0f %6.2f %10s %10s %10s\n", m, $4, $5, p, f, p / f, c, g, k}
  ' "$work/scaling" | tee -a "$work/whole"
done

echo
echo "== The largest model: the same bytes as its floor"
(cd "$work" && "$pframe" < "$typed" > pframe.console && mv FRAME99.OUT pframe.out)
(cd "$work" && "$floor" < "$typed" > floor.console && mv FRAME99.OUT floor.out)
cmp "$work/pframe.console" "$work/floor.console"
cmp "$work/pframe.out" "$work/floor.out"
echo "pframe and the floor write the same $(wc -c < "$work/pframe.console") console bytes" \
     "and $(wc -c < "$work/pframe.out") result-file bytes"

echo
echo "== The largest model: wall time and peak resident memory"
"$timer" "$runs" "$work" "$typed" "$work/console" "$pframe" "$floor" | tee "$work/timing"
ratio=$(awk '/^median ratio/ {print $NF}' "$work/timing")
if [ -x /usr/bin/time ]; then
  (cd "$work" && /usr/bin/time -v "$pframe" < "$typed" > /dev/null 2> time.txt)
  echo "/usr/bin/time -v: maximum resident set size of pframe" \
       "$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time.txt") KiB," \
       "$(awk -F': ' '/Minor .* page faults/ {print $2}' "$work/time.txt") page faults"
fi

echo
echo "== The companions on the largest model (median of 21 runs each)"
companion_ms() {  # companion_ms PROGRAM ARGS...: the median wall time in ms
  local times=()
  for _ in $(seq 21); do
    local start end
    start=$(date +%s%N)
    (cd "$work" && "$@" > /dev/null 2>&1) || { echo "fail"; return; }
    end=$(date +%s%N)
    times+=($(( (end - start) / 1000 )))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{v[NR] = $1} END {printf "%.1f", v[int((NR + 1) / 2)] / 1000}'
}
check_ms=none plot_ms=none
if [ -x "$check" ]; then
  check_ms=$(companion_ms "$check" FRAME99.DAT)
  echo "pframe-check FRAME99.DAT: $check_ms ms"
fi
if [ -x "$plot" ]; then
  plot_ms=$(companion_ms "$plot" FRAME99.DAT -o FRAME99.svg)
  echo "pframe-plot FRAME99.DAT: $plot_ms ms"
fi

echo
echo "== Aims"
verdict "$(awk -v r="$ratio" 'BEGIN {print (r <= 1.3) ? 0 : 1}')" \
  "the largest model's whole process at most 1.3 times its floor's (ratio $ratio; was 2.13)"
for pair in "pframe-check:$check_ms" "pframe-plot:$plot_ms"; do
  name=${pair%%:*} ms=${pair#*:}
  [ "$ms" = none ] && continue
  verdict "$(awk -v t="$ms" 'BEGIN {print (t != "fail" && t < 50) ? 0 : 1}')" \
    "$name on the largest model under 50 ms ($ms ms)"
done
