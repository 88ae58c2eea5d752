#!/usr/bin/env bash
# Whole-run benchmark: pframe on bench/models/FRAME40.DAT,
# side by side with the floor program, which does only the I/O of the same
# run (bench/floor.cpp). Prints the median wall time of each and their ratio,
# the peak resident memory, the write system calls of one run, and the heap
# allocations of a run of the smallest and of the largest model; then, when
# the micro-benchmarks are built, the solution, the rendering of a field and
# the whole run in-process. Each target is shown with the figure measured
# before the fast solution, the rendering and the format cache.
#
# Then the cantilever, FRAME40 and FRAME99 each beside the floor built with
# its own bytes: median and fastest wall time and their ratios.
#
# Usage: bench/run-whole.sh [BUILD_DIR] [RUNS]     (defaults: build, 200)
#
# With PFRAME_BEFORE=/path/to/an/earlier/pframe in the environment, that
# program runs beside this one: the same bytes, the wall time side by side,
# and the page faults and peak resident memory of both on the cantilever
# and on FRAME40.
#
# Measures only: the exit status is 1 when a program fails, when the floor
# does not write pframe's bytes, or when a tool of the build is missing, and
# never because of a time. The targets are shown as met or MISSED.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
runs=${2:-200}

pframe=$build/pframe
floor=$build/bench/pframe-floor
timer=$build/bench/pframe-whole-run
allocs=$build/bench/pframe-alloc-count
model=$here/models/FRAME40.DAT
typed=$here/models/FRAME40.stdin
cantilever=$here/../tests/golden/cantilever/before/CANT.DAT
cantilever_typed=$here/../tests/golden/cantilever/stdin

for tool in "$pframe" "$floor" "$timer"; do
  [ -x "$tool" ] || { echo "missing: $tool (build the project first)" >&2; exit 1; }
done

# A sanitizer build is measured too, but not under strace's LeakSanitizer or
# valgrind, which do not work with it.
sanitized=
if ldd "$pframe" 2> /dev/null | grep -q libasan; then sanitized=yes; fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$model" "$work/"
before=
if [ -n "${PFRAME_BEFORE:-}" ]; then
  [ -x "$PFRAME_BEFORE" ] || { echo "missing: $PFRAME_BEFORE" >&2; exit 1; }
  before=$work/pframe-before  # a name of its own in the tables
  cp "$PFRAME_BEFORE" "$before"
fi

size_line() {  # size_line NAME FLOOR TIMING: pframe beside the floor, and the earlier program
  awk -v name="$1" -v floor="$(basename "$2")" '
    $1 == "pframe" {pm = $2; pf = $4} $1 == floor {fm = $2; ff = $4}
    $1 == "pframe-before" {bm = $2; bf = $4}
    END {
      line = sprintf("%-10s pframe %5.0f us (fastest %5.0f), floor %5.0f us (%5.0f): median ratio %.2f, fastest %.2f",
                     name, pm, pf, fm, ff, pm / fm, pf / ff)
      if (bm != "") line = line sprintf("; before %.2f, fastest %.2f", bm / fm, bf / ff)
      print line
    }' "$3"
}

verdict() {  # verdict CONDITION-EXIT-STATUS TEXT
  if [ "$1" -eq 0 ]; then echo "  met     $2"; else echo "  MISSED  $2"; fi
}

echo "== The same bytes"
(cd "$work" && "$pframe" < "$typed" > pframe.console && mv FRAME40.OUT pframe.out)
(cd "$work" && "$floor" < "$typed" > floor.console && mv FRAME40.OUT floor.out)
cmp "$work/pframe.console" "$work/floor.console"
cmp "$work/pframe.out" "$work/floor.out"
echo "pframe and the floor write the same $(wc -c < "$work/pframe.console") console bytes" \
     "and $(wc -c < "$work/pframe.out") result-file bytes; pframe's status is 0"
if [ -n "$before" ]; then
  (cd "$work" && "$before" < "$typed" > before.console && mv FRAME40.OUT before.out)
  cmp "$work/pframe.console" "$work/before.console"
  cmp "$work/pframe.out" "$work/before.out"
  echo "the earlier program writes the same bytes"
fi

