// The skyline solver on K, A and P set up directly: factors, solutions, and
// the division faults of a zero pivot and of an equation with no column.
// Then the fast form of the solution held to the checked one, bit for bit,
// fault and place of the fault included, on random profiles and on frames.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/phases.h"
#include "model/store.h"
#include "equations/equations.h"
#include "equations/factorise.h"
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

// ---------------------------------------------------------------------------
// The fast form against the checked one.

// What a solution leaves: the report (with its locator line, the place of
// the fault), the status, and every bit of K and P.
struct Outcome {
  int status;
  std::string console;
  std::vector<float> K, P;
};

void solve_checked(pframe::Store& s) {
  pframe::solver::factorise_checked(s);
  pframe::solver::forward(s);
  pframe::solver::backward(s);
}

// One solution of `start` as a run of the record layer, its console in
// memory: a temporary directory per case would make thousands of cases slow.
Outcome solve_from(const pframe::Store& start, void (*solver)(pframe::Store&)) {
  S = start;
  const pframe_test::Outcome run =
      pframe_test::run_in_memory([&] { solver(S); });
  Outcome out;
  out.status = run.status;
  out.console = run.console;
  out.K.assign(std::begin(S.K.v), std::end(S.K.v));
  out.P.assign(std::begin(S.P.v), std::end(S.P.v));
  return out;
}

// Bit for bit, so that -0.0 and 0.0 differ and NaN equals itself.
bool same_bits(const std::vector<float>& a, const std::vector<float>& b) {
  return a.size() == b.size() &&
         std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// The code of a report ("Error Code 2100"), 0 for a run without one.
int report_code(const std::string& console) {
  const std::size_t at = console.find("Error Code");
  return at == std::string::npos ? 0 : std::atoi(console.c_str() + at + 10);
}

// Compares the two forms on `start`; returns the report's code.
int expect_same_solution(const pframe::Store& start, const std::string& what) {
  const Outcome checked = solve_from(start, solve_checked);
  const Outcome fast = solve_from(start, pframe::solve);
  EXPECT_EQ(fast.status, checked.status) << what;
  EXPECT_EQ(fast.console, checked.console) << what;
  EXPECT_TRUE(same_bits(fast.K, checked.K)) << what << ": K differs";
  EXPECT_TRUE(same_bits(fast.P, checked.P)) << what << ": P differs";
  return report_code(checked.console);
}

// Random profiles of every shape the solver can meet, and values chosen to
// reach each way a solution can end.
class RandomSystem {
 public:
  explicit RandomSystem(unsigned seed) : random_(seed) {}

  pframe::Store next() {
    pframe::clear_store();
    pframe::Store& s = S;
    const int kind = pick(0, 5);
    s.N = pick(0, 9) == 0 ? pick(41, pframe::MAXEQ) : pick(1, 40);
    // Columns of height 0 now and then (the first too: A(1) = 0); heights
    // up to the whole column, capped so that the profile fits K.
    const int band = pick(1, 3) == 1 ? s.N : pick(1, 12);
    std::int32_t address = 0;
    for (int c = 1; c <= s.N; ++c) {
      int h = pick(0, 30) == 0 ? 0 : pick(1, std::min(c, band));
      const int room = pframe::MAXK - address - (s.N - c);
      h = std::max(0, std::min(h, room));
      address += h;
      s.A(c) = address;
    }
    for (int q = 1; q <= address; ++q) s.K(q) = value(kind);
    for (int c = 1; c <= s.N; ++c) {
      s.P(c) = value(kind);
      const int height = s.A(c) - (c == 1 ? 0 : s.A(c - 1));
      if (height == 0) continue;
      float& d = s.K(s.A(c));
      switch (kind) {
        case 0:  // dominant diagonal: a sound system, solved to the end
          d = 1.0e3f * static_cast<float>(height) + std::fabs(d);
          break;
        case 1:  // now and then a zero, tiny or negative pivot
          if (pick(0, 20) == 0) d = 0.0f;
          else if (pick(0, 20) == 0) d = 1.0e-44f;
          else if (pick(0, 5) == 0) d = -d;
          break;
        default:
          break;
      }
    }
    return s;
  }

 private:
  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }

  // kind 0, 1: moderate; 2: many orders of magnitude and zeros; 3: near
  // the end of the single range; 4: tiny, into the denormals; 5: a mix.
  float value(int kind) {
    if (pick(0, 12) == 0) return 0.0f;
    const float sign = pick(0, 1) ? 1.0f : -1.0f;
    const double mantissa = std::uniform_real_distribution<double>(1.0, 10.0)(random_);
    int exponent = 0;
    switch (kind) {
      case 0: case 1: exponent = pick(-2, 3); break;
      case 2: exponent = pick(-30, 30); break;
      case 3: exponent = pick(30, 37); break;
      case 4: exponent = pick(-45, -30); break;
      default: exponent = pick(-45, 37); break;
    }
    const double v = mantissa * std::pow(10.0, exponent);
    return sign * static_cast<float>(std::min(v, 3.0e38));
  }

  std::mt19937 random_;
};

