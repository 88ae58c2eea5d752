#include "combine/output.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "combine/marks.h"

namespace combine {

namespace {

// The file being written beside its place, for the signal handler: a fixed
// buffer, as the handler may only call async-signal-safe functions.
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

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string base_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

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

// What a settled path turns out to be.
struct Decision {
  Output::Verdict verdict = Output::Verdict::kReady;
  bool exists = false;
  bool direct = false;   // a device or a pipe
  std::string target;    // the file renamed onto (a link's target)
  mode_t mode = 0;
};

Decision decide(const std::string& path, const std::vector<std::string>& inputs,
                std::string& message) {
  Decision d;
  d.target = path;
  d.mode = umask_mode();
  const std::string refuse = "will not write " + path + ": ";
  struct stat own {};
  if (::lstat(path.c_str(), &own) != 0) {
    if (errno != ENOENT) {
      message = "cannot write " + path + ": " + reason(errno);
      d.verdict = Output::Verdict::kFailed;
      return d;
    }
    // A new file: its folder must be there to take it.
    struct stat folder {};
    const bool there = ::stat(folder_of(path).c_str(), &folder) == 0;
    if (!there || !S_ISDIR(folder.st_mode)) {
      message = "cannot write " + path + ": " + reason(there ? ENOTDIR : errno);
      d.verdict = Output::Verdict::kFailed;
    }
    return d;
  }
  d.exists = true;
  struct stat st {};
  if (S_ISLNK(own.st_mode)) {
    // A link to an earlier file of ours: that file is replaced, the link
    // stays.
    char real[PATH_MAX];
    if (::stat(path.c_str(), &st) != 0 || !::realpath(path.c_str(), real)) {
      message = refuse + "it is a link to nothing (" + reason(errno) + ")";
      d.verdict = Output::Verdict::kRefused;
      return d;
    }
    d.target = real;
  } else {
    st = own;
  }
  for (const std::string& input : inputs) {
    struct stat in {};
    if (::stat(input.c_str(), &in) == 0 && in.st_dev == st.st_dev &&
        in.st_ino == st.st_ino) {
      message = refuse + "it is " + input + ", which this run reads";
      d.verdict = Output::Verdict::kRefused;
      return d;
    }
  }
  if (S_ISDIR(st.st_mode)) {
    message = refuse + "it is a folder";
    d.verdict = Output::Verdict::kRefused;
    return d;
  }
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) || S_ISFIFO(st.st_mode)) {
    d.direct = true;
    return d;
  }
  if (!S_ISREG(st.st_mode)) {
    message = refuse + "it is neither a file, a device nor a pipe";
    d.verdict = Output::Verdict::kRefused;
    return d;
  }
  std::string head;
  int error = 0;
  if (!read_head(d.target, head, error)) {
    message = refuse + "it cannot be read to see what it is (" + reason(error) +
              ")";
    d.verdict = Output::Verdict::kRefused;
    return d;
  }
  if (!made_here(head)) {
    message = refuse +
              "it exists and was not written by pframe-combine; remove it or "
              "choose another name";
    d.verdict = Output::Verdict::kRefused;
    return d;
  }
  d.mode = st.st_mode & 07777;  // a replaced file keeps its permissions
  return d;
}

}  // namespace

Output::Verdict Output::settle(const std::string& path,
                               const std::vector<std::string>& inputs,
                               std::string& message) {
  path_ = path;
  inputs_ = inputs;
  if (path == "-") return Verdict::kReady;
  return decide(path, inputs, message).verdict;
}

bool Output::write(const std::string& text, std::string& message,
                   bool& refused) {
  refused = false;
  int error = 0;
  if (path_ == "-") {
    if (write_all(STDOUT_FILENO, text, error)) return true;
    message = "cannot write the standard output: " + reason(error);
    return false;
  }
  const Decision d = decide(path_, inputs_, message);
  if (d.verdict != Verdict::kReady) {
    refused = d.verdict == Verdict::kRefused;
    return false;
  }
  if (d.direct) {
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    bool ok = fd >= 0 && write_all(fd, text, error);
    if (fd < 0) error = errno;
    if (fd >= 0 && ::close(fd) != 0 && ok) ok = false, error = errno;
    if (!ok) message = "cannot write " + path_ + ": " + reason(error);
    return ok;
  }
  const std::string name =
      folder_of(d.target) + "/." + base_of(d.target) + ".pframe-combine-XXXXXX";
  if (name.size() >= sizeof pending) {
    message = "cannot write " + path_ + ": " + reason(ENAMETOOLONG);
    return false;
  }
  std::memcpy(pending, name.c_str(), name.size() + 1);
  watch_signals();
  const int fd = ::mkostemp(pending, O_CLOEXEC);
  if (fd < 0) {
    error = errno;
    pending[0] = '\0';
    message = "cannot write " + path_ + ": " + reason(error);
    return false;
  }
  bool ok = ::fchmod(fd, d.mode) == 0;
  if (!ok) error = errno;
  if (ok && !write_all(fd, text, error)) ok = false;
  if (ok && ::fsync(fd) != 0) ok = false, error = errno;
  if (::close(fd) != 0 && ok) ok = false, error = errno;
  if (ok && ::rename(pending, d.target.c_str()) != 0) ok = false, error = errno;
  if (!ok) {
    ::unlink(pending);
    message = "cannot write " + path_ + ": " + reason(error);
  }
  pending[0] = '\0';
  return ok;
}

Output::Verdict settle_folder(const std::string& path, std::string& message) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return Output::Verdict::kReady;
    message = "will not write into " + path + ": it is not a folder";
    return Output::Verdict::kRefused;
  }
  if (errno != ENOENT) {
    message = "cannot write into " + path + ": " + reason(errno);
    return Output::Verdict::kFailed;
  }
  struct stat parent {};
  const bool there = ::stat(folder_of(path).c_str(), &parent) == 0;
  if (!there || !S_ISDIR(parent.st_mode)) {
    message = "cannot make the folder " + path + ": " +
              reason(there ? ENOTDIR : errno);
    return Output::Verdict::kFailed;
  }
  return Output::Verdict::kReady;
}

bool make_folder(const std::string& path, std::string& message) {
  if (::mkdir(path.c_str(), 0777) == 0 || errno == EEXIST) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
  }
  message = "cannot make the folder " + path + ": " + reason(errno);
  return false;
}

}  // namespace combine
