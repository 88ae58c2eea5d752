// The member operations on small hand-built models.
//
// Exact expectations use lengths and loads whose ratios are powers of two,
// so every intermediate is exact by hand; where rounding matters the steps
// are given beside the row (checked with exact rational arithmetic).
// Expectations "within rounding" come from closed-form beam results.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include "members/axis.h"
#include "members/members.h"
#include "recio/recio.h"
#include "tests/harness.h"

using namespace pframe;

namespace {

std::uint32_t bits(float value) { return std::bit_cast<std::uint32_t>(value); }

constexpr float from_bits(std::uint32_t value) { return std::bit_cast<float>(value); }

// Bit for bit, so that -0.0 and +0.0 differ.
testing::AssertionResult Same(float got, float want) {
  if (bits(got) == bits(want)) return testing::AssertionSuccess();
  char text[96];
  std::snprintf(text, sizeof text, "got %.9g (%08X), want %.9g (%08X)", got,
                bits(got), want, bits(want));
  return testing::AssertionFailure() << text;
}

using Rows6 = double[6][6];

void expect_matrix(const Mat6& got, const Rows6& want, double tolerance,
                   const char* what) {
  for (int r = 1; r <= 6; ++r)
    for (int c = 1; c <= 6; ++c)
      EXPECT_NEAR(got(r, c), want[r - 1][c - 1], tolerance)
          << what << " (" << r << "," << c << ")";
}

// ---------------------------------------------------------------- MGEOM

struct GeometryRow {
  const char* name;
  float xi, yi, xj, yj;
  float XL, CA, SA;
};

const GeometryRow kGeometry[] = {
    {"3-4-5", 0, 0, 3, 4, 5, 0.6f, 0.8f},
    {"3-4-5 ends swapped", 3, 4, 0, 0, 5, -0.6f, -0.8f},
    // DY = 2 - 2 = +0.0, so SA = +0.0 / 4, positive zero.
    {"horizontal, j left of i", 4, 2, 0, 2, 4, -1.0f, 0.0f},
    {"vertical, drawn upward", 1, 0, 1, 4, 4, 0.0f, 1.0f},
    // DY = 0.003f = 0x3B449BA6. DX^2 + DY^2 = 1 + 75.497 units of 2^-23,
    // stored as 1 + 75 units (0x3F80004B). Its root is 1 + 37.49992 units,
    // so XL = 0x3F800025; the root of the unrounded sum (37.75 units) would
    // give 0x3F800026. CA = 1/XL = 1 - 73.9997 units of 2^-24 -> 0x3F7FFFB6.
    // SA = 0.003f/XL = 0.00299998679... -> 0x3B449B6D.
    {"sum rounded before the root", 0, 0, 1, 0.003f, from_bits(0x3F800025),
     from_bits(0x3F7FFFB6), from_bits(0x3B449B6D)},
};

TEST(MGEOM, LengthCosineSine) {
  for (const GeometryRow& row : kGeometry) {
    SCOPED_TRACE(row.name);
    // Member 2 joins joints 3 (end i) and 1 (end j): MN is read, not assumed.
    MNTab MN{};
    JointReals X{}, Y{};
    MN(1, 2) = 3;
    MN(2, 2) = 1;
    X(3) = row.xi;
    Y(3) = row.yi;
    X(1) = row.xj;
    Y(1) = row.yj;
    float XL = -1, CA = -1, SA = -1;
    MGEOM(2, MN, X, Y, XL, CA, SA);
    EXPECT_TRUE(Same(XL, row.XL));
    EXPECT_TRUE(Same(CA, row.CA));
    EXPECT_TRUE(Same(SA, row.SA));
  }
}

// --------------------------------------------------------------- KLOCAL

// EA = 1000, EI = 100, XL = 2: B1 = 500, B2 = 50, B3 = 6*50/2 = 150,
// B4 = 2*150/2 = 150, 4*B2 = 200, 2*B2 = 100.
const Rows6 kLocal1000 = {
    {500, 0, 0, -500, 0, 0},   {0, 150, 150, 0, -150, 150},
    {0, 150, 200, 0, -150, 100}, {-500, 0, 0, 500, 0, 0},
    {0, -150, -150, 0, 150, -150}, {0, 150, 100, 0, -150, 200},
};

void fill(Mat6& KM, float value) {
  for (int c = 1; c <= 6; ++c)
    for (int r = 1; r <= 6; ++r) KM(r, c) = value;
}

TEST(KLOCAL, TermsAndZeroStiffnesses) {
  const bool axial[6] = {true, false, false, true, false, false};
  struct Row {
    const char* name;
    float EA, EI;
    bool keep_axial, keep_bending;
  } rows[] = {
      {"EA 1000, EI 100", 1000, 100, true, true},
      {"EA 0: rows and columns 1, 4 zero", 0, 100, false, true},
      {"EI 0: rows and columns 2, 3, 5, 6 zero", 1000, 0, true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    MemberReals EA{}, EI{};
    EA(3) = row.EA;
    EI(3) = row.EI;
    Mat6 KM;
    fill(KM, 7.0f);  // nothing of an earlier matrix survives
    KLOCAL(3, 2.0f, EA, EI, KM);
    for (int r = 1; r <= 6; ++r)
      for (int c = 1; c <= 6; ++c) {
        const bool both_axial = axial[r - 1] && axial[c - 1];
        const bool both_bending = !axial[r - 1] && !axial[c - 1];
        const bool kept = (both_axial && row.keep_axial) ||
                          (both_bending && row.keep_bending);
        const float want = kept ? float(kLocal1000[r - 1][c - 1]) : 0.0f;
        EXPECT_EQ(KM(r, c), want) << "(" << r << "," << c << ")";
      }
  }
}

TEST(KLOCAL, EachRatioRoundedBeforeReuse) {
  // EI = 5, XL = 3. B2 = 5/3 -> 1.66666662693 (0x3FD55555).
  // B3 = 6*B2/3 = 2*B2 exactly = 0x40555555.
  // B4 = 2*B3/3 = 2.2222221692 -> 2.22222208977 (0x400E38E3); 12*5/27 from
  // scratch would round to 0x400E38E4.
  MemberReals EA{}, EI{};
  EA(1) = 3;
  EI(1) = 5;
  Mat6 KM{};
  KLOCAL(1, 3.0f, EA, EI, KM);
  EXPECT_TRUE(Same(KM(1, 1), 1.0f));
  EXPECT_TRUE(Same(KM(4, 1), -1.0f));
  EXPECT_TRUE(Same(KM(2, 2), from_bits(0x400E38E3)));
  EXPECT_TRUE(Same(KM(5, 2), from_bits(0xC00E38E3)));
  EXPECT_TRUE(Same(KM(2, 3), from_bits(0x40555555)));
  EXPECT_TRUE(Same(KM(6, 5), from_bits(0xC0555555)));
  // 4*B2 and 2*B2 are exact: 0x40D55555 and 0x40555555.
  EXPECT_TRUE(Same(KM(3, 3), from_bits(0x40D55555)));
  EXPECT_TRUE(Same(KM(6, 6), from_bits(0x40D55555)));
  EXPECT_TRUE(Same(KM(6, 3), from_bits(0x40555555)));
}

// ------------------------------------------------------- TMAT and KGLOB

TEST(TMAT, Layout) {
  Mat6 T;
  fill(T, 7.0f);
  TMAT(0.6f, 0.8f, T);
  const double c = 0.6f, s = 0.8f;
  const Rows6 want = {
      {c, s, 0, 0, 0, 0}, {-s, c, 0, 0, 0, 0}, {0, 0, 1, 0, 0, 0},
      {0, 0, 0, c, s, 0}, {0, 0, 0, -s, c, 0}, {0, 0, 0, 0, 0, 1},
  };
  expect_matrix(T, want, 0.0, "T");
}

// The local matrix of EA = 3, EI = 5, XL = 3: none of its terms is a round
// number, so an exact comparison sees any stray rounding.
Mat6 local_matrix() {
  MemberReals EA{}, EI{};
  EA(1) = 3;
  EI(1) = 5;
  Mat6 KM{};
  KLOCAL(1, 3.0f, EA, EI, KM);
  return KM;
}

TEST(KGLOB, AlongGlobalX) {
  // T is the identity: every product is exact and the zero terms add
  // nothing, so W and KM keep the local matrix bit for bit.
  const Mat6 local = local_matrix();
  Mat6 T, W, KM = local;
  TMAT(1.0f, 0.0f, T);
  KGLOB(T, W, KM);
  for (int r = 1; r <= 6; ++r)
    for (int c = 1; c <= 6; ++c) {
      EXPECT_EQ(KM(r, c), local(r, c)) << "KM (" << r << "," << c << ")";
      EXPECT_EQ(W(r, c), local(r, c)) << "W (" << r << "," << c << ")";
    }
}

TEST(KGLOB, AgainstGlobalX) {
  // T = diag(-1,-1,1,-1,-1,1): global (r,c) = s(r) s(c) local (r,c), so
  // only the translation-rotation couplings change sign; W = T' KM is
  // s(r) local (r,c).
  const double sign[6] = {-1, -1, 1, -1, -1, 1};
  const Mat6 local = local_matrix();
  Mat6 T, W, KM = local;
  TMAT(-1.0f, 0.0f, T);
  KGLOB(T, W, KM);
  for (int r = 1; r <= 6; ++r)
    for (int c = 1; c <= 6; ++c) {
      const double l = local(r, c);
      EXPECT_EQ(KM(r, c), sign[r - 1] * sign[c - 1] * l)
          << "KM (" << r << "," << c << ")";
      EXPECT_EQ(W(r, c), sign[r - 1] * l) << "W (" << r << "," << c << ")";
    }
  EXPECT_EQ(KM(2, 3), -local(2, 3));
  EXPECT_EQ(KM(1, 1), local(1, 1));
}

// The global stiffness of a rigid-jointed plane member in closed form.
void global_closed_form(double c, double s, double B1, double B2, double B3,
                        double B4, Rows6& k) {
  const double a = c * c * B1 + s * s * B4, b = c * s * (B1 - B4),
               d = s * s * B1 + c * c * B4;
  const Rows6 upper = {
      {a, b, -s * B3, -a, -b, -s * B3},
      {0, d, c * B3, -b, -d, c * B3},
      {0, 0, 4 * B2, s * B3, -c * B3, 2 * B2},
      {0, 0, 0, a, b, s * B3},
      {0, 0, 0, 0, d, -c * B3},
      {0, 0, 0, 0, 0, 4 * B2},
  };
  for (int r = 0; r < 6; ++r)
    for (int q = 0; q < 6; ++q) k[r][q] = q >= r ? upper[r][q] : upper[q][r];
}

TEST(KGLOB, InclinedAndVertical) {
  struct Row {
    const char* name;
    float CA, SA;
    double tolerance;
  } rows[] = {
      // Every product has one non-zero term: exact.
      {"vertical", 0.0f, 1.0f, 0.0},
      {"inclined 3-4-5", 0.6f, 0.8f, 1e-4},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    MemberReals EA{}, EI{};
    EA(1) = 1000;
    EI(1) = 100;
    Mat6 T, W, KM{};
    KLOCAL(1, 2.0f, EA, EI, KM);
    TMAT(row.CA, row.SA, T);
    KGLOB(T, W, KM);
    Rows6 want;
    global_closed_form(row.CA, row.SA, 500, 50, 150, 150, want);
    expect_matrix(KM, want, row.tolerance, "KM");
    // W = T' times the local matrix.
    Rows6 tw{};
    for (int r = 0; r < 6; ++r)
      for (int c = 0; c < 6; ++c)
        for (int l = 0; l < 6; ++l)
          tw[r][c] += double(T(l + 1, r + 1)) * kLocal1000[l][c];
    expect_matrix(W, tw, row.tolerance, "W");
  }
  // The vertical member: global x is the local transverse direction.
  MemberReals EA{}, EI{};
  EA(1) = 1000;
  EI(1) = 100;
  Mat6 T, W, KM{};
  KLOCAL(1, 2.0f, EA, EI, KM);
  TMAT(0.0f, 1.0f, T);
  KGLOB(T, W, KM);
  EXPECT_EQ(KM(1, 1), 150.0f);  // 12 EI / L^3
  EXPECT_EQ(KM(2, 2), 500.0f);  // EA / L
}

// ------------------------------------------------- a member's kept geometry
//
// MGEOM and member_axis keep a member's results with the joints and the
// coordinates they came from. One member whose joints and coordinates
// change one at a time (Pythagorean lengths, so every result is known
// exactly): each call sees the change, and a call with the same inputs
// again gives the same results.
TEST(MGEOM, KeptGeometryFollowsEveryInput) {
  MNTab MN{};
  JointReals X{}, Y{};
  const struct {
    std::int32_t i, j;
    float xi, yi, xj, yj;  // the coordinates of joints i and j, set before the call
    long double dx, dy, length;
  } steps[] = {
      {1, 2, 0, 0, 3, 4, 3, 4, 5},
      {1, 2, 0, 0, 5, 12, 5, 12, 13},     // X(J) and Y(J)
      {1, 2, -4, 0, 5, 12, 9, 12, 15},    // X(I)
      {1, 2, -4, -28, 5, 12, 9, 40, 41},  // Y(I)
      {1, 3, -4, -28, 4, -13, 8, 15, 17},  // J
      {4, 3, -3, -37, 4, -13, 7, 24, 25},  // I
      {4, 3, -3, -37, 4, -13, 7, 24, 25},  // the same again
      {3, 4, 4, -13, -3, -37, -7, -24, 25},  // both ends swapped
  };
  int n = 0;
  for (const auto& step : steps) {
    for (const bool axis_first : {true, false}) {
      MN(1, 7) = step.i;
      MN(2, 7) = step.j;
      X(step.i) = step.xi;
      Y(step.i) = step.yi;
      X(step.j) = step.xj;
      Y(step.j) = step.yj;
      float DX = 0, DY = 0, XL = 0, CA = 0, SA = 0;
      const pframe_test::Outcome run = pframe_test::run_in_memory([&] {
        if (axis_first) member_axis(7, MN, X, Y, DX, DY, XL);
        MGEOM(7, MN, X, Y, XL, CA, SA);
        if (!axis_first) member_axis(7, MN, X, Y, DX, DY, XL);
      });
      ASSERT_EQ(run.status, 0);
      EXPECT_EQ(DX, static_cast<float>(step.dx)) << "step " << n;
      EXPECT_EQ(DY, static_cast<float>(step.dy)) << "step " << n;
      EXPECT_EQ(XL, static_cast<float>(step.length)) << "step " << n;
      EXPECT_EQ(CA, static_cast<float>(step.dx / step.length)) << "step " << n;
      EXPECT_EQ(SA, static_cast<float>(step.dy / step.length)) << "step " << n;
    }
    ++n;
  }
}

// --------------------------------------------------------------- LOCVEC

TEST(LOCVEC, EquationNumbersOfBothEnds) {
  MNTab MN{};
  RTab R{};
  // Joint 1 held; joint 2 equations 1-3; joint 5 equations 4-6.
  for (int k = 1; k <= 3; ++k) {
    R(k, 2) = k;
    R(k, 5) = k + 3;
  }
  const struct {
    std::int32_t i, j;
    std::int32_t LV[6];
  } rows[] = {
      {2, 5, {1, 2, 3, 4, 5, 6}},
      {1, 2, {0, 0, 0, 1, 2, 3}},  // end i held
      {5, 2, {4, 5, 6, 1, 2, 3}},  // joint 2 shared, now at end j
  };
  for (const auto& row : rows) {
    MN(1, 4) = row.i;
    MN(2, 4) = row.j;
    IVec6 LV{};
    LOCVEC(4, MN, R, LV);
    for (int k = 1; k <= 6; ++k)
      EXPECT_EQ(LV(k), row.LV[k - 1]) << row.i << "-" << row.j << " LV(" << k
                                      << ")";
  }
}

// --------------------------------------------------------------- FIXEND

// Members 1, 3: length 8 (horizontal, vertical); member 4: length 5
// (3-4-5); member 5: length 4.
struct Loads {
  MNTab MN{};
  JointReals X{}, Y{};
  MemberReals EA{}, EI{};
  P2Tab P2{};
  FFTab FF{};
  Mat6 KM{};
  Vec6 FM{}, D{};
  std::int32_t NROW = -1, MPREV = -1, PN = 0;
  float XL = -1;

  Loads() {
    const float joints[][2] = {{0, 0}, {8, 0}, {0, 8}, {3, 4}, {8, 4}};
    for (int j = 1; j <= 5; ++j) {
      X(j) = joints[j - 1][0];
      Y(j) = joints[j - 1][1];
    }
    const int ends[][2] = {{1, 2}, {2, 1}, {1, 3}, {1, 4}, {2, 5}};
    for (int m = 1; m <= 5; ++m) {
      MN(1, m) = ends[m - 1][0];
      MN(2, m) = ends[m - 1][1];
    }
  }
  void add(float member, float type, float PA, float PQ) {
    ++PN;
    P2(1, PN) = member;
    P2(2, PN) = type;
    P2(3, PN) = PA;
    P2(4, PN) = PQ;
  }
  void run() {
    FIXEND(P2, FF, X, Y, MN, EA, EI, KM, FM, D, NROW, MPREV, XL, PN);
  }
};

struct ExactRow {
  const char* name;
  int type;
  float PA, PQ;
  float FM[6];
};

// Member 1, XL = 8.
const ExactRow kExact[] = {
    // Point force at mid-span: shears -PQ/2, moments -/+ PQ*L/8.
    {"1 at L/2", 1, 4, -10, {0, 5, 10, 0, 5, -10}},
    {"1 at end i", 1, 0, -10, {0, 10, 0, 0, 0, 0}},
    // a = 2, b = 6, P = 16: -P b^2 (3a+b)/L^3 = -16*36*12/512 = -13.5;
    // -P a^2 (a+3b)/L^3 = -16*4*20/512 = -2.5; -P a b^2/L^2 = -18;
    // P a^2 b/L^2 = 6.
    {"1 at a = 2", 1, 2, 16, {0, -13.5f, -18, 0, -2.5f, 6}},
    // Couple at mid-span: shears +/- 1.5 PQ/L, moments PQ/4.
    {"2 at L/2", 2, 4, 16, {0, 3, 4, 0, -3, 4}},
    {"2 at end i", 2, 0, 16, {0, 0, -16, 0, 0, 0}},
    // Couple M at a = 2, b = 6: shears +/- 6 M a b/L^3 = 2.25; moments
    // M b (2a-b)/L^2 = -3 and M a (2b-a)/L^2 = 5.
    {"2 at a = 2", 2, 2, 16, {0, 2.25f, -3, 0, -2.25f, 5}},
    // Uniform load over the span: shears -wL/2, moments -/+ wL^2/12.
    {"3 over the span", 3, 8, 3, {0, -12, -16, 0, -12, 16}},
    // Triangle over the span, where the REAL constants 1.6f, 1.2f, 0.8f
    // show: U = U2 = 1, G = 8*0.25*10 = 20, UA = 8, H = 8*20/1.5 ->
    // 106.666664 (0x42D55555).
    // FM(2) = -((1.6f - 1)*20) = -12.000000476837158203125, a tie: -12.
    // FM(5) = -((3 - 1.6f)*20) = -27.99999952316 -> -28.
    // FM(3) = -((1.2f - 1)*H) = -21.33333791 -> 0xC1AAAAAD (1.2 exactly
    // would give -21.3333328).
    // FM(6) = ((1 - 0.8f)*20)*8 = 31.999998092651367, a REAL (0.8 exactly
    // would give 32).
    {"4 over the span", 4, 8, 10,
     {0, -12, from_bits(0xC1AAAAAD), 0, -28, from_bits(0x41FFFFFF)}},
    {"5 at L/4", 5, 2, 8, {-6, 0, 0, -2, 0, 0}},
    {"6 over the span", 6, 8, 3, {-12, 0, 0, -12, 0, 0}},
    // Axial w over a = 4: -w a (1 - a/2L) = -9 at i, -w a^2/2L = -3 at j.
    {"6 over L/2", 6, 4, 3, {-9, 0, 0, -3, 0, 0}},
};

TEST(FIXEND, ForcesAtTheListedPositions) {
  for (const ExactRow& row : kExact) {
    SCOPED_TRACE(row.name);
    Loads loads;
    loads.add(1, float(row.type), row.PA, row.PQ);
    loads.run();
    for (int k = 1; k <= 6; ++k) {
      EXPECT_EQ(loads.FM(k), row.FM[k - 1]) << "FM(" << k << ")";
      EXPECT_EQ(loads.FF(k, 1), row.FM[k - 1]) << "FF(" << k << ",1)";
    }
  }
}

// Closed-form fixed-end forces (forces of the supports on the member) for
// loads along +y, +x or a couple; a = PA, b = L - a.
void closed_form(int type, double L, double a, double w, double f[6]) {
  const double b = L - a;
  std::fill(f, f + 6, 0.0);
  switch (type) {
    case 1:
      f[1] = -w * b * b * (3 * a + b) / (L * L * L);
      f[4] = -w * a * a * (a + 3 * b) / (L * L * L);
      f[2] = -w * a * b * b / (L * L);
      f[5] = w * a * a * b / (L * L);
      break;
    case 2:
      f[1] = 6 * w * a * b / (L * L * L);
      f[4] = -f[1];
      f[2] = w * b * (2 * a - b) / (L * L);
      f[5] = w * a * (2 * b - a) / (L * L);
      break;
    case 3:  // partial uniform load from end i
      f[1] = -w * a * (2 * L * L * L - 2 * a * a * L + a * a * a) /
             (2 * L * L * L);
      f[4] = -w * a * a * a * (2 * L - a) / (2 * L * L * L);
      f[2] = -w * a * a * (6 * L * L - 8 * a * L + 3 * a * a) / (12 * L * L);
      f[5] = w * a * a * a * (4 * L - 3 * a) / (12 * L * L);
      break;
    case 4:  // triangular, over the whole span only
      f[1] = -3 * w * L / 20;
      f[4] = -7 * w * L / 20;
      f[2] = -w * L * L / 30;
      f[5] = w * L * L / 20;
      break;
    case 5:
      f[0] = -w * b / L;
      f[3] = -w * a / L;
      break;
    case 6:
      f[0] = -w * a * (1 - a / (2 * L));
      f[3] = -w * a * a / (2 * L);
      break;
  }
}

TEST(FIXEND, AgainstClosedForms) {
  const struct {
    const char* name;
    int member, type;
    float PA, PQ;
  } rows[] = {
      {"1 on L = 5", 4, 1, 1.7f, -2.3f},
      {"2 on L = 5", 4, 2, 3.1f, 7.0f},
      {"3 over part of L = 8", 1, 3, 4, 2},
      {"3 over part of L = 5", 4, 3, 1.3f, -4.1f},
      {"3 over L = 5", 4, 3, 5, -4.1f},
      {"4 over L = 8", 1, 4, 8, 10},
      {"4 over L = 5", 4, 4, 5, -2.7f},
      {"5 on L = 5", 4, 5, 3.3f, 1.9f},
      {"6 over part of L = 5", 4, 6, 2.9f, -0.7f},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Loads loads;
    loads.add(float(row.member), float(row.type), row.PA, row.PQ);
    loads.run();
    double want[6];
    closed_form(row.type, loads.XL, row.PA, row.PQ, want);
    double scale = 0;
    for (double v : want) scale = std::max(scale, std::fabs(v));
    for (int k = 1; k <= 6; ++k)
      EXPECT_NEAR(loads.FM(k), want[k - 1], 4e-7 * scale) << "FM(" << k << ")";
  }
}

TEST(FIXEND, SupportsBalanceTheLoad) {
  // Net force and moment about end i on the fixed member are zero: the
  // shears sum to minus the transverse load, the axial forces to minus the
  // axial load, FM(3) + FM(6) + L FM(5) to minus the load's moment about
  // end i (P a; the couple; w a^2/2; w a^2/3 for the triangle).
  const struct {
    int type;
    float PA, PQ;
  } rows[] = {
      {1, 1.7f, -2.3f}, {1, 4.6f, 3.9f}, {2, 0.9f, 6.1f},  {3, 2.2f, -1.3f},
      {3, 4.7f, 0.8f},  {4, 1.9f, 5.3f}, {4, 3.6f, -2.2f}, {4, 5, 1.1f},
      {5, 0.4f, -8.8f}, {6, 3.3f, 2.6f},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "type " << row.type << " at "
                                    << row.PA);
    Loads loads;
    loads.add(4, float(row.type), row.PA, row.PQ);
    loads.run();
    const double a = row.PA, w = row.PQ;
    double transverse = 0, axial = 0, moment = 0;
    switch (row.type) {
      case 1: transverse = w; moment = w * a; break;
      case 2: moment = w; break;
      case 3: transverse = w * a; moment = w * a * a / 2; break;
      case 4: transverse = w * a / 2; moment = w * a * a / 3; break;
      case 5: axial = w; break;
      case 6: axial = w * a; break;
    }
    const Vec6& FM = loads.FM;
    const double scale = 1e-6 * (std::fabs(w) * 25 + 1);
    EXPECT_NEAR(double(FM(2)) + FM(5), -transverse, scale);
    EXPECT_NEAR(double(FM(1)) + FM(4), -axial, scale);
    EXPECT_NEAR(double(FM(3)) + FM(6) + 5.0 * FM(5), -moment, scale);
  }
}

TEST(FIXEND, RowsFollowRunsOfOneMember) {
  // Forces by themselves (hand-checked above): member 3 (L = 8) type 5 at 2
  // with 8 gives (-6,0,0,-2,0,0), type 1 at 4 with -10 gives
  // (0,5,10,0,5,-10); member 5 (L = 4) type 6 over 4 with 3 gives
  // (-6,0,0,-6,0,0).
  const float axial3[6] = {-6, 0, 0, -2, 0, 0};
  const float point3[6] = {0, 5, 10, 0, 5, -10};
  const float axial5[6] = {-6, 0, 0, -6, 0, 0};
  {
    SCOPED_TRACE("members 3, 3, 5");
    Loads loads;
    loads.add(3, 5, 2, 8);
    loads.add(3, 1, 4, -10);
    loads.add(5, 6, 4, 3);
    loads.FF(1, 1) = 100;  // the caller clears FF; FIXEND only adds
    loads.run();
    EXPECT_EQ(loads.NROW, 2);
    EXPECT_EQ(loads.MPREV, 5);
    EXPECT_EQ(loads.XL, 4.0f);
    EXPECT_EQ(loads.FF(7, 1), 3.0f);
    EXPECT_EQ(loads.FF(7, 2), 5.0f);
    EXPECT_EQ(loads.FF(7, 3), 0.0f);
    EXPECT_EQ(loads.FF(1, 1), 100 + axial3[0]);
    for (int k = 2; k <= 6; ++k)
      EXPECT_EQ(loads.FF(k, 1), axial3[k - 1] + point3[k - 1]) << k;
    for (int k = 1; k <= 6; ++k) {
      EXPECT_EQ(loads.FF(k, 2), axial5[k - 1]) << k;
      EXPECT_EQ(loads.FM(k), axial5[k - 1]) << k;
    }
  }
  {
    SCOPED_TRACE("members 3, 5, 3");
    Loads loads;
    loads.add(3, 5, 2, 8);
    loads.add(5, 6, 4, 3);
    loads.add(3, 1, 4, -10);
    loads.run();
    EXPECT_EQ(loads.NROW, 3);
    EXPECT_EQ(loads.MPREV, 3);
    EXPECT_EQ(loads.XL, 8.0f);
    const float* want[3] = {axial3, axial5, point3};
    const float member[3] = {3, 5, 3};
    for (int p = 1; p <= 3; ++p) {
      EXPECT_EQ(loads.FF(7, p), member[p - 1]) << p;
      for (int k = 1; k <= 6; ++k)
        EXPECT_EQ(loads.FF(k, p), want[p - 1][k - 1]) << k << "," << p;
    }
  }
  {
    SCOPED_TRACE("no records");
    Loads loads;
    loads.run();
    EXPECT_EQ(loads.NROW, 0);
    EXPECT_EQ(loads.MPREV, 0);
    EXPECT_EQ(loads.FF(7, 1), 0.0f);
  }
}

TEST(FIXEND, TypeCodeTruncatedOthersAreType1) {
  const struct {
    float code;
    int as_type;
  } rows[] = {{0, 1}, {9, 1}, {-1, 1}, {2.7f, 2}, {1.99f, 1}, {-0.5f, 1}};
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "code " << row.code);
    Loads coded, plain;
    coded.add(4, row.code, 1.7f, -2.3f);
    plain.add(4, float(row.as_type), 1.7f, -2.3f);
    coded.run();
    plain.run();
    for (int k = 1; k <= 6; ++k)
      EXPECT_TRUE(Same(coded.FM(k), plain.FM(k))) << "FM(" << k << ")";
  }
  // The member number is truncated the same way.
  Loads loads;
  loads.add(3.9f, 5, 2, 8);
  loads.run();
  EXPECT_EQ(loads.FF(7, 1), 3.0f);
  EXPECT_EQ(loads.XL, 8.0f);
}

