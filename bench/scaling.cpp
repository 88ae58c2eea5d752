// How the work of a run grows with the frame: for each data file, the size
// of its equations (N, the skyline's entries, the terms of the
// factorisation) beside the time of its solution and of a whole run, both
// in-process.
//
// Usage: pframe-scaling REPEATS DATAFILE...
//
// Each data file is copied into a scratch directory and run once through the
// load vector; the store is kept as the solver finds it. Then REPEATS
// solutions are timed, K and P put back before each (outside the timing),
// and REPEATS whole runs (the console to /dev/null). Prints one line per file
// with the medians, and the nanoseconds a term of the factorisation and a
// skyline entry cost in the solution. Exits 1 when a run fails.
//
// A term is one product l of row j of column i, divided by the pivot d(l)
// and added to row j's sum: for rows top(i) <= j <= i, the rows l above j
// that both columns store. The factorisation's cost follows the terms; the
// substitutions' follows the entries.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "driver/phases.h"
#include "equations/equations.h"
#include "equations/factorise.h"

namespace {

using pframe::S;

pframe::Store assembled;

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double now_us() {
  using namespace std::chrono;
  return duration<double, std::micro>(steady_clock::now().time_since_epoch()).count();
}

long terms(const pframe::Store& s) {
  auto top = [&](int c) { return c - (s.A(c) - (c == 1 ? 0 : s.A(c - 1))) + 1; };
  long n = 0;
  for (int i = 1; i <= s.N; ++i)
    for (int j = top(i); j <= i; ++j) n += std::max(0, j - std::max(top(i), top(j)));
  return n;
}

bool copy_file(const std::string& from, const std::string& to) {
  const int in = ::open(from.c_str(), O_RDONLY);
  if (in < 0) return false;
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out < 0) {
    ::close(in);
    return false;
  }
  char buffer[1 << 14];
  ssize_t n;
  bool ok = true;
  while ((n = ::read(in, buffer, sizeof buffer)) > 0)
    ok = ok && ::write(out, buffer, static_cast<std::size_t>(n)) == n;
  ::close(in);
  ::close(out);
  return ok && n == 0;
}

// `start(environment)` with the two names typed through a pipe, the console
// on /dev/null, and `dir` the working directory; its status.
template <typename Start>
int with_environment(const char* dir, Start start) {
  recio::Environment environment;
  int typing[2];
  if (::pipe(typing) != 0) std::abort();
  const char typed[] = "D.DAT\r\nR.OUT\r\n";
  if (::write(typing[1], typed, sizeof typed - 1) != sizeof typed - 1) std::abort();
  ::close(typing[1]);
  environment.input_fd = typing[0];
  environment.output_fd = ::open("/dev/null", O_WRONLY);
  environment.error_fd = environment.output_fd;
  environment.directory_fd = ::open(dir, O_RDONLY | O_DIRECTORY);
  const int status = start(environment);
  ::close(typing[0]);
  ::close(environment.output_fd);
  ::close(environment.directory_fd);
  return status;
}

// The phases through the load vector, and the store kept in `assembled`.
void assemble_body() {
  pframe::run_phases(S, pframe::PHASE_DIALOGUE, pframe::PHASE_LOADS);
  pframe::run_phases(S, pframe::PHASE_END, pframe::PHASE_END);
  assembled = S;
}

int assemble(const char* dir) {
  return with_environment(dir, [](const recio::Environment& environment) {
    return recio::run(environment, assemble_body);
  });
}

int whole_run(const char* dir) {
  return with_environment(dir, [](const recio::Environment& environment) {
    return pframe::pframe_main(environment);
  });
}

const char* base_name(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash == nullptr ? path : slash + 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s REPEATS DATAFILE...\n", argv[0]);
    return 2;
  }
  const int repeats = std::max(1, std::atoi(argv[1]));
  char dir[] = "/tmp/pframe-scaling-XXXXXX";
  if (::mkdtemp(dir) == nullptr) return 1;
  const std::string data = std::string(dir) + "/D.DAT";
  const std::string result = std::string(dir) + "/R.OUT";

  std::printf("%-14s %6s %7s %4s %8s %9s %11s %9s %9s %8s %9s %12s\n", "model", "joints",
              "members", "N", "entries", "terms", "solution us", "factor us",
              "subst us", "ns/term", "ns/entry", "whole run us");
  int failed = 0;
  for (int f = 2; f < argc; ++f) {
    if (!copy_file(argv[f], data)) {
      std::fprintf(stderr, "%s: cannot copy\n", argv[f]);
      failed = 1;
      continue;
    }
    if (assemble(dir) != 0) {
      std::fprintf(stderr, "%s: the run failed\n", argv[f]);
      failed = 1;
      continue;
    }
    const auto entries = static_cast<std::size_t>(assembled.N == 0 ? 0 : assembled.A(assembled.N));
    const auto N = static_cast<std::size_t>(assembled.N);

    std::vector<double> solution, factorisation, substitutions, whole;
    for (int r = 0; r < repeats; ++r) {
      std::memcpy(S.K.v, assembled.K.v, sizeof(float) * entries);
      std::memcpy(S.P.v, assembled.P.v, sizeof(float) * N);
      const double start = now_us();
      pframe::solve(S);
      solution.push_back(now_us() - start);
    }
    // The two parts of the solution alone.
    for (int r = 0; r < repeats; ++r) {
      std::memcpy(S.K.v, assembled.K.v, sizeof(float) * entries);
      std::memcpy(S.P.v, assembled.P.v, sizeof(float) * N);
      const double start = now_us();
      pframe::solver::factorise(S);
      const double middle = now_us();
      pframe::solver::substitute(S);
      factorisation.push_back(middle - start);
      substitutions.push_back(now_us() - middle);
    }
    for (int r = 0; r < repeats; ++r) {
      const double start = now_us();
      if (whole_run(dir) != 0) {
        std::fprintf(stderr, "%s: a whole run failed\n", argv[f]);
        failed = 1;
        break;
      }
      whole.push_back(now_us() - start);
    }
    if (whole.empty()) continue;
    const long t = terms(assembled);
    const double us = median(solution);
    std::printf("%-14s %6d %7d %4d %8zu %9ld %11.1f %9.1f %9.1f %8.2f %9.2f %12.0f\n",
                base_name(argv[f]), assembled.MJ, assembled.MI, assembled.N, entries, t, us,
                median(factorisation), median(substitutions),
                t > 0 ? us * 1000 / static_cast<double>(t) : 0.0,
                entries > 0 ? us * 1000 / static_cast<double>(entries) : 0.0, median(whole));
  }
  ::unlink(data.c_str());
  ::unlink(result.c_str());
  ::rmdir(dir);
  return failed;
}
