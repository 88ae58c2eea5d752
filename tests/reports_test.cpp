// The two result tables on a store filled by hand: the solver is bypassed, so
// every displacement is chosen, and every expected value below follows by
// hand from KM T D (+ the rows of FF) with numbers that are exact in binary.
#include "reports/reports.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>

#include "random_reals.h"
#include "members/members.h"
#include "model/store.h"
#include "harness.h"
#include "recio/recio.h"

namespace {

using pframe::S;
using pframe_test::crlf;
using pframe_test::read_file;

struct Tables {
  int status;
  std::string console, result;
};

// Runs `report` on the store as it stands, with the result file connected,
// and returns what reached the console and the file.
Tables run_report(void (*report)()) {
  const pframe_test::Outcome out = pframe_test::run_body(report);
  const auto result = out.files.find("OUT.TXT");
  return {out.status, out.console,
          result == out.files.end() ? std::string() : result->second};
}

void open_result() {
  recio::open(pframe::UNIT_RESULT, "OUT.TXT", 7, 0, recio::kStatusNew,
              recio::kAccessSequential, recio::kFormFormatted);
}
void displacements_body() {
  open_result();
  pframe::report_displacements(S);
}
void forces_body() {
  open_result();
  pframe::report_forces(S);
}

// The console drops each record's first character and ends lines before the
// next record; the file keeps every character and ends each record itself.
std::string console_of(const std::string& records) {
  std::string out;
  std::size_t start = 0;
  bool first = true;
  while (start < records.size()) {
    const std::size_t end = records.find('\n', start);
    if (!first) out += "\r\n";
    out += records.substr(start + 1, end - start - 1);
    first = false;
    start = end + 1;
  }
  return out + "\r\n";
}

const std::string kDisplacementHeader =
    "       I       NX             NY             NF\n"
    " \n";
const std::string kForceHeader =
    "   I      NI          QI          MI         "
    "  NJ          QJ          MJ\n"
    " \n";

// Four joints:
//   1 at (4,0), fully held;
//   2 at (0,0), equations 1 2 3;
//   3 at (4,2), y only, equation 4;
//   4 at (0,0), y shared with joint 2 (equation 2), x and rotation held.
// Member 1 runs from joint 1 to joint 2 (the -x direction), member 2 from
// joint 1 up to joint 3.
void two_members() {
  pframe::clear_store();
  S.MI = 2;
  S.MJ = 4;
  const int R[4][3] = {{0, 0, 0}, {1, 2, 3}, {0, 4, 0}, {0, 2, 0}};
  for (int i = 1; i <= 4; ++i)
    for (int d = 1; d <= 3; ++d) S.R(d, i) = R[i - 1][d - 1];
  S.X(1) = 4;
  S.Y(1) = 0;
  S.X(2) = 0;
  S.Y(2) = 0;
  S.X(3) = 4;
  S.Y(3) = 2;
  S.X(4) = 0;
  S.Y(4) = 0;
  S.MN(1, 1) = 1;
  S.MN(2, 1) = 2;
  S.MN(1, 2) = 1;
  S.MN(2, 2) = 3;
  S.EA(1) = 1000;
  S.EI(1) = 100;  // L = 4: EA/L 250, 6EI/L^2 37.5, 12EI/L^3 18.75
  S.EA(2) = 1000;
  S.EI(2) = 100;  // L = 2: EA/L 500
  S.N = 4;
  S.P(1) = -0.0625f;  // joint 2 moves -x: member 1 (running -x) lengthens
  S.P(2) = 0.5f;
  S.P(3) = -0.125f;
  S.P(4) = 0.0078125f;  // joint 3 moves up: member 2 lengthens
}

TEST(Displacements, HeldSharedAndOwnDirections) {
  two_members();
  const Tables t = run_report(displacements_body);
  // Joint 1 is held: three zeros. Joint 4 shares equation 2 with joint 2 and
  // prints the same NY; its held directions print zero. 0.0078125 rounds
  // half away from zero to .7813E-02.
  const std::string records =
      kDisplacementHeader +
      "       1    .0000E+00    .0000E+00    .0000E+00\n"
      "       2   -.6250E-01    .5000E+00   -.1250E+00\n"
      "       3    .0000E+00    .7813E-02    .0000E+00\n"
      "       4    .0000E+00    .5000E+00    .0000E+00\n";
  EXPECT_EQ(t.status, 0);
  EXPECT_EQ(t.result, crlf(records));
  EXPECT_EQ(t.console, console_of(records));
  // D keeps the last joint's three values.
  EXPECT_EQ(S.D(2), 0.5f);
}

TEST(Displacements, NoJointsWritesTheHeaderOnly) {
  pframe::clear_store();
  const Tables t = run_report(displacements_body);
  EXPECT_EQ(t.result, crlf(kDisplacementHeader));
  EXPECT_EQ(t.console,
            "      I       NX             NY             NF\r\n\r\n");
}

// Member 1 (-x): T = diag(-1,-1,1,-1,-1,1), so DL = (0,0,0, .0625, -.5, -.125)
// and KM DL = (-15.625, 4.6875, 12.5, 15.625, -4.6875, 6.25): tension 15.625,
// equal shears (no load between the ends), and moments that balance the
// shear: 12.5 + 6.25 - 4 * 4.6875 = 0.
// Member 2 (+y): DL = (0,0,0, .0078125, 0, 0), KM DL = (-3.90625, 0,0,
// 3.90625, 0,0): pure tension, NI = NJ > 0.
TEST(Forces, UnloadedMembers) {
  two_members();
  const Tables t = run_report(forces_body);
  // 4.6875 rounds half away from zero to 4.688, 3.90625 to 3.906.
  const std::string records = kForceHeader +
                              "  1      15.625       4.688     -12.500      "
                              "15.625       4.688      -6.250\n"
                              "  2       3.906        .000        .000       "
                              "3.906        .000        .000\n";
  EXPECT_EQ(t.status, 0);
  EXPECT_EQ(t.result, crlf(records));
  EXPECT_EQ(t.console, console_of(records));
}

// Rows 1 and 3 belong to member 2 (its records were not consecutive), row 2
// to member 1, row 4 was never filled (member 0). Every row of a member is
// added, in row order; the unfilled row matches nothing.
void with_fixed_end_rows() {
  two_members();
  S.PI = 4;
  const float FF[4][7] = {{1, 2, -1, -1, 2, 1, 2},
                          {0.5f, -1.25f, 2, -0.5f, -2.75f, 1.5f, 1},
                          {0.25f, 0.5f, 0.75f, -0.25f, -0.5f, 0.125f, 2},
                          {9, 9, 9, 9, 9, 9, 0}};
  for (int p = 1; p <= 4; ++p)
    for (int k = 1; k <= 7; ++k) S.FF(k, p) = FF[p - 1][k - 1];
}

TEST(Forces, EveryRowOfTheMemberIsAdded) {
  with_fixed_end_rows();
  const Tables t = run_report(forces_body);
  // Member 1: KM DL + row 2 = (-15.125, 3.4375, 14.5, 15.125, -7.4375, 7.75).
  // Member 2: KM DL + row 1 + row 3 = (-2.65625, 2.5, -.25, 2.65625, 1.5,
  // 1.125). Signs of 1, 3, 5, 6 change for the report.
  const std::string records = kForceHeader +
                              "  1      15.125       3.438     -14.500      "
                              "15.125       7.438      -7.750\n"
                              "  2       2.656       2.500        .250       "
                              "2.656      -1.500      -1.125\n";
  EXPECT_EQ(t.result, crlf(records));
  EXPECT_EQ(t.console, console_of(records));
}

TEST(Forces, EndForcesOfOneMemberLeftInFM) {
  with_fixed_end_rows();
  pframe::end_forces(S, 2);
  const float expected[6] = {2.65625f, 2.5f, 0.25f, 2.65625f, -1.5f, -1.125f};
  for (int k = 1; k <= 6; ++k)
    EXPECT_EQ(S.FM(k), expected[k - 1]) << "FM(" << k << ")";
  // The local displacements stay behind for the caller.
  EXPECT_EQ(S.DL(4), 0.0078125f);
}

TEST(Forces, RowsWithoutMemberLoadsAddNothing) {
  // PI > 0 with rows left zero (no member loads): every line is KM T D.
  two_members();
  S.PI = 3;
  const Tables t = run_report(forces_body);
  EXPECT_NE(t.result.find("  1      15.625       4.688     -12.500"),
            std::string::npos);
}

TEST(Forces, NoMembersWritesTheHeaderOnly) {
  pframe::clear_store();
  const Tables t = run_report(forces_body);
  EXPECT_EQ(t.result, crlf(kForceHeader));
  EXPECT_EQ(t.console, console_of(kForceHeader));
}

}  // namespace

