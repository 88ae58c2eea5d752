// Where a companion writes: the checks of the output, the hidden file
// beside it, and the move into place that loses no file to a race.
#include "files/output_file.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace audit {

namespace {

// The hidden file of the write in progress, for the signal handler: a fixed
// buffer, since the handler may only call async-signal-safe functions.
char pending[PATH_MAX + 64];

extern "C" void remove_pending(int signal_number) {
  if (pending[0]) ::unlink(pending);
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

void watch_signals() {
  static bool watching = false;
  if (watching) return;
  watching = true;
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

// The first bytes of a regular file, enough for its mark. Never waits: a
// pipe put in the file's place since it was looked at is not read.
bool read_head(const std::string& path, std::string& head, int& error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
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

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

OutputFile::Verdict OutputFile::decide(std::string& message) {
  target_ = shown_;
  replaces_ = direct_ = false;
  mode_ = umask_mode();
  if (shown_ == "-") return Verdict::kReady;
  const std::string refuse = "will not write " + shown_ + ": ";
  struct stat own {};
  if (::lstat(shown_.c_str(), &own) != 0) {
    if (errno != ENOENT) {
      // A path through something that is not a folder, say: nothing to
      // refuse, but nothing can be written there either.
      message = "cannot write " + shown_ + ": " + reason(errno);
      return Verdict::kFailed;
    }
    // A new file: its folder must be there to take it.
    struct stat folder {};
    const bool there = ::stat(folder_of(shown_).c_str(), &folder) == 0;
    if (!there || !S_ISDIR(folder.st_mode)) {
      message = "cannot write " + shown_ + ": " + reason(there ? ENOTDIR : errno);
      return Verdict::kFailed;
    }
    return Verdict::kReady;
  }
  struct stat st {};
  if (S_ISLNK(own.st_mode)) {
    // Follow the link: the file it names is replaced, the link stays.
    char real[PATH_MAX];
    if (::stat(shown_.c_str(), &st) != 0 || !::realpath(shown_.c_str(), real)) {
      message = refuse + "it is a link to nothing (" + reason(errno) + ")";
      return Verdict::kRefused;
    }
    target_ = real;
  } else {
    st = own;
  }
  for (const Input& input : inputs_) {
    struct stat in {};
    if (::stat(input.path.c_str(), &in) == 0 && in.st_dev == st.st_dev &&
        in.st_ino == st.st_ino) {
      message = refuse + "it is " + input.named;
      return Verdict::kRefused;
    }
  }
  if (S_ISDIR(st.st_mode)) {
    message = refuse + "it is a folder";
    return Verdict::kRefused;
  }
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) || S_ISFIFO(st.st_mode)) {
    direct_ = true;
    return Verdict::kReady;
  }
  if (!S_ISREG(st.st_mode)) {
    message = refuse + "it is neither a file, a device nor a pipe";
    return Verdict::kRefused;
  }
  std::string head;
  int error = 0;
  if (!read_head(target_, head, error)) {
    message = refuse + "it cannot be read to see what it is (" + reason(error) +
              ")";
    return Verdict::kRefused;
  }
  if (!owner_.made(head)) {
    message = refuse + owner_.not_made;
    return Verdict::kRefused;
  }
  mode_ = st.st_mode & 07777;  // a replaced file keeps its permissions
  replaces_ = true;
  return Verdict::kReady;
}

OutputFile::Verdict OutputFile::open(std::string& message) {
  discard();
  const Verdict verdict = decide(message);
  if (verdict != Verdict::kReady) return verdict;
  if (shown_ == "-") {
    kind_ = Kind::kStandardOutput;
    fd_ = STDOUT_FILENO;
    return Verdict::kReady;
  }
  if (direct_) {
    // Opening never waits: a named pipe that nobody reads would hold the
    // run for ever. It is refused as the analysis program refuses it for
    // its result file, in its words; once open, writes wait as usual.
    fd_ = ::open(shown_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd_ < 0) {
      message = "cannot write " + shown_ + ": " +
                (errno == ENXIO ? std::string(kNobodyReads) : reason(errno));
      return Verdict::kFailed;
    }
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    kind_ = Kind::kDirect;
    return Verdict::kReady;
  }
  // A name of its own, not the output's with more after it: any output name
  // the system allows leaves room for it.
  const std::string name = folder_of(target_) + "/" + owner_.hidden_prefix + "XXXXXX";
  if (name.size() >= sizeof pending) {
    message = "cannot write " + shown_ + ": " + reason(ENAMETOOLONG);
    return Verdict::kFailed;
  }
  std::memcpy(pending, name.c_str(), name.size() + 1);
  watch_signals();
  fd_ = ::mkostemp(pending, O_CLOEXEC);
  if (fd_ < 0) {
    const int error = errno;
    pending[0] = '\0';
    message = "cannot write " + shown_ + ": " + reason(error);
    return Verdict::kFailed;
  }
  temporary_ = pending;
  kind_ = Kind::kFile;
  if (::fchmod(fd_, mode_) != 0) {
    const int error = errno;
    discard();
    message = "cannot write " + shown_ + ": " + reason(error);
    return Verdict::kFailed;
  }
  return Verdict::kReady;
}

bool OutputFile::write(const std::string& text, std::string& message) {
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
  kind_ = Kind::kNone;
  if (!ok) message = "cannot write " + shown_ + ": " + reason(error);
  return ok;
}

bool OutputFile::move_into_place(int& error, std::string& taken) {
  if (pause_) pause_();
  const char* from = temporary_.c_str();
  const char* to = target_.c_str();
  if (replaces_) {
    // The earlier file checked at open() may have been replaced since by a
    // file of someone else's: its mark is read again, just before the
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
          !owner_.made(head))
        return taken = owner_.changed, false;
      if (::rename(from, to) != 0) return error = errno, false;
      return true;
    }
  }
  // Nothing stood there: a rename that refuses to replace what has appeared
  // since; where the file system has none, a link, which refuses too.
  if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return true;
  if (errno == EEXIST) return taken = owner_.appeared, false;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
    return error = errno, false;
  if (::link(from, to) == 0) {
    ::unlink(from);
    return true;
  }
  if (errno == EEXIST) return taken = owner_.appeared, false;
  if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP)
    return error = errno, false;
  // A file system with neither (no hard links, as FAT has none): the last
  // look is as near the rename as it can be.
  struct stat st {};
  if (::lstat(to, &st) == 0) return taken = owner_.appeared, false;
  if (errno != ENOENT) return error = errno, false;
  if (::rename(from, to) != 0) return error = errno, false;
  return true;
}

void OutputFile::discard() {
  if (fd_ >= 0 && kind_ != Kind::kStandardOutput) ::close(fd_);
  fd_ = -1;
  kind_ = Kind::kNone;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
  pending[0] = '\0';
}

OutputFile::~OutputFile() { discard(); }

}  // namespace audit
