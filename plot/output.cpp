// Where a drawing goes: the checks of the output, the hidden file beside it,
// and the move into place that loses no file to a race.
#include "plot/output.h"

#include <fcntl.h>
#include <stdio.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "plot/svg.h"

namespace plot {

namespace {

// The companion file of the write in progress, for the signal handler: a
// fixed buffer, since the handler may only call async-signal-safe functions.
char pending[PATH_MAX + 64];

extern "C" void remove_pending(int signal_number) {
  if (pending[0]) ::unlink(pending);
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

void watch_signals() {
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXFSZ}) {
    // A signal ignored by whoever started the run (nohup) stays ignored.
    struct sigaction action {}, before {};
    if (::sigaction(s, nullptr, &before) != 0 || before.sa_handler == SIG_IGN)
      continue;
    action.sa_handler = remove_pending;
    sigemptyset(&action.sa_mask);
    ::sigaction(s, &action, nullptr);
  }
}

std::string reason(int error) { return std::strerror(error); }

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The first bytes of a regular file, enough for its head.
bool read_head(const std::string& path, std::string& head, int& error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    error = errno;
    return false;
  }
  char buffer[512];
  head.clear();
  while (head.size() < sizeof buffer) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer - head.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = errno;
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    head.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return true;
}

bool write_all(int fd, const std::string& text, int& error) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = errno;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

mode_t umask_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

bool is_drawing(const std::string& text) {
  return text.compare(0, drawing_head().size(), drawing_head()) == 0;
}

Output::Verdict Output::open(const std::string& path,
                             const std::string& data_file,
                             std::string& message) {
  shown_ = path;
  if (path == "-") {
    kind_ = Kind::kStandardOutput;
    fd_ = STDOUT_FILENO;
    return Verdict::kReady;
  }
  const std::string refuse = "will not write " + path + ": ";
  struct stat own {};
  bool exists = true;
  if (::lstat(path.c_str(), &own) != 0) {
    if (errno != ENOENT) {
      // A path through something that is not a folder, say: nothing to
      // refuse, but nothing can be written there either.
      message = "cannot write " + path + ": " + reason(errno);
      return Verdict::kFailed;
    }
    exists = false;
  }
  target_ = path;
  mode_t mode = umask_mode();
  if (exists) {
    struct stat st {};
    if (S_ISLNK(own.st_mode)) {
      // Follow the link: the drawing it names is replaced, the link stays.
      char real[PATH_MAX];
      if (::stat(path.c_str(), &st) != 0 || !::realpath(path.c_str(), real)) {
        message = refuse + "it is a link to nothing (" + reason(errno) + ")";
        return Verdict::kRefused;
      }
      target_ = real;
    } else {
      st = own;
    }
    struct stat data {};
    if (::stat(data_file.c_str(), &data) == 0 && data.st_dev == st.st_dev &&
        data.st_ino == st.st_ino) {
      message = refuse + "it is the data file";
      return Verdict::kRefused;
    }
    if (S_ISDIR(st.st_mode)) {
      message = refuse + "it is a folder";
      return Verdict::kRefused;
    }
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) || S_ISFIFO(st.st_mode)) {
      fd_ = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
      if (fd_ < 0) {
        message = "cannot write " + path + ": " + reason(errno);
        return Verdict::kFailed;
      }
      kind_ = Kind::kDirect;
      return Verdict::kReady;
    }
    if (!S_ISREG(st.st_mode)) {
      message = refuse + "it is neither a file, a device nor a pipe";
      return Verdict::kRefused;
    }
    std::string head;
    int error = 0;
    if (!read_head(target_, head, error)) {
      message = refuse + "it cannot be read to see what it is (" +
                reason(error) + ")";
      return Verdict::kRefused;
    }
    if (!is_drawing(head)) {
      message = refuse +
                "it exists and is not a drawing of pframe-plot; remove it or "
                "choose another name with -o";
      return Verdict::kRefused;
    }
    mode = st.st_mode & 07777;  // a replaced drawing keeps its permissions
    replaces_ = true;
  }

  // A name of its own, not the output's with more after it: any output name
  // the system allows leaves room for it.
  std::string name = folder_of(target_) + "/.pframe-plot-XXXXXX";
  if (name.size() >= sizeof pending) {
    message = "cannot write " + path + ": " + reason(ENAMETOOLONG);
    return Verdict::kFailed;
  }
  std::memcpy(pending, name.c_str(), name.size() + 1);
  watch_signals();
  fd_ = ::mkostemp(pending, O_CLOEXEC);
  if (fd_ < 0) {
    const int error = errno;
    pending[0] = '\0';
    message = "cannot write " + path + ": " + reason(error);
    return Verdict::kFailed;
  }
  temporary_ = pending;
  kind_ = Kind::kFile;
  if (::fchmod(fd_, mode) != 0) {
    const int error = errno;
    discard();
    message = "cannot write " + path + ": " + reason(error);
    return Verdict::kFailed;
  }
  return Verdict::kReady;
}