// ------------------------------------------------- the end forces' products
//
// The run forms DL = T D and FM = KM DL by end_products_fast; the reference
// is end_products. On random D, T and KM (ordinary magnitudes, every order
// of the single range, values near its end, both zeros, TMAT's rotations)
// both leave the same bits in DL and FM, or the same report and status.

namespace products {

float D_in[6], T_in[6][6], KM_in[6][6];
bool fast_under_test = false;

void run_products() {
  pframe::clear_store();
  for (int k = 1; k <= 6; ++k) {
    S.D(k) = D_in[k - 1];
    S.DL(k) = S.FM(k) = 7.0f;
    for (int j = 1; j <= 6; ++j) {
      S.T(k, j) = T_in[k - 1][j - 1];
      S.KM(k, j) = KM_in[k - 1][j - 1];
    }
  }
  if (!fast_under_test || !pframe::end_products_fast(S)) pframe::end_products(S);
}

struct Result {
  int status;
  std::string console;
  std::uint32_t DL[6], FM[6];
};

Result apply(bool fast) {
  fast_under_test = fast;
  const pframe_test::Outcome run = pframe_test::run_in_memory(run_products);
  Result out{run.status, run.console, {}, {}};
  for (int k = 1; k <= 6; ++k) {
    out.DL[k - 1] = std::bit_cast<std::uint32_t>(S.DL(k));
    out.FM[k - 1] = std::bit_cast<std::uint32_t>(S.FM(k));
  }
  return out;
}

}  // namespace products

