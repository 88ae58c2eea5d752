// The worker processes and the threads of a run, and the pipes between
// them: a job's result comes back as bytes, whole or not at all, and a job
// that does not come back is done here (see parallel.h).
#include "combine/parallel.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <exception>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

namespace combine {

namespace {

bool write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

std::string read_all(int fd) {
  std::string out;
  char buffer[1 << 15];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  return out;
}

struct Worker {
  pid_t pid = -1;
  int fd = -1;
};

}  // namespace

int default_workers() {
  cpu_set_t set;
  CPU_ZERO(&set);
  int n = 1;
  if (::sched_getaffinity(0, sizeof set, &set) == 0) n = CPU_COUNT(&set);
  return std::clamp(n, 1, 8);
}

std::vector<std::string> run_jobs(
    std::size_t count, const std::function<std::string(std::size_t)>& job,
    int workers) {
  std::vector<std::string> results(count);
  std::vector<bool> done(count, false);
  const std::size_t w =
      std::min(count, static_cast<std::size_t>(std::max(workers, 1)));
  // The next job to take, shared by the workers: each takes one when it is
  // free, so that one long job (a case with many more records than the
  // others) keeps one worker while the others share the rest. Where no
  // shared page can be had, each takes every w-th job.
  std::atomic<std::size_t>* next = nullptr;
  void* shared = MAP_FAILED;
  static_assert(std::atomic<std::size_t>::is_always_lock_free);
  if (w > 1) {
    shared = ::mmap(nullptr, sizeof(std::atomic<std::size_t>), PROT_READ | PROT_WRITE,
                    MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared != MAP_FAILED) next = new (shared) std::atomic<std::size_t>(0);
  }
  if (w > 1) {
    std::vector<Worker> children;
    for (std::size_t k = 0; k < w; ++k) {
      int fds[2];
      if (::pipe2(fds, O_CLOEXEC) != 0) break;
      const pid_t pid = ::fork();
      if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        break;
      }
      if (pid == 0) {
        // The child: the jobs it takes (or jobs k, k + w, ...), each as its
        // index, its length and its bytes; then out, without the exit
        // handlers and buffers that belong to the parent. A job taken by a
        // child that fails is not done, and the parent does it.
        ::close(fds[0]);
        bool ok = true;
        const auto take = [&](std::size_t after) {
          return next != nullptr ? next->fetch_add(1) : after + w;
        };
        // Nothing thrown here may unwind into the parent's code, which this
        // copy of it would then go on to run: a job that fails (memory that
        // runs out, say) ends the child, and is done again in the parent.
        try {
          for (std::size_t j = next != nullptr ? take(0) : k; j < count && ok; j = take(j)) {
            const std::string r = job(j);
            const std::size_t head[2] = {j, r.size()};
            ok = write_all(fds[1], reinterpret_cast<const char*>(head), sizeof head) &&
                 write_all(fds[1], r.data(), r.size());
          }
        } catch (...) {
          ok = false;
        }
        ::_exit(ok ? 0 : 1);
      }
      ::close(fds[1]);
      children.push_back({pid, fds[0]});
    }
    // Every child is read as it writes: a pipe holds only some 64 KiB, so a
    // child whose results are more waits until they are read, and reading
    // the children one after the other would leave the later ones waiting
    // on the earlier ones.
    std::vector<std::string> bytes(children.size());
    std::vector<pollfd> open;
    std::vector<std::size_t> whose;
    for (std::size_t c = 0; c < children.size(); ++c) {
      open.push_back({children[c].fd, POLLIN, 0});
      whose.push_back(c);
    }
    char buffer[1 << 16];
    while (!open.empty()) {
      if (::poll(open.data(), open.size(), -1) < 0) {
        if (errno == EINTR) continue;
        // No way to wait on them together: each to its end, in turn.
        for (std::size_t k = 0; k < open.size(); ++k)
          bytes[whose[k]] += read_all(open[k].fd);
        break;
      }
      for (std::size_t k = 0; k < open.size();) {
        if (open[k].revents == 0) {
          ++k;
          continue;
        }
        const ssize_t n = ::read(open[k].fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n > 0) {
          bytes[whose[k]].append(buffer, static_cast<std::size_t>(n));
          open[k].revents = 0;
          ++k;
          continue;
        }
        // Its end, or a pipe that cannot be read: what came is all.
        open.erase(open.begin() + static_cast<std::ptrdiff_t>(k));
        whose.erase(whose.begin() + static_cast<std::ptrdiff_t>(k));
      }
    }
    for (std::size_t c = 0; c < children.size(); ++c) {
      ::close(children[c].fd);
      int status = 0;
      while (::waitpid(children[c].pid, &status, 0) < 0 && errno == EINTR) {
      }
      const std::string& got = bytes[c];
      std::size_t at = 0;
      while (at + 2 * sizeof(std::size_t) <= got.size()) {
        std::size_t head[2];
        std::memcpy(head, got.data() + at, sizeof head);
        at += sizeof head;
        if (head[0] >= count || head[1] > got.size() - at) break;
        results[head[0]] = got.substr(at, head[1]);
        done[head[0]] = true;
        at += head[1];
      }
    }
  }
  if (shared != MAP_FAILED) ::munmap(shared, sizeof(std::atomic<std::size_t>));
  for (std::size_t j = 0; j < count; ++j)
    if (!done[j]) results[j] = job(j);
  return results;
}

void parallel_for(std::size_t count, const std::function<void(std::size_t)>& fn,
                  int threads) {
  const std::size_t n =
      std::min(count, static_cast<std::size_t>(std::max(threads, 1)));
  if (n <= 1) {
    for (std::size_t k = 0; k < count; ++k) fn(k);
    return;
  }
  // What a worker meets (memory that runs out, say) would end the program
  // from its thread: the first is kept, the others stop taking work, and it
  // is thrown again here, where the program answers it.
  std::atomic<std::size_t> next{0};
  std::mutex failing;
  std::exception_ptr failure;
  const auto work = [&]() noexcept {
    try {
      for (std::size_t k; (k = next++) < count;) fn(k);
    } catch (...) {
      const std::lock_guard<std::mutex> hold(failing);
      if (!failure) failure = std::current_exception();
      next = count;
    }
  };
  std::vector<std::thread> pool;
  try {
    pool.reserve(n - 1);
    for (std::size_t t = 1; t < n; ++t) pool.emplace_back(work);
  } catch (const std::exception&) {
    // A thread that cannot start (no room for its stack, a limit on
    // processes): its share is taken by the threads that did, this one
    // among them.
  }
  work();
  for (std::thread& t : pool) t.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace combine