// ------------------------------------------------ within a run of recio

// One operation run the way the program runs it: faults unwind to the top of
// the run and leave a report on the console; with a data file, units 20
// (D.DAT) and 21 (R.OUT) are open in a fresh directory.
struct Session {
  std::string console, result;
};

std::function<void()> session_action;
bool session_files = false;

void session_body() {
  if (session_files) {
    recio::open(UNIT_DATA, "D.DAT", 5, 0, recio::kStatusOld,
                recio::kAccessSequential, recio::kFormFormatted);
    recio::open(UNIT_RESULT, "R.OUT", 5, 0, recio::kStatusNew,
                recio::kAccessSequential, recio::kFormFormatted);
  }
  session_action();
}

Session run_session(std::function<void()> action, const char* data = nullptr) {
  pframe_test::Files before;
  if (data != nullptr) before["D.DAT"] = pframe_test::crlf(data);
  session_action = std::move(action);
  session_files = data != nullptr;
  const pframe_test::Outcome out = pframe_test::run_body(session_body, before);
  const auto result = out.files.find("R.OUT");
  return {out.console, result == out.files.end() ? std::string() : result->second};
}

// The report up to its locator line, whose fields are not compared.
std::string report(const char* message, const char* code) {
  return std::string("\r\n? Error: ") + message + "\r\n  Error Code" + code +
         "\r\nPC =";
}

