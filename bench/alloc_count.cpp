// Counts the heap allocations of whole runs, phase by phase.
//
// Every allocation of the process goes through the malloc family defined
// here, which counts it against the phase the run stands in. The phase comes
// from the run's own locator: recio::locate is wrapped at link time
// (-Wl,--wrap), so the driver is measured as it is, not a copy of it.
//
// Usage: pframe-alloc-count DATAFILE...
// Each data file is copied into a fresh directory and run in-process, with
// the data file's name typed at the first prompt and NAME.OUT at the second,
// the console going to /dev/null. Prints one line per run and the verdict:
// exit status 0 when every run made the same number of allocations and none
// of them fell inside the phases from the input on; 1 otherwise.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include "driver/phases.h"

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* pointer);
}

namespace {

constexpr int kPhases = pframe::PHASE_END + 1;

// Plain integers only: these are touched from inside malloc.
bool counting = false;
int phase = 0;
long allocations[kPhases];
long bytes[kPhases];

void note(std::size_t size) {
  if (!counting) return;
  const int p = phase >= 0 && phase < kPhases ? phase : 0;
  ++allocations[p];
  bytes[p] += static_cast<long>(size);
}

}  // namespace

extern "C" {

void* malloc(std::size_t size) noexcept {
  note(size);
  return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) noexcept {
  note(count * size);
  return __libc_calloc(count, size);
}
void* realloc(void* pointer, std::size_t size) noexcept {
  note(size);
  return __libc_realloc(pointer, size);
}
void free(void* pointer) noexcept { __libc_free(pointer); }
void* memalign(std::size_t alignment, std::size_t size) noexcept {
  note(size);
  return __libc_memalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
  note(size);
  return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) noexcept {
  note(size);
  void* p = __libc_memalign(alignment, size);
  if (p == nullptr) return ENOMEM;
  *out = p;
  return 0;
}

// recio::locate(int, int), reached through the wrap.
void __real__ZN5recio6locateEii(int phase, int index);
void __wrap__ZN5recio6locateEii(int new_phase, int index) {
  phase = new_phase;
  __real__ZN5recio6locateEii(new_phase, index);
}

}  // extern "C"

namespace {

const char* const kPhaseNames[kPhases] = {
    "start", "dialogue", "title", "input", "numbering", "profile",
    "assembly", "loads", "solver", "displacements", "forces", "end"};

bool copy_file(const std::string& from, const std::string& to) {
  const int in = ::open(from.c_str(), O_RDONLY);
  if (in < 0) return false;
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out < 0) {
    ::close(in);
    return false;
  }
  char buffer[1 << 14];
  bool ok = true;
  for (;;) {
    const ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0 || ::write(out, buffer, static_cast<std::size_t>(n)) != n) {
      ok = false;
      break;
    }
  }
  ::close(in);
  ::close(out);
  return ok;
}

struct Count {
  long total = 0;
  long in_analysis = 0;  // the input phase and every phase after it
  int status = -1;
};

Count count_run(const std::string& data_path) {
  Count c;
  const std::size_t slash = data_path.rfind('/');
  const std::string name =
      slash == std::string::npos ? data_path : data_path.substr(slash + 1);
  const std::string stem = name.substr(0, name.find('.'));
  const std::string result = stem + ".OUT";
  if (name.size() > 12 || result.size() > 12) {
    std::fprintf(stderr, "%s: a name the dialogue takes has at most 12 characters\n",
                 name.c_str());
    return c;
  }

  char dir[] = "/tmp/pframe-allocs-XXXXXX";
  if (::mkdtemp(dir) == nullptr || !copy_file(data_path, std::string(dir) + "/" + name)) {
    std::fprintf(stderr, "%s: cannot lay out the run\n", data_path.c_str());
    return c;
  }
  const std::string typed = name + "\r\n" + result + "\r\n";
  int typing[2];
  if (::pipe(typing) != 0) return c;
  if (::write(typing[1], typed.data(), typed.size()) !=
      static_cast<ssize_t>(typed.size()))
    return c;
  ::close(typing[1]);

  recio::Environment environment;
  environment.input_fd = typing[0];
  environment.output_fd = ::open("/dev/null", O_WRONLY);
  environment.error_fd = environment.output_fd;
  environment.directory_fd = ::open(dir, O_RDONLY | O_DIRECTORY);

  std::memset(allocations, 0, sizeof allocations);
  std::memset(bytes, 0, sizeof bytes);
  phase = 0;
  counting = true;
  c.status = pframe::pframe_main(environment);
  counting = false;

  std::printf("%-12s status %d, allocations during the run:", name.c_str(), c.status);
  for (int p = 0; p < kPhases; ++p) {
    c.total += allocations[p];
    if (p >= pframe::PHASE_INPUT && p <= pframe::PHASE_FORCES)
      c.in_analysis += allocations[p];
  }
  std::printf(" %ld", c.total);
  for (int p = 0; p < kPhases; ++p)
    if (allocations[p] != 0)
      std::printf(" [%s: %ld, %ld bytes]", kPhaseNames[p], allocations[p], bytes[p]);
  std::printf("\n");

  ::close(typing[0]);
  ::close(environment.output_fd);
  ::close(environment.directory_fd);
  ::unlinkat(AT_FDCWD, (std::string(dir) + "/" + name).c_str(), 0);
  ::unlinkat(AT_FDCWD, (std::string(dir) + "/" + result).c_str(), 0);
  ::rmdir(dir);
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s DATAFILE...\n", argv[0]);
    return 2;
  }
  bool same = true, none_inside = true, ran = true;
  long first = -1;
  for (int i = 1; i < argc; ++i) {
    const Count c = count_run(argv[i]);
    if (c.status != 0) ran = false;
    if (first < 0) first = c.total;
    if (c.total != first) same = false;
    if (c.in_analysis != 0) none_inside = false;
  }
  std::printf("allocations: %s for every run; %s inside the phases from the input on\n",
              same ? "the same" : "NOT the same", none_inside ? "none" : "SOME");
  return ran && same && none_inside ? 0 : 1;
}
