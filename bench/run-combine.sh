#!/usr/bin/env bash
# pframe-combine on the plain combinations of its benchmark, against a shell
# loop running pframe once a combination on the same loads.
#
#   bash bench/run-combine.sh [BUILD] [ROUNDS] [MODEL] [CORES]
#
# BUILD (build) holds pframe and combine/; ROUNDS (21) interleaved rounds;
# MODEL (bench/models/FRAME99.DAT) the frame; CORES (0-7) the processors
# both are pinned to, which also sets pframe-combine's default number of
# workers. The inputs are the first workload of pframe-combine-bench
# (`--write DIR`) without its patterned case: its nine other cases and the
# ten combinations that take none of it. pframe-combine runs them in one
# process (text report, --jobs by default); the loop runs pframe on each
# combination's --data file, as docs/pframe-combine.md shows, one process a
# combination. Each round runs both, in turns (which first alternates), and
# the medians of the wall times are printed. PFRAME_COMBINE_BEFORE=PATH adds
# an earlier pframe-combine to the turns, on the same plan.
#
# It measures only: it never fails because of a time.
set -u
build=${1:-build}
rounds=${2:-21}
model=${3:-bench/models/FRAME99.DAT}
cores=${4:-0-7}
build=$(cd "$build" && pwd)
combine=$build/combine/pframe-combine
pframe=$build/pframe
before=${PFRAME_COMBINE_BEFORE:-}
for p in "$combine" "$pframe" "$build/combine/pframe-combine-bench"; do
  [ -x "$p" ] || { echo "run-combine.sh: no $p (build the project first)" >&2; exit 1; }
done

dir=$(mktemp -d "${TMPDIR:-/tmp}/pframe-run-combine-XXXXXX")
trap 'rm -rf "$dir"' EXIT
"$build/combine/pframe-combine-bench" --write "$dir" "$model" > /dev/null || exit 1
# The plan without the patterned case C0 and every combination that takes it.
grep -v -e '^case C0 ' -e ' C0 ' "$dir/bench.combo" > "$dir/plain.combo"
combinations=$(grep -c '^combination ' "$dir/plain.combo")
"$combine" "$dir/plain.combo" --data "$dir/data" > "$dir/report.txt" 2> "$dir/findings.txt"
status=$?
files=("$dir"/data/*.DAT)
if [ $status -gt 1 ] || [ ! -e "${files[0]}" ]; then
  echo "run-combine.sh: pframe-combine wrote no data files (status $status)" >&2
  cat "$dir/findings.txt" >&2
  exit 1
fi

# An empty answer at both of pframe's prompts.
printf '\n\n' > "$dir/data/answers"

# One run of each, its wall time in microseconds on standard output.
now() { local t=${EPOCHREALTIME/./}; echo "${t#0}"; }
time_program() {
  local bin=$1 t0 t1
  t0=$(now)
  taskset -c "$cores" "$bin" "$dir/plain.combo" > /dev/null 2>&1
  t1=$(now)
  echo $((t1 - t0))
}
time_loop() {
  # The answers from a file, not a pipe: one process a run, as lean as the
  # loop can be. The loop is timed inside the shell that runs it, as in the
  # engineer's own shell, which is running already: the start of a shell is
  # not the loop's.
  taskset -c "$cores" bash -c '
    cd "$1" || exit 1
    shift
    t0=${EPOCHREALTIME/./}
    for name in "$@"; do "$0" "$name.DAT" "$name.OUT" < answers > /dev/null 2>&1; done
    t1=${EPOCHREALTIME/./}
    echo $((${t1#0} - ${t0#0}))
  ' "$pframe" "$dir/data" $(for f in "${files[@]}"; do basename "$f" .DAT; done)
}

program=() loop=() earlier=()
for ((r = 0; r < rounds; r++)); do
  if ((r % 2 == 0)); then
    program+=("$(time_program "$combine")")
    loop+=("$(time_loop)")
  else
    loop+=("$(time_loop)")
    program+=("$(time_program "$combine")")
  fi
  [ -n "$before" ] && earlier+=("$(time_program "$before")")
done

median() { printf '%s\n' "$@" | sort -n | awk '{v[NR] = $1} END {printf "%.1f", v[int((NR + 1) / 2)] / 1000}'; }
echo "$model: $combinations combinations of $(grep -c '^case ' "$dir/plain.combo") cases, ${#files[@]} data files; $rounds rounds by turns on cores $cores (medians, ms)"
echo "  pframe-combine, one process:         $(median "${program[@]}")"
echo "  pframe once a combination (a loop):  $(median "${loop[@]}")"
[ -n "$before" ] && echo "  earlier pframe-combine ($before):  $(median "${earlier[@]}")"
exit 0