const char* const kIndefinite =
    "REAL Indefinite (uninitialized or previous error)";
const char* const kDivide = "REAL divide by zero";

TEST(Faults, ZeroLengthAndOutOfRange) {
  const struct {
    const char* name;
    std::function<void(Loads&)> action;
    const char* message;
    const char* code;
  } rows[] = {
      // Both ends at (0,0): CA = 0/0.
      {"MGEOM of a zero-length member",
       [](Loads& l) {
         float XL, CA, SA;
         l.MN(2, 1) = 1;
         MGEOM(1, l.MN, l.X, l.Y, XL, CA, SA);
       },
       kIndefinite, " 2136"},
      {"KLOCAL with XL = 0: EA/0",
       [](Loads& l) {
         l.EA(1) = 1000;
         KLOCAL(1, 0.0f, l.EA, l.EI, l.KM);
       },
       kDivide, " 2100"},
      // U = PA/XL with XL = 0: 0/0, then PA/0.
      {"FIXEND, zero length, PA = 0",
       [](Loads& l) {
         l.MN(2, 1) = 1;
         l.add(1, 1, 0, 5);
         l.run();
       },
       kIndefinite, " 2136"},
      {"FIXEND, zero length, PA = 2",
       [](Loads& l) {
         l.MN(2, 1) = 1;
         l.add(1, 1, 2, 5);
         l.run();
       },
       kDivide, " 2100"},
      // A member number beyond the INTEGER range cannot be truncated.
      {"FIXEND, member 3E9",
       [](Loads& l) {
         l.add(3e9f, 1, 2, 5);
         l.run();
       },
       kIndefinite, " 2136"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Loads loads;
    const Session session = run_session([&] { row.action(loads); });
    EXPECT_EQ(session.console.substr(0, report(row.message, row.code).size()),
              report(row.message, row.code));
  }
}

TEST(FIXEND, EndDisplacementsThenTemperature) {
  // Member 5 (L = 4), EA = 1000, EI = 64: B1 = 250, B2 = 16, B3 = 24,
  // B4 = 12. D = (0.25, 0.5, 0, 0, 0, 0): axial EA d/L = 62.5 at i, -62.5
  // at j; transverse 12 EI d/L^3 = 6, 6 EI d/L^2 = 12 at both ends.
  // Member 3 (L = 8), EI = 64, D(6) = 0.5: moments 2 EI th/L = 8 at i and
  // 4 EI th/L = 16 at j, shears +/- 6 EI th/L^2 = 3.
  // Member 1, type 8, alpha 0.125, depth 0.5, EA = 1000, EI = 64,
  // T1 = 20, T2 = -12, T0 = 2: EA alpha T0 = 250,
  // EI alpha (T1 - T2)/depth = 64*0.125*32/0.5 = 512.
  Loads loads;
  for (int m = 1; m <= 5; ++m) {
    loads.EA(m) = 1000;
    loads.EI(m) = 64;
  }
  loads.add(5, 7, 0, 0);
  loads.add(3, 7, 0, 0);
  loads.add(1, 8, 0.125f, 0.5f);
  const Session session = run_session([&] { loads.run(); },
                                      "0.25 0.5\n0 0 0 0\n"
                                      "0 0 0 0 0 0.5 skipped\n"
                                      "20 -12 2\n");
  EXPECT_EQ(session.console, "");
  EXPECT_EQ(session.result,
            pframe_test::crlf(
                " CN(  5)=\n"
                " \n"
                "     .250E+00    .500E+00    .000E+00    .000E+00    .000E+00"
                "    .000E+00\n"
                " \n"
                " CN(  3)=\n"
                " \n"
                "     .000E+00    .000E+00    .000E+00    .000E+00    .000E+00"
                "    .500E+00\n"
                " \n"
                " T1=  20.00    T2= -12.00    T0=   2.00\n"));
  const float want[3][6] = {{62.5f, 6, 12, -62.5f, -6, 12},
                            {0, 3, 8, 0, -3, 16},
                            {250, 0, 512, -250, 0, -512}};
  ASSERT_EQ(loads.NROW, 3);
  for (int p = 1; p <= 3; ++p)
    for (int k = 1; k <= 6; ++k)
      EXPECT_EQ(loads.FF(k, p), want[p - 1][k - 1]) << k << "," << p;
  // KM and D are left from the last type-7 record (member 3).
  EXPECT_EQ(loads.KM(6, 6), 32.0f);
  EXPECT_EQ(loads.D(6), 0.5f);
}

TEST(Faults, TemperatureWithZeroDepth) {
  // The record is echoed before the division by the depth fails.
  Loads loads;
  loads.EI(1) = 64;
  loads.add(1, 8, 0.125f, 0);
  const Session session =
      run_session([&] { loads.run(); }, "20 -12 2\n");
  EXPECT_EQ(session.console.substr(0, report(kDivide, " 2100").size()),
            report(kDivide, " 2100"));
  EXPECT_EQ(session.result,
            pframe_test::crlf(" T1=  20.00    T2= -12.00    T0=   2.00\n"));
}

}  // namespace

