// What the fuzz targets share: a working directory of the process's own,
// in-memory files for the console, and the checks every run must pass.
//
// A failed check is a finding: it names what broke on standard error and
// aborts, so that libFuzzer keeps the input as a crash.
#pragma once

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <dirent.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

#include "recio/recio.h"

namespace fuzz {

[[noreturn]] inline void finding(const char* what) {
  std::fprintf(stderr, "\nfuzz finding: %s\n", what);
  std::abort();
}

inline void check(bool ok, const char* what) {
  if (!ok) finding(what);
}

// A fresh directory under /tmp, made once per process and used by every run;
// its descriptor serves as the run's working directory.
// It is removed at exit; a crash leaves it behind with the crash's files.
inline void remove_work_directory();

// A plain array: it must outlive the exit handler that removes it.
inline const char* work_path() {
  static char path[] = "/tmp/pframe-fuzz-XXXXXX";
  static const bool made = [] {
    if (mkdtemp(path) == nullptr) finding("mkdtemp");
    std::atexit(remove_work_directory);
    return true;
  }();
  (void)made;
  return path;
}

inline int work_directory() {
  static const int fd = [] {
    const int d = ::open(work_path(), O_RDONLY | O_DIRECTORY);
    if (d < 0) finding("open work directory");
    return d;
  }();
  return fd;
}

// Calls visit(name) for every entry of the working directory but . and ..
template <typename Visit>
void for_each_entry(Visit visit) {
  DIR* d = fdopendir(::dup(work_directory()));
  if (d == nullptr) finding("fdopendir");
  rewinddir(d);
  while (dirent* e = readdir(d)) {
    const std::string_view name = e->d_name;
    if (name != "." && name != "..") visit(e->d_name);
  }
  closedir(d);
}

// Removes every entry of the working directory (the runs make plain files
// only; a directory they made would be a finding of its own).
inline void empty_work_directory() {
  for_each_entry([](const char* name) {
    if (::unlinkat(work_directory(), name, 0) != 0) finding("a run left a directory");
  });
}

// Entries of the working directory.
inline int entry_count() {
  int n = 0;
  for_each_entry([&](const char*) { ++n; });
  return n;
}

// Every plain file of the working directory, name and contents.
inline std::map<std::string, std::string> snapshot() {
  std::map<std::string, std::string> files;
  for_each_entry([&](const char* name) {
    std::string content;
    const int fd = ::openat(work_directory(), name, O_RDONLY | O_NONBLOCK);
    if (fd >= 0) {
      char buffer[1 << 14];
      for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        content.append(buffer, static_cast<std::size_t>(n));
      ::close(fd);
    }
    files[name] = content;
  });
  return files;
}

inline void remove_work_directory() {
  empty_work_directory();
  ::rmdir(work_path());
}

inline void put_file(const char* name, std::string_view content) {
  const int fd = ::openat(work_directory(), name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) finding("create a file");
  if (!content.empty() &&
      ::write(fd, content.data(), content.size()) != static_cast<ssize_t>(content.size()))
    finding("write a file");
  ::close(fd);
}

// Whole file of the working directory; `exists` false when there is none.
inline std::string get_file(const char* name, bool& exists) {
  std::string content;
  const int fd = ::openat(work_directory(), name, O_RDONLY);
  exists = fd >= 0;
  if (fd < 0) return content;
  char buffer[1 << 14];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
    content.append(buffer, static_cast<std::size_t>(n));
  ::close(fd);
  return content;
}

// An in-memory file, for the console's input and output.
inline int memory_file(const char* name) {
  const int fd = memfd_create(name, 0);
  if (fd < 0) finding("memfd_create");
  return fd;
}

inline void refill(int fd, std::string_view content) {
  if (::ftruncate(fd, 0) != 0) finding("ftruncate");
  if (!content.empty() &&
      ::pwrite(fd, content.data(), content.size(), 0) != static_cast<ssize_t>(content.size()))
    finding("pwrite");
  ::lseek(fd, 0, SEEK_SET);
}

inline std::string contents(int fd) {
  std::string content;
  char buffer[1 << 14];
  off_t at = 0;
  for (ssize_t n; (n = ::pread(fd, buffer, sizeof buffer, at)) > 0; at += n)
    content.append(buffer, static_cast<std::size_t>(n));
  return content;
}

inline int count(std::string_view text, std::string_view what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string_view::npos;
       at = text.find(what, at + what.size()))
    ++n;
  return n;
}

// The runs write their reports to a stream of their own, so that a report
// is told from text that merely looks like one (a literal of a format, a file
// name in a message). A report's code line starts on a line of its own; a
// file name never holds CR LF.
inline constexpr std::string_view kCodeLine = "\r\n  Error Code";

// The code of the first report (a 5-character field), 0 when there is none.
inline int report_code(std::string_view reports) {
  const std::size_t at = reports.find(kCodeLine);
  if (at == std::string_view::npos) return 0;
  const std::string field(reports.substr(at + kCodeLine.size(), 5));
  return std::atoi(field.c_str());
}

// Every run ends with status 0 and no report or status 1 and exactly one.
inline void check_ending(int status, std::string_view reports) {
  check(status == 0 || status == 1, "exit status other than 0 or 1");
  const int n = count(reports, kCodeLine);
  check(n == status, status == 0 ? "a report in a normal run"
                                 : "a failed run without exactly one report");
  check(reports.find("? Error: ") == (status == 0 ? std::string_view::npos : 2),
        "a report that does not start with its message line");
}

// The environment of one run on a target's memory files: the console,
// error and report streams emptied, relative names in the working directory.
inline recio::Environment environment_on(int input, int console, int errors,
                                         int reports) {
  refill(console, "");
  refill(errors, "");
  refill(reports, "");
  recio::Environment environment;
  environment.input_fd = input;
  environment.output_fd = console;
  environment.error_fd = errors;
  environment.report_fd = reports;
  environment.directory_fd = work_directory();
  return environment;
}

}  // namespace fuzz
