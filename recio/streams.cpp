/*
 * Guards a program's standard descriptors at its start and turns failed writes into an ending. The
 * start-up step records in one shared flag how SIGPIPE was inherited; the verdict reads that flag,
 * and the finishing step acts on the verdict by signal, message or exit status.
 */
#include "recio/streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace recio {

namespace {

bool pipe_signal_ends_program = true;

}  // namespace

void take_standard_streams() {
  // In order: a closed 0 is taken before 1 is looked at, so the lowest free
  // number that open gives is always the one being held.
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // Standard input is held write-only, the outputs read-only.
    int held = ::open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
    if (held < 0) held = ::open("/", O_RDONLY | O_DIRECTORY);
    // Where open already gave fd itself, closing held would free the number again.
    if (held >= 0 && held != fd) {
      ::dup2(held, fd);
      ::close(held);
    }
  }
  struct sigaction before {};
  sigset_t blocked;
  sigemptyset(&blocked);
  const bool known = ::sigaction(SIGPIPE, nullptr, &before) == 0 &&
                     ::sigprocmask(SIG_BLOCK, nullptr, &blocked) == 0;
  // Read before SIG_IGN is set below, so a second call would find that and store false. A failed
  // query also stores false.
  pipe_signal_ends_program = known && !(before.sa_flags & SA_SIGINFO) &&
                             before.sa_handler == SIG_DFL &&
                             sigismember(&blocked, SIGPIPE) == 0;
  ::signal(SIGPIPE, SIG_IGN);
}

bool broken_pipe_ends_program() { return pipe_signal_ends_program; }

// The default action must come back first: raising an ignored signal does nothing.
void end_by_broken_pipe() {
  ::signal(SIGPIPE, SIG_DFL);
  ::raise(SIGPIPE);
}

StreamVerdict judge_streams(const char* program, int out_error,
                            int err_error) {
  StreamVerdict v;
  if (out_error == 0 && err_error == 0) return v;
  v.failed = true;
  // With EPIPE on output and ENOSPC on errors this fails, and the line stays empty too.
  if (pipe_signal_ends_program && (out_error == 0 || out_error == EPIPE) &&
      (err_error == 0 || err_error == EPIPE)) {
    v.broken_pipe = true;
    return v;
  }
  if (out_error != 0 && err_error == 0)
    v.line = std::string(program) + ": cannot write the standard output: " +
             std::strerror(out_error) + "\n";
  return v;
}

int write_all(int fd, std::string_view text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    // Without this, a write that takes nothing would loop for ever.
    if (n == 0) return EIO;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

int finish_streams(const char* program, int status, int out_error,
                   int err_error) {
  const StreamVerdict v = judge_streams(program, out_error, err_error);
  if (!v.failed) return status;
  // If the signal is blocked this returns; the line is empty then, and status 0 becomes 1.
  if (v.broken_pipe) end_by_broken_pipe();
  if (!v.line.empty()) write_all(STDERR_FILENO, v.line);
  return status != 0 ? status : 1;
}

}  // namespace recio