// ------------------------------------------------------ KGLOB's fast form
//
// The assembly runs KGLOB_fast; KGLOB is the reference. On random T and KM
// (magnitudes from 1e-45 to the end of the single range, both zeros, and
// rotations from TMAT) the two leave the same bits in W and KM, or the same
// report with the same place of the fault and the same status.

namespace kglob_fast {

struct Result {
  int status;
  std::string console;
  Mat6 W, KM;
};

Mat6 T_in, KM_in, W_work, KM_work;
void (*kglob_under_test)(const Mat6&, Mat6&, Mat6&) = nullptr;
void run_kglob() { kglob_under_test(T_in, W_work, KM_work); }

Result apply(void (*kglob)(const Mat6&, Mat6&, Mat6&)) {
  kglob_under_test = kglob;
  W_work = Mat6{};
  KM_work = KM_in;
  const pframe_test::Outcome run = pframe_test::run_in_memory(run_kglob);
  Result out;
  out.status = run.status;
  out.console = run.console;
  out.W = W_work;
  out.KM = KM_work;
  return out;
}

struct Random {
  std::uint64_t state;
  std::uint32_t next() {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::uint32_t>(state >> 33);
  }
  int pick(int low, int high) { return low + static_cast<int>(next() % (high - low + 1)); }
  // One value of a kind: 0 ordinary magnitudes, 1 over every order,
  // 2 near the end of the single range.
  float value(int kind) {
    switch (pick(0, 15)) {
      case 0: return 0.0f;
      case 1: return -0.0f;
      default: break;
    }
    const float sign = (next() & 1) ? -1.0f : 1.0f;
    const float mantissa = 1.0f + static_cast<float>(next() % (1u << 23)) / 8388608.0f;
    int exponent = 0;
    switch (kind) {
      case 0: exponent = pick(-12, 12); break;
      case 1: exponent = pick(-149, 127); break;
      default: exponent = pick(100, 127); break;
    }
    return sign * std::ldexp(mantissa, exponent);
  }
};

}  // namespace kglob_fast