TEST(EndProductsFast, SameBitsAndFaultsAsTheReference) {
  using namespace products;
  std::mt19937 random(99);
  const auto value = [&](int kind) { return pframe_test::random_real(random, kind); };
  int faulted = 0, finished = 0;
  for (int n = 0; n < 6000; ++n) {
    const int kind = n % 3;
    for (int k = 0; k < 6; ++k) {
      D_in[k] = value(kind);
      for (int j = 0; j < 6; ++j) KM_in[k][j] = value(n % 4 == 0 ? 0 : kind);
    }
    if (n % 2 == 0) {
      const float angle = static_cast<float>(random() % 360) * 0.0174532925f;
      pframe::Mat6 T;
      pframe::TMAT(std::cos(angle), std::sin(angle), T);
      for (int k = 0; k < 6; ++k)
        for (int j = 0; j < 6; ++j) T_in[k][j] = T(k + 1, j + 1);
    } else {
      for (auto& row : T_in)
        for (float& t : row) t = value(n % 4 == 1 ? 0 : 1);
    }
    const Result want = apply(false);
    const Result got = apply(true);
    const auto ending = pframe_test::ending_of(got, want, n, finished, faulted);
    ASSERT_NE(ending, pframe_test::Ending::kOtherwise);
    if (ending == pframe_test::Ending::kFaulted) continue;
    for (int k = 0; k < 6; ++k) {
      ASSERT_EQ(got.DL[k], want.DL[k]) << "case " << n << " DL " << k + 1;
      ASSERT_EQ(got.FM[k], want.FM[k]) << "case " << n << " FM " << k + 1;
    }
  }
  // Both ways of ending are met often.
  EXPECT_GE(faulted, 1000);
  EXPECT_GE(finished, 2000);
}
