// One private file a process, written over for each unit: see
// private_file.h.
#include "combine/private_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>

namespace combine {

namespace {

class PrivateFile {
 public:
  PrivateFile() {
    fd_ = ::memfd_create("pframe-combine-unit", MFD_CLOEXEC);
    if (fd_ < 0) {
      const char* folder = std::getenv("TMPDIR");
      std::string name = std::string(folder && *folder ? folder : "/tmp") +
                         "/pframe-combine-XXXXXX";
      fd_ = ::mkostemp(name.data(), O_CLOEXEC);
      if (fd_ >= 0) ::unlink(name.c_str());
    }
  }
  ~PrivateFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  PrivateFile(const PrivateFile&) = delete;
  PrivateFile& operator=(const PrivateFile&) = delete;

  // The file's name for pframe's reader, holding `text`; empty where it
  // cannot be had.
  std::string hold(const std::string& text) {
    if (fd_ < 0 || ::ftruncate(fd_, 0) != 0) return "";
    std::size_t done = 0;
    while (done < text.size()) {
      const ssize_t n = ::pwrite(fd_, text.data() + done, text.size() - done,
                                 static_cast<off_t>(done));
      if (n <= 0) return "";
      done += static_cast<std::size_t>(n);
    }
    return "/proc/self/fd/" + std::to_string(fd_);
  }

 private:
  int fd_ = -1;
};

// The private file of this process: a worker that a fork made has its own,
// never the one it inherited.
PrivateFile& private_file() {
  static std::optional<PrivateFile> file;
  static pid_t owner = -1;
  if (owner != ::getpid()) {
    file.emplace();
    owner = ::getpid();
  }
  return *file;
}

}  // namespace

std::string hold_privately(const std::string& text) {
  return private_file().hold(text);
}

}  // namespace combine