TEST(KGLOBFast, SameBitsAndFaultsAsTheReference) {
  using namespace kglob_fast;
  Random random{20240616};
  int overflowed = 0, finished = 0;
  for (int n = 0; n < 6000; ++n) {
    const int kind = n % 3;
    if (n % 4 == 0) {
      // A member's own transformation, KM of any kind.
      const float angle = static_cast<float>(random.pick(0, 359)) * 0.0174532925f;
      const float CA = std::cos(angle), SA = std::sin(angle);
      TMAT(CA, SA, T_in);
    } else {
      for (int r = 1; r <= 6; ++r)
        for (int c = 1; c <= 6; ++c) T_in(r, c) = random.value(n % 2);
    }
    for (int r = 1; r <= 6; ++r)
      for (int c = 1; c <= 6; ++c) KM_in(r, c) = random.value(kind);
    const Result want = apply(KGLOB);
    const Result got = apply(KGLOB_fast);
    const auto ending = pframe_test::ending_of(got, want, n, finished, overflowed);
    ASSERT_NE(ending, pframe_test::Ending::kOtherwise);
    if (ending == pframe_test::Ending::kFaulted) continue;
    for (int r = 1; r <= 6; ++r)
      for (int c = 1; c <= 6; ++c) {
        ASSERT_TRUE(Same(got.W(r, c), want.W(r, c))) << "case " << n << " W " << r << c;
        ASSERT_TRUE(Same(got.KM(r, c), want.KM(r, c))) << "case " << n << " KM " << r << c;
      }
  }
  // Both ways of ending are met often.
  EXPECT_GE(overflowed, 200);
  EXPECT_GE(finished, 2000);
}