echo
echo "== Wall time and peak resident memory"
"$timer" "$runs" "$work" "$typed" "$work/console" $before "$pframe" "$floor" | tee "$work/timing"
ratio=$(awk '$1 == "pframe" {p = $2} $1 == "pframe-floor" {f = $2} END {printf "%.2f", p / f}' "$work/timing")
echo "median ratio pframe / pframe-floor: $ratio"
peak=$(awk '$1 == "pframe" {print $(NF-1)}' "$work/timing")
if [ -x /usr/bin/time ]; then
  (cd "$work" && /usr/bin/time -v "$pframe" < "$typed" > /dev/null 2> time.txt)
  peak=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time.txt")
  faults=$(awk -F': ' '/Minor .* page faults/ {print $2}' "$work/time.txt")
  echo "/usr/bin/time -v: maximum resident set size of pframe ${peak} KiB, ${faults} page faults"
  # The file pages of the program count in the kernel's windows of up to
  # 64 KiB, as the page cache holds them: the same program can differ by
  # 128 KiB between two states of the cache. Compare programs side by side.
fi

echo
echo "== Against the floor at three sizes (interleaved, $runs runs each)"
# Each model beside the floor built with its own bytes: the ratios of the
# medians and of the fastest runs.
floor_cant=$build/bench/pframe-floor-cant
floor99=$build/bench/pframe-floor99
worst_ratio=0
for size in "cantilever:$cantilever:$cantilever_typed:$floor_cant" \
            "FRAME40:$model:$typed:$floor" \
            "FRAME99:$here/models/FRAME99.DAT:$here/models/FRAME99.stdin:$floor99"; do
  IFS=: read -r name data input size_floor <<< "$size"
  [ -x "$size_floor" ] || { echo "missing: $size_floor" >&2; exit 1; }
  mkdir -p "$work/$name"
  cp "$data" "$work/$name/"
  "$timer" "$runs" "$work/$name" "$input" "$work/$name/console" $before "$pframe" "$size_floor" \
    > "$work/$name.timing"
size_line "$name" "$size_floor" "$work/$name.timing" | tee -a "$work/sizes"
done
worst_ratio=$(awk '{for (i = 1; i <= NF; ++i) if ($i == "ratio") {r = $(i + 1) + 0; if (r > w) w = r}} END {printf "%.2f", w}' "$work/sizes")

echo
echo "== The same, each timed run after an untimed one of the same program"
# A run after another program pays for the colder pages that one left
# (bench/whole_run.cpp); here every program runs as it does again and again.
for size in "cantilever:$cantilever:$cantilever_typed:$floor_cant" \
            "FRAME40:$model:$typed:$floor" \
            "FRAME99:$here/models/FRAME99.DAT:$here/models/FRAME99.stdin:$floor99"; do
  IFS=: read -r name data input size_floor <<< "$size"
  "$timer" --paired "$runs" "$work/$name" "$input" "$work/$name/console" $before "$pframe" \
    "$size_floor" > "$work/$name.paired"
size_line "$name" "$size_floor" "$work/$name.paired"
done

