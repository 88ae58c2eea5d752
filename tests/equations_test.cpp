// Skyline profile, assembly and load vector on a store set up directly, with
// their console listings; and the largest skyline, the full triangle.
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "random_reals.h"
#include "driver/phases.h"
#include "model/store.h"
#include "equations/equations.h"
#include "members/members.h"
#include "harness.h"
#include "recio/recio.h"

namespace {

using pframe::S;
using pframe_test::crlf;

struct Traced {
  int status;
  std::string console;
};

// One phase alone, as one run of the record layer, its console captured.
Traced trace(void (*body)()) {
  const pframe_test::Outcome out = pframe_test::run_body(body);
  return {out.status, out.console};
}

using LV = std::array<int, 6>;

// Member m runs from joint 2m-1 to joint 2m, whose equation numbers are
// the member's location vector: any LV can be set up this way.
void give_members(const std::vector<LV>& members, int N) {
  pframe::clear_store();
  S.MI = static_cast<int>(members.size());
  S.MJ = 2 * S.MI;
  for (int m = 1; m <= S.MI; ++m) {
    S.MN(1, m) = 2 * m - 1;
    S.MN(2, m) = 2 * m;
    for (int k = 1; k <= 3; ++k) {
      S.R(k, 2 * m - 1) = members[m - 1][k - 1];
      S.R(k, 2 * m) = members[m - 1][k + 2];
    }
  }
  S.N = N;
}

// ---------------------------------------------------------------------------
// Profile.

struct ProfileCase {
  const char* name;
  std::vector<LV> members;
  int N;
  std::vector<int> A;
  int MAX;
  const char* console;
};

// Heights by hand: column c reaches the smallest equation sharing a member
// with c; A is their running sum with A(1) = 1; MAX the largest height of
// columns 2..N. Four pairs a record; later records lose their leading "A" to
// the control character, and a record cut short ends with "A(".
const ProfileCase kProfiles[] = {
    {"one_member",
     {{1, 2, 3, 4, 5, 6}},
     6,
     {1, 3, 6, 10, 15, 21},
     6,
     "A(  1)=  1  A(  2)=  3  A(  3)=  6  A(  4)= 10  \n"
     "(  5)= 15  A(  6)= 21  A(\n"
     "   MAX=  6\n"},
    // Heights 1..6, 4, 5, 6: the second member lowers nothing.
    {"chain_of_two",
     {{1, 2, 3, 4, 5, 6}, {4, 5, 6, 7, 8, 9}},
     9,
     {1, 3, 6, 10, 15, 21, 25, 30, 36},
     6,
     "A(  1)=  1  A(  2)=  3  A(  3)=  6  A(  4)= 10  \n"
     "(  5)= 15  A(  6)= 21  A(  7)= 25  A(  8)= 30  \n"
     "(  9)= 36  A(\n"
     "   MAX=  6\n"},
    {"one_equation", {{0, 0, 0, 0, 0, 1}}, 1, {1}, 0,
     "A(  1)=  1  A(\n   MAX=  0\n"},
    // Equation 5 of 8 untouched: heights 1 2 3 4 0 6 7 3; eight items fill
    // two records exactly, so no "A(" is left over.
    {"untouched_equation",
     {{1, 2, 3, 4, 6, 7}, {6, 7, 8, 0, 0, 0}},
     8,
     {1, 3, 6, 10, 10, 16, 23, 26},
     7,
     "A(  1)=  1  A(  2)=  3  A(  3)=  6  A(  4)= 10  \n"
     "(  5)= 10  A(  6)= 16  A(  7)= 23  A(  8)= 26  \n"
     "   MAX=  7\n"},
    // Equation 1 untouched still gets height 1.
    {"equation_one_untouched", {{0, 0, 0, 2, 3, 0}}, 3, {1, 2, 4}, 2,
     "A(  1)=  1  A(  2)=  2  A(  3)=  4  A(\n   MAX=  2\n"},
    {"five_equations", {{1, 2, 3, 4, 5, 0}}, 5, {1, 3, 6, 10, 15}, 5,
     "A(  1)=  1  A(  2)=  3  A(  3)=  6  A(  4)= 10  \n"
     "(  5)= 15  A(\n"
     "   MAX=  5\n"},
    // An empty list still writes the literal before the first I3.
    {"no_equations", {{0, 0, 0, 0, 0, 0}}, 0, {}, 0, "A(\n   MAX=  0\n"},
};

void PrintTo(const ProfileCase& c, std::ostream* os) { *os << c.name; }

class Profile : public testing::TestWithParam<ProfileCase> {};

TEST_P(Profile, AddressesListingAndClearedK) {
  const ProfileCase& c = GetParam();
  give_members(c.members, c.N);
  for (int q = 1; q <= 60; ++q) S.K(q) = 7.0f;

  const Traced traced = trace([] { pframe::profile(S); });

  EXPECT_EQ(traced.status, 0);
  EXPECT_EQ(traced.console, crlf(c.console));
  for (std::size_t q = 0; q < c.A.size(); ++q)
    EXPECT_EQ(S.A(static_cast<int>(q) + 1), c.A[q]) << "A(" << q + 1 << ")";
  EXPECT_EQ(S.MAX, c.MAX);
  const int used = c.A.empty() ? 0 : c.A.back();
  for (int q = 1; q <= 60; ++q)
    EXPECT_EQ(S.K(q), q <= used ? 0.0f : 7.0f) << "K(" << q << ")";
}

INSTANTIATE_TEST_SUITE_P(Skylines, Profile, testing::ValuesIn(kProfiles),
                         [](const auto& info) { return info.param.name; });

// Joints of three free equations, every joint joined to joint 1: column c
// reaches row 1, so the skyline is the full triangle, N (N + 1) / 2
// entries. 40 joints need 1 + 2 + ... + 120 = 7260, which the store refused
// when it held 4000; 99 joints need 1 + ... + 297 = 44,253, exactly what K
// holds now. Neither is refused, and no data can need more. Such a fan has
// no support, so only its profile is laid out here: the numbering's "N="
// and the profile's "MAX=" (the height of the last column, N).
TEST(ProfileCapacity, TheFullTriangleFitsTheStore) {
  for (const int joints : {40, 99}) {
    std::string data = std::to_string(joints - 1) + " " + std::to_string(joints) + " 0 0 0\r\n";
    for (int j = 1; j <= joints; ++j) data += "1 1 1\r\n";
    for (int m = 1; m < joints; ++m) data += "1 " + std::to_string(m + 1) + "\r\n";
    for (int j = 1; j <= joints; ++j) data += std::to_string(j) + " 0\r\n";
    for (int m = 1; m < joints; ++m) data += "1000 100\r\n";

    const pframe_test::Outcome outcome = pframe_test::run_body(
        [] { pframe::run_phases(S, pframe::PHASE_DIALOGUE, pframe::PHASE_PROFILE); },
        {{"BIG.DAT", data}}, crlf("BIG.DAT\nBIG.OUT\n"));

    const int N = 3 * joints;
    EXPECT_EQ(outcome.status, 0) << outcome.console;
    EXPECT_EQ(S.N, N);
    EXPECT_EQ(S.A(N), N * (N + 1) / 2);
    EXPECT_EQ(S.MAX, N);
    const std::string n = std::to_string(N);
    EXPECT_NE(outcome.console.find(crlf("\nN=" + n + "\n")), std::string::npos);
    EXPECT_NE(outcome.console.find(crlf("\n   MAX=" + n)), std::string::npos);
    EXPECT_EQ(outcome.console.find("Error"), std::string::npos);
  }
}

// ---------------------------------------------------------------------------
// Assembly.

// The cantilever of EA = 1000, EI = 100 and length 4: EA/L = 250,
// 12EI/L^3 = 18.75, 6EI/L^2 = 37.5, 4EI/L = 100, 2EI/L = 50, all exact.
void cantilever_member(float xi, float xj) {
  S.X(1) = xi;
  S.X(2) = xj;
  S.EA(1) = 1000.0f;
  S.EI(1) = 100.0f;
}

// Run along -x from the free joint (4,0) to the held one (0,0): the listed
// KM is the local matrix with the translation-rotation couplings of opposite
// sign, and K is the cantilever's own (the same structure as the +x one):
// 250 | 0 18.75 | 0 -37.5 100.
TEST(Assembly, MemberAlongMinusXIntoTheCantileverK) {
  give_members({{1, 2, 3, 0, 0, 0}}, 3);
  cantilever_member(4.0f, 0.0f);
  S.A(1) = 1;
  S.A(2) = 3;
  S.A(3) = 6;

  const Traced traced = trace([] { pframe::assemble(S); });

  EXPECT_EQ(traced.status, 0);
  EXPECT_EQ(traced.console,
            crlf("   KM(I,J)=(  1)\n"
                 "   .2500E+03   .0000E+00   .0000E+00  -.2500E+03   .0000E+00   .0000E+00\n"
                 "   .0000E+00   .1875E+02  -.3750E+02   .0000E+00  -.1875E+02  -.3750E+02\n"
                 "   .0000E+00  -.3750E+02   .1000E+03   .0000E+00   .3750E+02   .5000E+02\n"
                 "  -.2500E+03   .0000E+00   .0000E+00   .2500E+03   .0000E+00   .0000E+00\n"
                 "   .0000E+00  -.1875E+02   .3750E+02   .0000E+00   .1875E+02   .3750E+02\n"
                 "   .0000E+00  -.3750E+02   .5000E+02   .0000E+00   .3750E+02   .1000E+03\n"
                 "K(N)=\n"
                 "   .2500E+03   .0000E+00   .1875E+02   .0000E+00  -.3750E+02\n"
                 "   .1000E+03\n"));
}

// Two joints whose x directions share equation 1, joined by a horizontal
// member (+x, T the identity); LV = 1 2 3 1 4 5. The shared diagonal gets
// KM(1,1) + KM(4,4) + 2 KM(4,1) = 250 + 250 - 500 = 0: a member adds no axial
// stiffness between two joints that move together. The other entries are
// the plain local terms (the axial row couples with nothing else).
TEST(Assembly, DirectionsSharingAnEquation) {
  give_members({{1, 2, 3, 1, 4, 5}}, 5);
  cantilever_member(0.0f, 4.0f);
  const int A[] = {1, 3, 6, 10, 15};  // heights 1..5: every column meets row 1
  for (int q = 1; q <= 5; ++q) S.A(q) = A[q - 1];

  const Traced traced = trace([] { pframe::assemble(S); });
  ASSERT_EQ(traced.status, 0);

  const float K[] = {0,                          // (1,1)
                     0, 18.75f,                  // (1,2) (2,2)
                     0, 37.5f, 100,              // column 3
                     0, -18.75f, -37.5f, 18.75f,  // column 4
                     0, 37.5f, 50, -37.5f, 100};  // column 5
  for (int q = 1; q <= 15; ++q) EXPECT_EQ(S.K(q), K[q - 1]) << "K(" << q << ")";
  // 15 values, five a line.
  const std::string listing = traced.console.substr(traced.console.find("K(N)="));
  EXPECT_EQ(listing,
            crlf("K(N)=\n"
                 "   .0000E+00   .0000E+00   .1875E+02   .0000E+00   .3750E+02\n"
                 "   .1000E+03   .0000E+00  -.1875E+02  -.3750E+02   .1875E+02\n"
                 "   .0000E+00   .3750E+02   .5000E+02  -.3750E+02   .1000E+03\n"));
}

// Two members in line on one free middle joint: their terms add into it.
// Joint 1 (0,0) held, joint 2 (4,0) free, joint 3 (8,0) held: K is member
// 1's end-j block plus member 2's end-i block, 500 | 0 37.5 | 0 0 200 (their
// couplings -37.5 and +37.5 cancel).
TEST(Assembly, TwoMembersAddUp) {
  pframe::clear_store();
  S.MI = 2;
  S.MJ = 3;
  S.MN(1, 1) = 1;
  S.MN(2, 1) = 2;
  S.MN(1, 2) = 2;
  S.MN(2, 2) = 3;
  for (int k = 1; k <= 3; ++k) S.R(k, 2) = k;
  S.X(2) = 4.0f;
  S.X(3) = 8.0f;
  for (int m = 1; m <= 2; ++m) {
    S.EA(m) = 1000.0f;
    S.EI(m) = 100.0f;
  }
  S.N = 3;
  S.A(1) = 1;
  S.A(2) = 3;
  S.A(3) = 6;

  const Traced traced = trace([] { pframe::assemble(S); });
  ASSERT_EQ(traced.status, 0);
  const float K[] = {500, 0, 37.5f, 0, 0, 200};
  for (int q = 1; q <= 6; ++q) EXPECT_EQ(S.K(q), K[q - 1]) << "K(" << q << ")";
}

// ---------------------------------------------------------------------------
// Load vector.

struct JointLoad {
  float joint, fx, fy, m;
};

struct LoadCase {
  const char* name;
  std::vector<std::array<int, 3>> R;  // equation numbers per joint
  std::vector<JointLoad> loads;
  std::vector<float> P;
  const char* console;
};

const LoadCase kJointLoads[] = {
    {"no_joint_loads", {{1, 2, 3}}, {}, {0, 0, 0}, ""},
    // The x load falls on a held direction: listed, dropped.
    {"held_direction_dropped",
     {{0, 1, 2}},
     {{1, 5, -10, 0.5f}},
     {-10, 0.5f},
     "P1(I,J)=\n 1.0    5.0000  -10.0000     .5000\n"},
    // Joints 1 and 2 share equation 1 in x; joint number 2.7 is joint 2;
    // records add up in order.
    {"shared_equation_and_truncated_joint",
     {{1, 2, 3}, {1, 4, 0}},
     {{1, 1.5f, 0, 0}, {2.7f, 2.25f, -3, 7}, {2, 0, 1, 0}},
     {3.75f, 0, 0, -2},
     "P1(I,J)=\n"
     " 1.0    1.5000     .0000     .0000\n"
     " 2.7    2.2500   -3.0000    7.0000\n"
     " 2.0     .0000    1.0000     .0000\n"},
};

void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class JointLoads : public testing::TestWithParam<LoadCase> {};

TEST_P(JointLoads, AddIntoP) {
  const LoadCase& c = GetParam();
  pframe::clear_store();
  S.MJ = static_cast<int>(c.R.size());
  for (int j = 1; j <= S.MJ; ++j)
    for (int k = 1; k <= 3; ++k) S.R(k, j) = c.R[j - 1][k - 1];
  S.N = static_cast<int>(c.P.size());
  for (int q = 1; q <= S.N; ++q) S.P(q) = 99.0f;  // cleared first
  S.PJ = static_cast<int>(c.loads.size());
  for (int r = 1; r <= S.PJ; ++r) {
    const JointLoad& l = c.loads[r - 1];
    S.P1(1, r) = l.joint;
    S.P1(2, r) = l.fx;
    S.P1(3, r) = l.fy;
    S.P1(4, r) = l.m;
  }

  const Traced traced = trace([] { pframe::load_vector(S); });

  EXPECT_EQ(traced.status, 0);
  EXPECT_EQ(traced.console, crlf(c.console));
  for (int q = 1; q <= S.N; ++q) EXPECT_EQ(S.P(q), c.P[q - 1]) << "P(" << q << ")";
}

INSTANTIATE_TEST_SUITE_P(Records, JointLoads, testing::ValuesIn(kJointLoads),
                         [](const auto& info) { return info.param.name; });

struct MemberLoadCase {
  const char* name;
  float xi, xj;                    // the member along the x axis, joint 1 to 2
  std::array<int, 3> Ri, Rj;       // equation numbers of joints 1 and 2
  std::vector<float> P;
};

// Records on one member of length 4, consecutive so they fill one row:
// type 1, PQ = -8 at mid-span (FF 2 = FF 5 = 8/2, FF 3 = -PQ L/8 = 4,
// FF 6 = -4) and type 5, PQ = 8 at L/4 (FF 1 = -0.75 PQ, FF 4 = -0.25 PQ):
// FF = -6 4 4 -2 4 -4. The member's equivalent loads are -T' FF. A joint
// load of 1 on joint 2 x comes first.
const MemberLoadCase kMemberLoads[] = {
    // T the identity: P = -FF, plus the joint load.
    {"along_plus_x", 0, 4, {1, 2, 3}, {4, 5, 6}, {6, -4, -4, 3, -4, 4}},
    // T = diag(-1 -1 1 -1 -1 1): axial and transverse reversed, moments kept.
    {"along_minus_x", 4, 0, {1, 2, 3}, {4, 5, 6}, {-6, 4, -4, -1, 4, 4}},
    // End j held: its forces reach no equation, nor does the joint load.
    {"end_j_held", 0, 4, {1, 2, 3}, {0, 0, 0}, {6, -4, -4}},
};

void PrintTo(const MemberLoadCase& c, std::ostream* os) { *os << c.name; }

class MemberLoads : public testing::TestWithParam<MemberLoadCase> {};

TEST_P(MemberLoads, EquivalentJointLoads) {
  const MemberLoadCase& c = GetParam();
  pframe::clear_store();
  S.MI = 1;
  S.MJ = 2;
  S.MN(1, 1) = 1;
  S.MN(2, 1) = 2;
  S.X(1) = c.xi;
  S.X(2) = c.xj;
  S.EA(1) = 1000.0f;
  S.EI(1) = 100.0f;
  for (int k = 1; k <= 3; ++k) {
    S.R(k, 1) = c.Ri[k - 1];
    S.R(k, 2) = c.Rj[k - 1];
  }
  S.N = static_cast<int>(c.P.size());
  S.PJ = 1;
  S.P1(1, 1) = 2;
  S.P1(2, 1) = 1;
  S.PN = 2;
  S.PI = 1;
  const float records[2][4] = {{1, 1, 2, -8}, {1, 5, 1, 8}};
  for (int r = 1; r <= 2; ++r)
    for (int k = 1; k <= 4; ++k) S.P2(k, r) = records[r - 1][k - 1];
  for (int k = 1; k <= 6; ++k) S.FF(k, 1) = 50.0f;  // cleared before FIXEND

  const Traced traced = trace([] { pframe::load_vector(S); });

  ASSERT_EQ(traced.status, 0);
  const float FF[] = {-6, 4, 4, -2, 4, -4};
  for (int k = 1; k <= 6; ++k) EXPECT_EQ(S.FF(k, 1), FF[k - 1]) << "FF(" << k << ")";
  for (int q = 1; q <= S.N; ++q) EXPECT_EQ(S.P(q), c.P[q - 1]) << "P(" << q << ")";
}

INSTANTIATE_TEST_SUITE_P(Rows, MemberLoads, testing::ValuesIn(kMemberLoads),
                         [](const auto& info) { return info.param.name; });

}  // namespace