// ------------------------------------------- given end displacements' forces
//
// FIXEND forms FM = KM D by KMD_fast; KMD is the reference. On random KM and
// D (the kinds of the KGLOB test, and KLOCAL's own matrices) from FM = 0 and
// from FM already holding values, both leave the same bits in FM, or the same
// report with the same place of the fault and the same status.

namespace kmd_fast {

Mat6 KM_in;
Vec6 D_in, FM_in, FM_work;
bool fast_under_test = false;

void run_kmd() {
  FM_work = FM_in;
  if (!fast_under_test || !KMD_fast(KM_in, D_in, FM_work)) KMD(KM_in, D_in, FM_work);
}

struct Result {
  int status;
  std::string console;
  Vec6 FM;
};

Result apply(bool fast) {
  fast_under_test = fast;
  const pframe_test::Outcome run = pframe_test::run_in_memory(run_kmd);
  return Result{run.status, run.console, FM_work};
}

}  // namespace kmd_fast

TEST(KMDFast, SameBitsAndFaultsAsTheReference) {
  using namespace kmd_fast;
  kglob_fast::Random random{19990104};
  int overflowed = 0, finished = 0;
  for (int n = 0; n < 6000; ++n) {
    const int kind = n % 3;
    if (n % 4 == 0) {
      // A member's own local stiffness: EA and EI of any kind over a length.
      MemberReals EA{}, EI{};
      EA(1) = std::fabs(random.value(kind)) + 1.0f;
      EI(1) = std::fabs(random.value(kind)) + 1.0f;
      const float XL = std::ldexp(1.0f + static_cast<float>(random.pick(0, 999)) / 1000.0f,
                                  random.pick(-6, 10));
      const pframe_test::Outcome built = pframe_test::run_in_memory([&] { KLOCAL(1, XL, EA, EI, KM_in); });
      if (built.status != 0) continue;
    } else {
      for (int r = 1; r <= 6; ++r)
        for (int c = 1; c <= 6; ++c) KM_in(r, c) = random.value(kind);
    }
    for (int l = 1; l <= 6; ++l) {
      D_in(l) = random.value(n % 2 == 0 ? kind : 0);
      FM_in(l) = n % 3 == 0 ? random.value(kind) : 0.0f;
    }
    const Result want = apply(false);
    const Result got = apply(true);
    const auto ending = pframe_test::ending_of(got, want, n, finished, overflowed);
    ASSERT_NE(ending, pframe_test::Ending::kOtherwise);
    if (ending == pframe_test::Ending::kFaulted) continue;
    for (int k = 1; k <= 6; ++k)
      ASSERT_TRUE(Same(got.FM(k), want.FM(k))) << "case " << n << " FM " << k;
  }
  // Both ways of ending are met often.
  EXPECT_GE(overflowed, 200);
  EXPECT_GE(finished, 2000);
}

