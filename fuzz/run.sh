#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer and UBSan,
# nothing recovers) and runs each for a bounded time from the seed corpus in
# fuzz/corpus/<target>/. A crash, a sanitizer report, a leak, an input that
# runs longer than the time limit (a hang) or a failed check of the target is
# a finding: the script runs every target, then fails if any found one. The
# input that shows it is left as <build>/artifacts/<target>-crash-... (or
# -timeout-, -leak-, -oom-); replay it with <build>/fuzz/fuzz_<target> FILE.
#
# Environment: PFRAME_FUZZ_BUILD (build directory, default build-fuzz),
# PFRAME_FUZZ_SECONDS (per target, default 75), PFRAME_FUZZ_TARGETS (default
# all eight), PFRAME_FUZZ_JOBS (parallel compile jobs, default every
# processor: fewer on a machine that others share).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PFRAME_FUZZ_BUILD:-$root/build-fuzz}
seconds=${PFRAME_FUZZ_SECONDS:-75}
jobs=${PFRAME_FUZZ_JOBS:-$(nproc)}
targets=${PFRAME_FUZZ_TARGETS:-listread format run dialogue check plot combine map modeller}

# clang's -fsanitize=undefined has the float-to-integer check but not the
# division one: a division that bypassed the checked helper is a finding too.
cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DPFRAME_FUZZ=ON \
  -DPFRAME_SANITIZE=ON -DCMAKE_CXX_FLAGS=-fsanitize=float-divide-by-zero \
  -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
for target in $targets; do
  cmake --build "$build" -j"$jobs" --target "fuzz_$target"
done

# The longest input worth trying: data files of 99 joints and members with a
# few loads of each kind are some 5 kilobytes (the largest model, with 999
# loads of each kind, is 38 kilobytes: a test, not a seed); formats and
# typed dialogues are short.
max_len() {
  case $1 in
    listread | run | check | plot) echo 8192 ;;
    format | dialogue) echo 1024 ;;
    # A combination file of forty cases and their combinations.
    combine) echo 4096 ;;
    # A model of a grid, its cuts, hinges and a few cases of loads.
    modeller) echo 4096 ;;
    # The map of a model of 99 joints and 99 members.
    map) echo 4096 ;;
  esac
}

export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export ASAN_OPTIONS=detect_leaks=1
mkdir -p "$build/artifacts"
failed=()
for target in $targets; do
  # New inputs go to a working corpus in the build tree; the seeds stay as
  # they are.
  corpus=$build/corpus/$target
  mkdir -p "$corpus"
  log=$build/fuzz-$target.log
  echo "== fuzz_$target: ${seconds}s"
  if "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 \
      -max_len="$(max_len "$target")" -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$build/artifacts/$target-" \
      "$corpus" "$root/fuzz/corpus/$target" >"$log" 2>&1; then
    grep -E '^stat::number_of_executed_units|^Done ' "$log" || true
  else
    failed+=("$target")
    echo "-- finding in fuzz_$target (log $log):"
    grep -E -A30 'ERROR:|fuzz finding|runtime error|Test unit written' "$log" | head -60 || tail -40 "$log"
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz findings in: ${failed[*]}"
  exit 1
fi
echo "fuzz: no findings"