// ------------------------------------------------ a fixed-end row's share
//
// The run adds each row by add_row_fast, the reference is add_row: on random
// rows (FF, T and P from ordinary magnitudes to the end of the single range,
// TMAT's rotations, held directions and two directions sharing an equation)
// both leave the same bits in P and DL, or the same report and status.

namespace row_share {

float FF_in[6], T_in[6][6], P_in[6];
int LV_in[6];
bool fast_under_test = false;

void set_up() {
  pframe::clear_store();
  S.N = 6;
  for (int k = 1; k <= 6; ++k) {
    S.FF(k, 1) = FF_in[k - 1];
    S.LV(k) = LV_in[k - 1];
    S.P(k) = P_in[k - 1];
    S.DL(k) = 7.0f;
    for (int j = 1; j <= 6; ++j) S.T(k, j) = T_in[k - 1][j - 1];
  }
}

void run_row() {
  set_up();
  if (!fast_under_test || !pframe::add_row_fast(S, 1)) pframe::add_row(S, 1);
}

struct Result {
  int status;
  std::string console;
  float P[6], DL[6];
};

Result apply(bool fast) {
  fast_under_test = fast;
  const pframe_test::Outcome run = pframe_test::run_in_memory(run_row);
  Result out{run.status, run.console, {}, {}};
  for (int k = 1; k <= 6; ++k) out.P[k - 1] = S.P(k), out.DL[k - 1] = S.DL(k);
  return out;
}

bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace row_share

TEST(LoadRowFast, SameBitsAndFaultsAsTheReference) {
  using namespace row_share;
  std::mt19937 random(35);
  const auto value = [&](int kind) { return pframe_test::random_real(random, kind); };
  int faulted = 0, finished = 0;
  for (int n = 0; n < 6000; ++n) {
    const int kind = n % 3;
    for (int k = 0; k < 6; ++k) {
      FF_in[k] = value(kind);
      P_in[k] = value(n % 2 == 0 ? 0 : kind);
      // Held directions, and now and then two sharing one equation.
      LV_in[k] = random() % 5 == 0 ? 0 : random() % 7 == 0 ? 1 : k + 1;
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
      ASSERT_TRUE(same_bits(got.P[k], want.P[k])) << "case " << n << " P " << k + 1;
      ASSERT_TRUE(same_bits(got.DL[k], want.DL[k])) << "case " << n << " DL " << k + 1;
    }
  }
  EXPECT_GE(faulted, 300);
  EXPECT_GE(finished, 3000);
}
