// pframe's runs side by side. The analysis program keeps its model in one
// static store and its units in one table, so two runs cannot share a
// process; each worker is a child process of its own (fork), with its own
// copy of both, and hands its jobs' results back as bytes through a pipe.
// A job is the same work in a child as here, so the results are the same to
// the bit whichever way they are made; a job whose child fails (no fork, a
// crash, a result cut short) is done again here.
#pragma once

#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace combine {

// The default number of workers: the processors this process may use, at
// most 8 (beyond that the runs wait on memory more than they gain).
int default_workers();

// Runs job(0) .. job(count - 1) in up to `workers` child processes, and
// returns their results in job order. With workers <= 1, or a single job,
// every job runs here.
std::vector<std::string> run_jobs(
    std::size_t count, const std::function<std::string(std::size_t)>& job,
    int workers);

// fn(0) .. fn(count - 1) on up to `threads` threads, for work that touches
// no state of the analysis program (the superposition, the envelope, the
// reports' pieces): each fn(k) writes only its own results.
void parallel_for(std::size_t count, const std::function<void(std::size_t)>& fn,
                  int threads);

// A job's result as bytes, and back: plain values copied as they lie in
// memory (the child is a copy of this process), strings with their length.
class Wire {
 public:
  template <typename T>
  void put(const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
  }
  void put_text(std::string_view text) {
    put(text.size());
    bytes.append(text);
  }
  std::string bytes;
};

class Unwire {
 public:
  explicit Unwire(std::string_view bytes) : in_(bytes) {}
  template <typename T>
  T get() {
    static_assert(std::is_trivially_copyable_v<T>);
    T value{};
    if (in_.size() < sizeof value) {
      ok_ = false;
      return value;
    }
    std::memcpy(&value, in_.data(), sizeof value);
    in_.remove_prefix(sizeof value);
    return value;
  }
  std::string get_text() {
    const std::size_t n = get<std::size_t>();
    if (!ok_ || in_.size() < n) {
      ok_ = false;
      return {};
    }
    std::string text(in_.substr(0, n));
    in_.remove_prefix(n);
    return text;
  }
  // Every value read was there, and nothing is left over.
  bool whole() const { return ok_ && in_.empty(); }
  bool ok() const { return ok_; }

 private:
  std::string_view in_;
  bool ok_ = true;
};

}  // namespace combine