bool Output::write(const std::string& text, std::string& message) {
  int error = 0;
  bool ok = write_all(fd_, text, error);
  if (kind_ == Kind::kStandardOutput) {
    if (!ok) message = "cannot write the standard output: " + reason(error);
    return ok;
  }
  if (kind_ == Kind::kFile) {
    if (ok && ::fsync(fd_) != 0) ok = false, error = errno;
    if (::close(fd_) != 0 && ok) ok = false, error = errno;
    fd_ = -1;
    std::string taken;
    if (ok && !move_into_place(error, taken)) {
      discard();
      message = taken.empty() ? "cannot write " + shown_ + ": " + reason(error)
                              : "will not write " + shown_ + ": " + taken;
      return false;
    }
    if (!ok) {
      discard();
    } else {
      temporary_.clear();
      pending[0] = '\0';
    }
  } else {
    if (::close(fd_) != 0 && ok) ok = false, error = errno;
    fd_ = -1;
  }
  if (!ok) message = "cannot write " + shown_ + ": " + reason(error);
  return ok;
}

bool Output::move_into_place(int& error, std::string& taken) {
  if (pause_) pause_();
  const char* from = temporary_.c_str();
  const char* to = target_.c_str();
  const std::string appeared =
      "a file appeared there while the drawing was made; it is left as it is";
  if (replaces_) {
    // The earlier drawing checked at open() may have been replaced since by
    // a file of someone else's: its head is read again, just before the
    // rename. (What is written there in the instant between is beyond any
    // check a rename allows.)
    struct stat st {};
    if (::lstat(to, &st) != 0) {
      if (errno != ENOENT) return error = errno, false;
      // Removed since: now there is nothing to replace either.
    } else {
      std::string head;
      int read_error = 0;
      if (!S_ISREG(st.st_mode) || !read_head(target_, head, read_error) ||
          !is_drawing(head)) {
        taken =
            "it changed while the drawing was made and is no longer a drawing "
            "of pframe-plot; it is left as it is";
        return false;
      }
      if (::rename(from, to) != 0) return error = errno, false;
      return true;
    }
  }
  // Nothing stood there: a rename that refuses to replace what has appeared
  // since; where the file system has none, a link, which refuses too.
  if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return true;
  if (errno == EEXIST) return taken = appeared, false;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
    return error = errno, false;
  if (::link(from, to) == 0) {
    ::unlink(from);
    return true;
  }
  if (errno == EEXIST) return taken = appeared, false;
  if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP)
    return error = errno, false;
  // A file system with neither (no hard links, as FAT has none): the last
  // look is as near the rename as it can be.
  struct stat st {};
  if (::lstat(to, &st) == 0) return taken = appeared, false;
  if (errno != ENOENT) return error = errno, false;
  if (::rename(from, to) != 0) return error = errno, false;
  return true;
}

void Output::discard() {
  if (fd_ >= 0 && kind_ != Kind::kStandardOutput) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
  pending[0] = '\0';
}

Output::~Output() { discard(); }

}  // namespace plot
