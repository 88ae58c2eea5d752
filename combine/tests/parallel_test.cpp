// The worker processes of parallel.h: results far beyond what a pipe holds
// come back whole, each at its own index, made in a worker.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "combine/parallel.h"

namespace {

// The workers hand back results far beyond what a pipe holds (64 KiB):
// each job's result, 200 KB of bytes made from its number, must come back
// whole at its own index, and be made in a worker, not done again here
// (which would give the same bytes, only slowly). The worker says which
// process made it.
TEST(Workers, ResultsBeyondAPipeComeBackWholeFromTheWorkers) {
  const pid_t here = ::getpid();
  const auto bytes_of = [](std::size_t j) {
    std::string r(200000, '\0');
    for (std::size_t k = 0; k < r.size(); ++k)
      r[k] = static_cast<char>((j * 131 + k * 7) % 251);
    return r;
  };
  const auto job = [&](std::size_t j) {
    const pid_t maker = ::getpid();
    return std::string(reinterpret_cast<const char*>(&maker), sizeof maker) +
           bytes_of(j);
  };
  const std::size_t jobs = 20;
  const std::vector<std::string> results = combine::run_jobs(jobs, job, 4);
  ASSERT_EQ(results.size(), jobs);
  for (std::size_t j = 0; j < jobs; ++j) {
    ASSERT_EQ(results[j].size(), sizeof(pid_t) + 200000) << j;
    pid_t maker;
    std::memcpy(&maker, results[j].data(), sizeof maker);
    EXPECT_NE(maker, here) << "job " << j << " was done again here";
    EXPECT_TRUE(results[j].compare(sizeof(pid_t), std::string::npos,
                                   bytes_of(j)) == 0)
        << j;
  }
}

}  // namespace
