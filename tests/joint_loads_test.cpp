// The joint loads' fast form against the reference, record by record.
//
// The run adds the joint loads into P by add_joint_loads_fast; the reference
// is add_joint_loads. On random records - forces from ordinary magnitudes to
// the end of the single range and both zeros, joints sharing equations,
// held directions, and now and then a joint number or an equation the
// reference faults on - both leave the same bits in P, or end with the same
// report (its place included) and status.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "equations/equations.h"
#include "harness.h"
#include "model/store.h"
#include "random_reals.h"

using pframe::S;

namespace {

constexpr int kJoints = 5;
constexpr int kEquations = 12;

struct Case {
  int N, PJ;
  std::int32_t R[kJoints][3];
  float P1[8][4];
};

Case current;
bool fast_under_test = false;

void run_loads() {
  pframe::clear_store();
  S.N = current.N;
  S.PJ = current.PJ;
  for (int j = 1; j <= kJoints; ++j)
    for (int d = 1; d <= 3; ++d) S.R(d, j) = current.R[j - 1][d - 1];
  for (int r = 1; r <= current.PJ; ++r)
    for (int k = 1; k <= 4; ++k) S.P1(k, r) = current.P1[r - 1][k - 1];
  if (!fast_under_test || !pframe::add_joint_loads_fast(S)) pframe::add_joint_loads(S);
}

struct Result {
  int status;
  std::string console;
  std::uint32_t P[kEquations + 2];
};

Result apply(bool fast) {
  fast_under_test = fast;
  const pframe_test::Outcome run = pframe_test::run_in_memory(run_loads);
  Result out{run.status, run.console, {}};
  for (int q = 1; q <= kEquations + 2; ++q) out.P[q - 1] = std::bit_cast<std::uint32_t>(S.P(q));
  return out;
}

// A joint number as the records hold it: mostly a joint of the model, now
// and then one the reference faults on (beyond the INTEGER range, not a
// number) or a fraction it truncates. (A whole number outside the joints is
// refused on input; the store aborts on it.)
float joint_number(std::mt19937& random) {
  switch (random() % 40) {
    case 0: return 3.0e9f;
    case 1: return -3.0e9f;
    case 2: return std::numeric_limits<float>::quiet_NaN();
    case 3: return 2.75f;
    case 4: return static_cast<float>(kJoints) + 0.5f;
    default: return static_cast<float>(1 + random() % kJoints);
  }
}

}  // namespace

TEST(JointLoadsFast, SameBitsAndFaultsAsTheReference) {
  std::mt19937 random(19990);
  int faulted = 0, finished = 0;
  for (int n = 0; n < 8000; ++n) {
    const int kind = n % 3;
    current.N = 1 + static_cast<int>(random() % kEquations);
    current.PJ = 1 + static_cast<int>(random() % 8);
    for (auto& joint : current.R)
      for (std::int32_t& L : joint) {
        // Held now and then, sometimes an equation past N (one the fast
        // form leaves to the reference), otherwise one of 1..N, shared.
        const unsigned pick = random() % 20;
        L = pick < 4 ? 0 : pick == 4 ? current.N + 1 : 1 + static_cast<int>(random() % current.N);
      }
    for (int r = 0; r < current.PJ; ++r) {
      current.P1[r][0] = joint_number(random);
      for (int k = 1; k < 4; ++k) {
        current.P1[r][k] = pframe_test::random_real(random, kind);
        // Every fifth case at the top of the range: two of one sign overflow.
        if (n % 5 == 4) current.P1[r][k] = std::copysign(std::ldexp(1.5f, 127), current.P1[r][k]);
      }
    }
    const Result want = apply(false);
    const Result got = apply(true);
    const auto ending = pframe_test::ending_of(got, want, n, finished, faulted);
    ASSERT_NE(ending, pframe_test::Ending::kOtherwise);
    if (ending == pframe_test::Ending::kFaulted) continue;
    for (int q = 0; q < kEquations + 2; ++q)
      ASSERT_EQ(got.P[q], want.P[q]) << "case " << n << " P " << q + 1;
  }
  // Both ways of ending are met often.
  EXPECT_GE(faulted, 1000);
  EXPECT_GE(finished, 2000);
}