TEST(FastSolver, MatchesTheCheckedFormOnRandomSystems) {
  RandomSystem systems(20240416u);
  std::map<int, int> endings;  // report code -> cases
  for (int n = 0; n < 4000; ++n) {
    const pframe::Store start = systems.next();
    ++endings[expect_same_solution(start, "case " + std::to_string(n))];
    if (HasFailure()) break;
  }
  // Every way of ending is met: solved, division by zero, 0/0, overflow.
  for (const int code : {0, 2100, 2136, 2101})
    EXPECT_GE(endings[code], 20) << "too few cases ending with code " << code;
}

// The next column is begun beside a column's last rows when its first whole
// block of rows lies above that column's diagonal; when the column then goes
// to the checked form, or the next column's pivots do, the next column must
// be as it was. Full columns of 30 equations, a sound system but for column
// k: all zero (its pivot is 0, so column k + 1 divides by zero), or entries
// of 3e38, whose diagonal's sum (3e38)^2 / d overflows. k = 20 and 27 leave
// 5 and 4 rows of column k + 1 over from whole blocks.
TEST(FastSolver, PutsBackTheNextColumnBegunAhead) {
  for (const int k : {20, 27}) {
    for (const bool zero : {true, false}) {
      pframe::clear_store();
      S.N = 30;
      std::int32_t address = 0;
      for (int c = 1; c <= S.N; ++c) {
        for (int r = 1; r <= c; ++r)
          S.K(address + r) = r == c ? 1.0e3f * static_cast<float>(c) : 1.0f + 0.125f * (r % 5);
        address += c;
        S.A(c) = address;
        S.P(c) = 1.0f;
      }
      for (int q = S.A(k - 1) + 1; q <= S.A(k); ++q) S.K(q) = zero ? 0.0f : 3.0e38f;
      static pframe::Store start;
      start = S;
      const std::string what = "column " + std::to_string(k) + (zero ? " of zeros" : " of 3e38");
      EXPECT_NE(expect_same_solution(start, what), 0) << what;
    }
  }
}

// The frames of the tests and the largest model, as the load vector leaves
// them.
TEST(FastSolver, MatchesTheCheckedFormOnFrames) {
  const std::vector<std::string> frames = {
      "frames/BEAMS.DAT",   "frames/COLUMN.DAT",  "frames/HINGE.DAT",
      "frames/IMPOSED.DAT", "frames/PORTAL2.DAT", "golden/cantilever/before/CANT.DAT",
      "../examples/PORTAL.DAT", "../bench/models/FRAME40.DAT"};
  for (const std::string& frame : frames) {
    const std::string data = pframe_test::read_file(pframe_test::test_data(frame));
    ASSERT_FALSE(data.empty()) << frame;
    static pframe::Store assembled;
    const pframe_test::Outcome prepared = pframe_test::run_body(
        [] {
          pframe::run_phases(S, pframe::PHASE_DIALOGUE, pframe::PHASE_LOADS);
          assembled = S;
        },
        {{"FRAME.DAT", data}}, "FRAME.DAT\r\nFRAME.OUT\r\n");
    ASSERT_EQ(prepared.status, 0) << frame << prepared.console;
    ASSERT_GT(assembled.N, 0) << frame;
    EXPECT_EQ(expect_same_solution(assembled, frame), 0) << frame;
    // The same frame made singular by a zero on its last diagonal.
    pframe::Store singular = assembled;
    singular.K(singular.A(singular.N)) = 0.0f;
    expect_same_solution(singular, frame + " with a zero pivot");
  }
}

}  // namespace

namespace {

// The factorisation on a second thread, beside the writing of K's listing
// and the load phase, leaves every byte as the run on one thread does: the
// console, the result file and the status of every frame of the tests and
// the benchmarks, and of every fixture that ends in a fault (in the input,
// the assembly, the load phase or the solution), with the thread used
// wherever the platform gives it a second processor.
TEST(Overlap, TheSecondThreadChangesNoByte) {
  namespace fs = std::filesystem;
  std::vector<fs::path> files;
  for (const char* dir : {"frames", "golden/cantilever/before", "regress", "../examples",
                          "../bench/models", "../check/tests/fixtures",
                          "../rules/tests/frames/mechanism"})
    for (const auto& entry : fs::directory_iterator(pframe_test::test_data(dir))) {
      const std::string ext = entry.path().extension().string();
      if (ext == ".DAT" || ext == ".dat") files.push_back(entry.path());
    }
  std::sort(files.begin(), files.end());
  ASSERT_GT(files.size(), 40u);
  int faults = 0;
  for (const fs::path& file : files) {
    const std::string data = pframe_test::read_file(file.string());
    pframe::set_overlap(pframe::Overlap::kNever);
    const pframe_test::Outcome one = pframe_test::run_frame({{"F.DAT", data}}, "F.DAT\r\nF.OUT\r\n");
    pframe::set_overlap(pframe::Overlap::kAlways);
    const pframe_test::Outcome two = pframe_test::run_frame({{"F.DAT", data}}, "F.DAT\r\nF.OUT\r\n");
    pframe::set_overlap(pframe::Overlap::kByTheFrame);
    EXPECT_EQ(two.status, one.status) << file;
    EXPECT_EQ(two.console, one.console) << file;
    EXPECT_EQ(two.files, one.files) << file;
    faults += one.status != 0;
  }
  EXPECT_GE(faults, 20);
}

}  // namespace