echo
echo "== Page faults and peak resident memory (the fewest faults of 5 runs)"
if [ -x /usr/bin/time ]; then
  cp "$cantilever" "$work/"
  for program in $before "$pframe"; do
    for run in "$cantilever:$cantilever_typed" "$model:$typed"; do
      data=${run%%:*}
      input=${run#*:}
      best=
      for _ in 1 2 3 4 5; do
        (cd "$work" && /usr/bin/time -f "%R %M" "$program" < "$input" > /dev/null 2> faults.txt)
        line=$(tail -1 "$work/faults.txt")
        if [ -z "$best" ] || [ "${line%% *}" -lt "${best%% *}" ]; then best=$line; fi
      done
      echo "$(basename "$program") $(basename "$data"): ${best%% *} page faults, ${best#* } KiB"
    done
  done
else
  echo "/usr/bin/time is not installed: not measured"
fi

echo
echo "== System calls of one run"
writes=
if command -v strace > /dev/null; then
  # Writes to the console and to the result file: a sanitizer's own writes
  # to its pipes are not the program's.
  for program in "$floor" "$pframe"; do
    (cd "$work" && ASAN_OPTIONS=detect_leaks=0 strace -f -y -o trace.txt -s 24 \
       -e trace=write,read "$program" < "$typed" > /dev/null)
    grep -E ' (write\((1|2)<|write\([0-9]+<[^>]*/FRAME40\.OUT>|read\(0<)' "$work/trace.txt" \
      | sed 's/^[0-9]* */  /' > "$work/calls.txt"
    w=$(grep -c 'write(' "$work/calls.txt" || true)
    r=$(grep -c 'read(0' "$work/calls.txt" || true)
    echo "$(basename "$program"): $w write calls, $r reads of standard input"
  done
  writes=$w
  # The buffers hold 16 KiB: a write for each 16 KiB of each file and of the
  # console, and one at the prompt.
  console_bytes=$(wc -c < "$work/pframe.console")
  result_bytes=$(wc -c < "$work/pframe.out")
  most_writes=$(( (console_bytes + 16383) / 16384 + (result_bytes + 16383) / 16384 + 1 ))
  echo "pframe's reads of standard input and writes:"
  cat "$work/calls.txt"
else
  echo "strace is not installed (apt-get install strace): not counted"
fi

echo
echo "== Heap allocations during a run (in-process, phase by phase)"
alloc_status=0
if [ -x "$allocs" ]; then
  "$allocs" "$cantilever" "$model" || alloc_status=$?
else
  echo "no allocation counter in this build (a sanitizer build has none)"
  alloc_status=2
fi
if command -v valgrind > /dev/null && [ -z "$sanitized" ]; then
  echo "valgrind, the whole process:"
  for run in "$cantilever:$cantilever_typed" "$model:$typed"; do
    data=${run%%:*}
    input=${run#*:}
    cp "$data" "$work/"
    (cd "$work" && valgrind "$pframe" < "$input" > /dev/null 2> valgrind.txt)
    echo "  $(basename "$data"): $(grep -o 'total heap usage: .*' "$work/valgrind.txt")"
  done
fi

micro=$build/bench/pframe-micro-bench
solution= e12= f12= in_process=
if [ -x "$micro" ]; then
  echo
  echo "== In-process (micro-benchmarks, median of 5)"
  # One benchmark at a time: the CSV form wants the same counters in every row.
  figure() {
    "$micro" --benchmark_filter="^$1\$" --benchmark_repetitions=5 \
             --benchmark_report_aggregates_only=true --benchmark_format=csv 2> /dev/null \
      | awk -F, -v name="\"$1_median\"" '$1 == name {print $4}' || true
  }
  restore=$(figure BM_solve_frame40_restore_only)
  solve=$(figure BM_solve_frame40)
  e12=$(figure BM_render_E12_4)
  f12=$(figure BM_render_F12_3)
  whole=$(figure BM_whole_run_in_process)
  if [ -n "$restore" ] && [ -n "$solve" ] && [ -n "$e12" ] && [ -n "$f12" ] && [ -n "$whole" ]; then
    solution=$(awk -v a="$solve" -v b="$restore" 'BEGIN {printf "%.0f", a - b}')
    in_process=$(awk -v a="$whole" 'BEGIN {printf "%.0f", a}')
    echo "solution ${solution} us, E12.4 ${e12} ns, F12.3 ${f12} ns a field, whole run ${in_process} us"
  else
    echo "a micro-benchmark failed: no in-process figures"
  fi
fi

# Before: the figures of the landed main on the benchmark machine.
echo
echo "== Targets (before in brackets)"
verdict "$(awk -v r="$worst_ratio" 'BEGIN {print (r <= 1.3) ? 0 : 1}')" \
  "median wall time at most 1.3 times the floor's at every size (worst $worst_ratio; was 1.09, 1.76 and 2.41)"
verdict "$(awk -v r="$ratio" 'BEGIN {print (r <= 1.6) ? 0 : 1}')" \
  "median wall time at most 1.6 times the floor's (ratio $ratio; was 3.17)"
verdict "$(awk -v r="$ratio" 'BEGIN {print (r <= 1.8) ? 0 : 1}')" \
  "median wall time at the least at most 1.8 times the floor's (ratio $ratio; was 3.17)"
verdict "$(awk -v p="$peak" 'BEGIN {print (p <= 1044) ? 0 : 1}')" \
  "peak resident memory no more than before the fast forms (${peak} KiB; was 1044 KiB, 1300 after them)"
verdict "$alloc_status" "the same allocations for both models, none from the input phase on (was 0)"
if [ -n "$writes" ]; then
  verdict "$([ "$writes" -le "$most_writes" ] && echo 0 || echo 1)" \
    "write calls per run at most one a 16 KiB buffer and one at the prompt ($writes, at most $most_writes; was 4 with buffers of 64 KiB)"
fi
if [ -n "$solution" ]; then
  verdict "$(awk -v t="$solution" 'BEGIN {print (t <= 300) ? 0 : 1}')" \
    "the solution at most 300 us (${solution} us; was 681)"
  verdict "$(awk -v e="$e12" -v f="$f12" 'BEGIN {print (e <= 20 && f <= 20) ? 0 : 1}')" \
    "E12.4 and F12.3 at most 20 ns a field (${e12} and ${f12} ns; was 63 and 61)"
  verdict "$(awk -v t="$in_process" 'BEGIN {print (t <= 500) ? 0 : 1}')" \
    "the whole run in-process at most 500 us (${in_process} us; was 1477)"
fi
