// The floor of a whole run on any model: the floor program of floor.cpp,
// with the bytes of the reference run taken from two files of its working
// directory, .floor-console and .floor-result, mapped into memory, instead
// of built into the program. Mapped, they come from the page cache as the
// built-in bytes come from the program's file: two opens and two maps more
// than floor.cpp, so that one program serves every model of the scaling
// benchmark.
//
// Only the C library is used, so the process starts as cheaply as a program
// of the platform can.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>

namespace {

char typed[512];
char data[1 << 16];

bool write_all(int fd, const unsigned char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, bytes, size);
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

int fail(const char* what) {
  std::size_t n = 0;
  while (what[n] != '\0') ++n;
  write_all(2, reinterpret_cast<const unsigned char*>(what), n);
  return 1;
}

// The `which`-th typed line (0 or 1), its line end dropped, cut to 12
// characters and trailing blanks, as the dialogue takes a name.
bool name_of_line(std::size_t length, int which, char (&name)[13]) {
  std::size_t start = 0;
  for (int line = 0; line < which; ++line) {
    while (start < length && typed[start] != '\n') ++start;
    if (start == length) return false;
    ++start;
  }
  std::size_t n = 0;
  while (start + n < length && n < 12 && typed[start + n] != '\r' &&
         typed[start + n] != '\n') {
    name[n] = typed[start + n];
    ++n;
  }
  while (n > 0 && name[n - 1] == ' ') --n;
  name[n] = '\0';
  return n > 0;
}

// The whole of a file, mapped; an empty file gives size 0.
bool map_file(const char* name, const unsigned char*& bytes, std::size_t& size) {
  const int fd = ::open(name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  bool ok = ::fstat(fd, &st) == 0;
  size = ok ? static_cast<std::size_t>(st.st_size) : 0;
  bytes = nullptr;
  if (ok && size > 0) {
    void* p = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    ok = p != MAP_FAILED;
    bytes = static_cast<const unsigned char*>(p);
  }
  ::close(fd);
  return ok;
}

}  // namespace

int main() {
  const unsigned char* console = nullptr;
  const unsigned char* result = nullptr;
  std::size_t console_size = 0, result_size = 0;
  if (!map_file(".floor-console", console, console_size) ||
      !map_file(".floor-result", result, result_size))
    return fail("pframe-floor-any: no .floor-console or .floor-result here\n");
  // Both names arrive together from a file or a pipe.
  std::size_t length = 0;
  int lines = 0;
  while (lines < 2 && length < sizeof typed) {
    const ssize_t n = ::read(0, typed + length, sizeof typed - length);
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i)
      if (typed[length + static_cast<std::size_t>(i)] == '\n') ++lines;
    length += static_cast<std::size_t>(n);
  }
  char data_name[13], result_name[13];
  if (!name_of_line(length, 0, data_name) || !name_of_line(length, 1, result_name))
    return fail("pframe-floor: two names are typed\n");

  const int in = ::open(data_name, O_RDONLY | O_CLOEXEC);
  if (in < 0) return fail("pframe-floor: no data file\n");
  while (::read(in, data, sizeof data) > 0) {
  }
  ::close(in);

  const int out = ::open(result_name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (out < 0) return fail("pframe-floor: no result file\n");
  const bool written = write_all(out, result, result_size);
  ::close(out);
  if (!written || !write_all(1, console, console_size))
    return fail("pframe-floor: write failed\n");
  return 0;
}
