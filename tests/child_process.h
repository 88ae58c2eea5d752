// A program of the system run as a child process with its standard streams
// set up as a test needs them: caught, on a full device, closed, or a pipe
// whose reader is already gone. Standard input and the caught streams live
// in memory, so that the folder the program runs in holds only its files.
#pragma once

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

namespace child_process {

enum class Stream {
  kCaught,      // kept in memory, given back
  kFull,        // /dev/full: every write fails with ENOSPC
  kClosed,      // not open at all
  kReaderGone,  // a pipe with no reader: every write fails with EPIPE
};

struct Options {
  Stream out = Stream::kCaught, err = Stream::kCaught;
  // SIGPIPE as the program inherits it: the default, or ignored (as a
  // parent that ignores it hands it on).
  bool ignore_sigpipe = false;
};

struct Result {
  bool exited = false;  // false: killed by `signal`
  int status = -1, signal = 0;
  std::string out, err;
};

inline std::string read_back(int fd) {
  std::string text;
  char buffer[4096];
  ::lseek(fd, 0, SEEK_SET);
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<std::size_t>(n));
  return text;
}

// Runs `program` with `words` in the folder `dir`, `typed` as standard
// input. A run that lasts beyond 20 seconds is killed (SIGALRM).
inline Result run(const std::string& program,
                  const std::vector<std::string>& words,
                  const std::string& dir, const std::string& typed,
                  const Options& options = {}) {
  const int in = ::memfd_create("stdin", MFD_CLOEXEC);
  const int out = ::memfd_create("stdout", MFD_CLOEXEC);
  const int err = ::memfd_create("stderr", MFD_CLOEXEC);
  if (::write(in, typed.data(), typed.size()) !=
      static_cast<ssize_t>(typed.size()))
    return {};
  ::lseek(in, 0, SEEK_SET);
  // The reader of the pipe is closed before the child starts: no write of
  // the child ever finds it there.
  int gone[2] = {-1, -1};
  if (::pipe2(gone, O_CLOEXEC) != 0) return {};
  ::close(gone[0]);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::alarm(20);
    ::signal(SIGPIPE, options.ignore_sigpipe ? SIG_IGN : SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    if (::chdir(dir.c_str()) != 0) _exit(127);
    const auto place = [&](Stream s, int caught, int fd) {
      switch (s) {
        case Stream::kCaught: ::dup2(caught, fd); break;
        case Stream::kFull: {
          const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
          ::dup2(full, fd);
          break;
        }
        case Stream::kClosed: break;
        case Stream::kReaderGone: ::dup2(gone[1], fd); break;
      }
    };
    ::dup2(in, 0);
    place(options.out, out, 1);
    place(options.err, err, 2);
    if (options.out == Stream::kClosed) ::close(1);
    if (options.err == Stream::kClosed) ::close(2);
    std::vector<std::string> copy = words;
    std::string name = program;
    std::vector<char*> argv{name.data()};
    for (std::string& w : copy) argv.push_back(w.data());
    argv.push_back(nullptr);
    ::execv(name.c_str(), argv.data());
    _exit(127);
  }
  ::close(gone[1]);
  int wstatus = 0;
  ::waitpid(pid, &wstatus, 0);
  Result r;
  r.exited = WIFEXITED(wstatus);
  r.status = r.exited ? WEXITSTATUS(wstatus) : -1;
  r.signal = WIFSIGNALED(wstatus) ? WTERMSIG(wstatus) : 0;
  r.out = read_back(out);
  r.err = read_back(err);
  for (int fd : {in, out, err}) ::close(fd);
  return r;
}

}  // namespace child_process