// ------------------------------------------------ a record's forces into its row
//
// FIXEND adds each record's FM into its row by add_to_row_fast; add_to_row is
// the reference. On random rows and forces (ordinary magnitudes, every order,
// near the end of the single range, both zeros) both leave the same bits in
// the row and leave its member number alone, or end in the same report.

namespace row_add {

FFTab FF_work;
Vec6 FM_in;
float row_in[7];
bool fast_under_test = false;

void run_add() {
  for (int k = 1; k <= 7; ++k) FF_work(k, 3) = row_in[k - 1];
  if (!fast_under_test || !add_to_row_fast(FF_work, 3, FM_in)) add_to_row(FF_work, 3, FM_in);
}

struct Result {
  int status;
  std::string console;
  float row[7];
};

Result apply(bool fast) {
  fast_under_test = fast;
  const pframe_test::Outcome run = pframe_test::run_in_memory(run_add);
  Result out{run.status, run.console, {}};
  for (int k = 1; k <= 7; ++k) out.row[k - 1] = FF_work(k, 3);
  return out;
}

}  // namespace row_add

TEST(AddToRowFast, SameBitsAndFaultsAsTheReference) {
  using namespace row_add;
  kglob_fast::Random random{7101999};
  int overflowed = 0, finished = 0;
  for (int n = 0; n < 6000; ++n) {
    const int kind = n % 3;
    for (int k = 0; k < 6; ++k) {
      row_in[k] = random.value(kind);
      FM_in(k + 1) = random.value(kind);
      // Every sixth case at the top of the range: a pair of one sign overflows.
      if (n % 6 == 5) {
        row_in[k] = std::copysign(std::ldexp(1.5f, 127), row_in[k]);
        FM_in(k + 1) = std::copysign(std::ldexp(1.25f, 127), FM_in(k + 1));
      }
    }
    row_in[6] = 42.0f;
    const Result want = apply(false);
    const Result got = apply(true);
    const auto ending = pframe_test::ending_of(got, want, n, finished, overflowed);
    ASSERT_NE(ending, pframe_test::Ending::kOtherwise);
    if (ending == pframe_test::Ending::kFaulted) continue;
    for (int k = 0; k < 7; ++k)
      ASSERT_TRUE(Same(got.row[k], want.row[k])) << "case " << n << " FF " << k + 1;
  }
  // Both ways of ending are met often.
  EXPECT_GE(overflowed, 200);
  EXPECT_GE(finished, 2000);
}
