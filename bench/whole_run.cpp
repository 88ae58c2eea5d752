// Times whole runs of programs side by side.
//
// Usage: pframe-whole-run [--paired] RUNS DIR TYPED CONSOLE PROGRAM...
//
// Each program is started RUNS times, the programs taking turns (so that a
// slow spell of the machine falls on all of them alike), in the directory
// DIR, with standard input from the file TYPED and standard output to the
// file CONSOLE (emptied each time). The wall time of one run is from just
// before the program is spawned to just after it has been waited for. The
// first runs of each program warm the caches and are not counted.
//
// A run that follows a run of another program pays for what that one left:
// after a program of a smaller footprint, the pages the kernel hands out are
// colder (FRAME99 after its floor: some 80 us more than after itself). With
// --paired each timed run follows an untimed run of the same program, so
// that every program is timed as it runs again and again, the turns still
// alternating between programs.
//
// Prints for each program the median, fastest and 90th-percentile wall time
// and the largest peak resident memory of its runs, then the ratio of the
// first program's median to the last one's. Exits 1 when a run fails.
//
// The peak resident memory that the kernel reports for a child includes the
// memory of the process it was spawned from, up to its exec. So this program
// uses the C library only and is linked statically: its own few hundred KiB
// stay below any program it measures.
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr int kWarmUp = 5;
constexpr int kMaxPrograms = 8;

struct Timing {
  const char* program;
  double* micros;
  long peak_kib;
};

double now_micros() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// One run; false when it could not be started or did not end with status 0.
bool run_once(const char* program, const char* dir, const char* typed,
              const char* console, double& micros, long& peak_kib) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, dir);
  posix_spawn_file_actions_addopen(&actions, 0, typed, O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, console, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  char* argv[] = {const_cast<char*>(program), nullptr};

  const double start = now_micros();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return false;
  micros = now_micros() - start;
  peak_kib = usage.ru_maxrss;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int compare(const void* a, const void* b) {
  const double x = *static_cast<const double*>(a), y = *static_cast<const double*>(b);
  return x < y ? -1 : x > y ? 1 : 0;
}

// Of values sorted in increasing order.
double percentile(const double* sorted, int count, double fraction) {
  return sorted[static_cast<int>(fraction * (count - 1) + 0.5)];
}

const char* base_name(const char* path) {
  const char* slash = strrchr(path, '/');
  return slash == nullptr ? path : slash + 1;
}

}  // namespace

int main(int argc, char** argv) {
  const bool paired = argc > 1 && strcmp(argv[1], "--paired") == 0;
  if (paired) {
    --argc;
    ++argv;
  }
  if (argc < 6 || argc - 5 > kMaxPrograms) {
    fprintf(stderr, "usage: %s [--paired] RUNS DIR TYPED CONSOLE PROGRAM... (at most %d)\n",
            argv[0], kMaxPrograms);
    return 2;
  }
  int runs = atoi(argv[1]);
  if (runs < 1) runs = 1;
  const char* dir = argv[2];
  const char* typed = argv[3];
  const char* console = argv[4];
  const int programs = argc - 5;
  Timing timings[kMaxPrograms];
  for (int p = 0; p < programs; ++p) {
    timings[p].program = argv[5 + p];
    timings[p].micros = static_cast<double*>(malloc(sizeof(double) * runs));
    timings[p].peak_kib = 0;
  }

  for (int r = 0; r < kWarmUp + runs; ++r) {
    for (int p = 0; p < programs; ++p) {
      double micros = 0;
      long peak = 0;
      bool ran = !paired || run_once(timings[p].program, dir, typed, console, micros, peak);
      ran = ran && run_once(timings[p].program, dir, typed, console, micros, peak);
      if (!ran) {
        fprintf(stderr, "%s: the run failed\n", timings[p].program);
        for (int q = 0; q < programs; ++q) free(timings[q].micros);
        return 1;
      }
      if (r < kWarmUp) continue;
      timings[p].micros[r - kWarmUp] = micros;
      if (peak > timings[p].peak_kib) timings[p].peak_kib = peak;
    }
  }

  printf("%-24s %10s %10s %10s %12s   (%d runs each%s)\n", "wall time", "median", "fastest",
         "p90", "peak RSS", runs, paired ? ", each after one of its own" : "");
  for (int p = 0; p < programs; ++p) {
    qsort(timings[p].micros, static_cast<size_t>(runs), sizeof(double), compare);
    printf("%-24s %7.0f us %7.0f us %7.0f us %8ld KiB\n", base_name(timings[p].program),
           percentile(timings[p].micros, runs, 0.5), percentile(timings[p].micros, runs, 0.0),
           percentile(timings[p].micros, runs, 0.9), timings[p].peak_kib);
  }
  if (programs >= 2) {
    const double first = percentile(timings[0].micros, runs, 0.5);
    const double last = percentile(timings[programs - 1].micros, runs, 0.5);
    printf("median ratio %s / %s: %.2f\n", base_name(timings[0].program),
           base_name(timings[programs - 1].program), first / last);
  }
  for (int p = 0; p < programs; ++p) free(timings[p].micros);
  return 0;
}
