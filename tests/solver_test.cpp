// The skyline solver on K, A and P set up directly: factors, solutions, and
// the division faults of a zero pivot and of an equation with no column.
#include <fcntl.h>
#include <unistd.h>

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/store.h"
#include "equations/equations.h"
#include "harness.h"
#include "recio/recio.h"

namespace {

using pframe::S;

struct Solved {
  int status;
  std::string console;
};

// The solver alone, as one run of the record layer (which catches a fault
// and writes its report to the captured console).
Solved solve_on_console() {
  const pframe_test::Outcome out = pframe_test::run_body([] { pframe::solve(S); });
  return {out.status, out.console};
}

void set_up(const std::vector<int>& A, const std::vector<float>& K,
            const std::vector<float>& P) {
  pframe::clear_store();
  S.N = static_cast<int>(A.size());
  for (std::size_t q = 0; q < A.size(); ++q) S.A(static_cast<int>(q) + 1) = A[q];
  for (std::size_t q = 0; q < K.size(); ++q) S.K(static_cast<int>(q) + 1) = K[q];
  for (std::size_t q = 0; q < P.size(); ++q) S.P(static_cast<int>(q) + 1) = P[q];
}

struct SolverCase {
  const char* name;
  std::vector<int> A;
  std::vector<float> K, P;          // on entry
  std::vector<float> factor, x;     // on exit
};

// Every value is exact in single precision, so the expectations are exact.
const SolverCase kSolved[] = {
    // P(1) / K(1).
    {"one_equation", {1}, {4}, {2}, {4}, {0.5f}},
    // d2 = 3 - 2*2/4 = 2; y = (1/4, (1 - 1/2)/2); x1 = 1/4 - (1/4)*2/4.
    {"two_by_two", {1, 3}, {4, 2, 3}, {1, 1}, {4, 2, 2}, {0.125f, 0.25f}},
    {"two_by_two_other_load", {1, 3}, {4, 2, 3}, {2, 1}, {4, 2, 2},
     {0.5f, 0.0f}},
    // d2 = 1 - 4 = -3 is accepted: y2 = (3 - 6)/-3 = 1, x1 = 3 - 1*2/1.
    {"negative_pivot", {1, 3}, {1, 2, 1}, {3, 3}, {1, 2, -3}, {1, 1}},
    // K = [4 2 0; 2 5 1; 0 1 3], P = K (1, -1, 2): columns 2 and 3 of height
    // 2; d = 4, 4, 3 - 1/4.
    {"band_of_two", {1, 3, 5}, {4, 2, 5, 1, 3}, {2, -1, 5},
     {4, 2, 4, 1, 2.75f}, {1, -1, 2}},
    // K = [4 0 2; 0 2 1; 2 1 5], P = K (1, 2, -1): column 2 has height 1, so
    // row 1 of the back substitution must still reach column 3; d3 = 5 -
    // 2*2/4 - 1*1/2.
    {"back_step_past_the_band", {1, 2, 5}, {4, 2, 2, 1, 5}, {2, 3, -1},
     {4, 2, 2, 1, 3.5f}, {1, 2, -1}},
    // K = [2 0 0; 0 2 1; 0 1 2] with the zero (1,3) stored inside column 3:
    // it takes part and stays 0 (nothing couples it); d3 = 2 - 1/2.
    // P = K (1, 1, 1).
    {"zero_inside_the_profile", {1, 2, 5}, {2, 2, 0, 1, 2}, {2, 3, 3},
     {2, 2, 0, 1, 1.5f}, {1, 1, 1}},
};

void PrintTo(const SolverCase& c, std::ostream* os) { *os << c.name; }

class Solver : public testing::TestWithParam<SolverCase> {};

TEST_P(Solver, FactorsAndSolves) {
  const SolverCase& c = GetParam();
  set_up(c.A, c.K, c.P);
  const Solved solved = solve_on_console();
  EXPECT_EQ(solved.status, 0);
  EXPECT_EQ(solved.console, "");  // the solver writes nothing
  for (std::size_t q = 0; q < c.factor.size(); ++q)
    EXPECT_EQ(S.K(static_cast<int>(q) + 1), c.factor[q]) << "K(" << q + 1 << ")";
  for (std::size_t q = 0; q < c.x.size(); ++q)
    EXPECT_EQ(S.P(static_cast<int>(q) + 1), c.x[q]) << "P(" << q + 1 << ")";
}

INSTANTIATE_TEST_SUITE_P(Systems, Solver, testing::ValuesIn(kSolved),
                         [](const auto& info) { return info.param.name; });

struct FaultCase {
  const char* name;
  std::vector<int> A;
  std::vector<float> K, P;
  const char* report;
};

const char kDivideByZero[] =
    "\n? Error: REAL divide by zero\n  Error Code 2100\nPC = *\n";
const char kIndefinite[] =
    "\n? Error: REAL Indefinite (uninitialized or previous error)\n"
    "  Error Code 2136\nPC = *\n";

// A zero pivot ends the run at the first division by it; 0/0 is the
// invalid operation.
const FaultCase kFaults[] = {
    {"nothing_on_equation_one", {1}, {0}, {1}, kDivideByZero},
    // d2 = 1 - 1 = 0; y2 = (1 - 1)/0.
    {"singular_zero_dividend", {1, 3}, {1, 1, 1}, {1, 1}, kIndefinite},
    // y2 = (2 - 1)/0.
    {"singular", {1, 3}, {1, 1, 1}, {1, 2}, kDivideByZero},
    // Equation 2 has no column (A(2) = A(1)): its pivot is 0, not K(1), so
    // the forward step divides P(2) by 0.
    {"no_column_forward", {1, 1, 2}, {4, 3}, {4, 1, 3}, kDivideByZero},
    {"no_column_forward_zero_load", {1, 1, 2}, {4, 3}, {4, 0, 3}, kIndefinite},
    // Column 3 reaches row 1 over the empty equation 2: its diagonal term
    // l = 2 divides entry (2,3)^2 = 0 by the missing pivot.
    {"no_column_factor", {1, 1, 4}, {4, 2, 0, 3}, {1, 0, 1}, kIndefinite},
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class SolverFault : public testing::TestWithParam<FaultCase> {};

TEST_P(SolverFault, EndsTheRunWithTheReport) {
  const FaultCase& c = GetParam();
  set_up(c.A, c.K, c.P);
  const Solved solved = solve_on_console();
  EXPECT_EQ(solved.status, 1);
  EXPECT_EQ(pframe_test::without_locator(solved.console),
            pframe_test::crlf(c.report));
}

INSTANTIATE_TEST_SUITE_P(Pivots, SolverFault, testing::ValuesIn(kFaults),
                         [](const auto& info) { return info.param.name; });

// N = 0: nothing to do, and nothing read.
TEST(SolverEmpty, NoEquations) {
  set_up({}, {}, {});
  const Solved solved = solve_on_console();
  EXPECT_EQ(solved.status, 0);
  EXPECT_EQ(solved.console, "");
}

}  // namespace
