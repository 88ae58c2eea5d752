// Times whole runs in-process, phase by phase.
//
// The phase comes from the run's own locator, wrapped at link time
// (-Wl,--wrap) as the allocation counter does, so the driver is timed as it
// is. The console goes to a file, as in the whole-run benchmark, so that its
// writes cost what they cost there.
//
// Usage: pframe-phase-time RUNS DATAFILE...
// Each data file is copied into a fresh directory and run RUNS times, with
// the data file's name typed at the first prompt and NAME.OUT at the second.
// Prints, for each file, the median time of each phase and of the whole run
// (the medians of the phases need not add up to the median of the whole).
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "driver/phases.h"

namespace {

constexpr int kPhases = pframe::PHASE_END + 1;
const char* const kPhaseNames[kPhases] = {
    "start", "dialogue", "title", "input", "numbering", "profile",
    "assembly", "loads", "solver", "displacements", "forces", "end"};

int phase = 0;
double phase_start = 0;
double spent[kPhases];

double now_micros() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

}  // namespace

extern "C" {
void __real__ZN5recio6locateEii(int phase, int index);
void __wrap__ZN5recio6locateEii(int new_phase, int index) {
  if (new_phase != phase) {
    const double now = now_micros();
    if (phase >= 0 && phase < kPhases) spent[phase] += now - phase_start;
    phase_start = now;
    phase = new_phase;
  }
  __real__ZN5recio6locateEii(new_phase, index);
}
}  // extern "C"

namespace {

bool copy_file(const std::string& from, const std::string& to) {
  const int in = ::open(from.c_str(), O_RDONLY);
  if (in < 0) return false;
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  bool ok = out >= 0;
  char buffer[1 << 14];
  while (ok) {
    const ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n == 0) break;
    ok = n > 0 && ::write(out, buffer, static_cast<std::size_t>(n)) == n;
  }
  ::close(in);
  if (out >= 0) ::close(out);
  return ok;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

bool time_file(int runs, const std::string& data_path) {
  const std::size_t slash = data_path.rfind('/');
  const std::string name = slash == std::string::npos ? data_path : data_path.substr(slash + 1);
  const std::string result = name.substr(0, name.find('.')) + ".OUT";
  char dir[] = "/tmp/pframe-phases-XXXXXX";
  if (::mkdtemp(dir) == nullptr || !copy_file(data_path, std::string(dir) + "/" + name)) {
    std::fprintf(stderr, "%s: cannot lay out the run\n", data_path.c_str());
    return false;
  }
  const std::string typed = name + "\r\n" + result + "\r\n";
  const std::string console = std::string(dir) + "/console";
  std::vector<double> per_phase[kPhases], whole;
  bool ok = true;
  for (int r = 0; r < runs + 3 && ok; ++r) {
    int typing[2];
    if (::pipe(typing) != 0 ||
        ::write(typing[1], typed.data(), typed.size()) != static_cast<ssize_t>(typed.size()))
      return false;
    ::close(typing[1]);
    recio::Environment environment;
    environment.input_fd = typing[0];
    environment.output_fd = ::open(console.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    environment.error_fd = environment.output_fd;
    environment.directory_fd = ::open(dir, O_RDONLY | O_DIRECTORY);
    std::fill(spent, spent + kPhases, 0.0);
    phase = 0;
    const double start = now_micros();
    phase_start = start;
    ok = pframe::pframe_main(environment) == 0;
    const double end = now_micros();
    if (phase >= 0 && phase < kPhases) spent[phase] += end - phase_start;
    ::close(typing[0]);
    ::close(environment.output_fd);
    ::close(environment.directory_fd);
    if (r < 3) continue;  // the first runs warm the caches
    for (int p = 0; p < kPhases; ++p) per_phase[p].push_back(spent[p]);
    whole.push_back(end - start);
  }
  if (!ok) std::fprintf(stderr, "%s: the run failed\n", name.c_str());
  std::printf("%-12s", name.c_str());
  for (int p = 1; p < kPhases; ++p)
    std::printf(" %s %.0f", kPhaseNames[p], median(per_phase[p]));
  std::printf(" | whole %.0f us (median of %d)\n", median(whole), runs);
  ::unlinkat(AT_FDCWD, (std::string(dir) + "/" + name).c_str(), 0);
  ::unlinkat(AT_FDCWD, (std::string(dir) + "/" + result).c_str(), 0);
  ::unlinkat(AT_FDCWD, console.c_str(), 0);
  ::rmdir(dir);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s RUNS DATAFILE...\n", argv[0]);
    return 2;
  }
  const int runs = std::max(1, std::atoi(argv[1]));
  bool ok = true;
  for (int i = 2; i < argc; ++i) ok = time_file(runs, argv[i]) && ok;
  return ok ? 0 : 1;
}
