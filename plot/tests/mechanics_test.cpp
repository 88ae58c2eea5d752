// The companion's own mechanics against closed-form beam results.
#include "frame/mechanics.h"

#include <gtest/gtest.h>

#include <cmath>

#include "drawing/values.h"

namespace plot {
namespace {

using namespace audit;

MemberLoad load(LoadKind kind, double a, double q) {
  MemberLoad l;
  l.member = 1;
  l.kind = kind;
  l.a = a;
  l.q = q;
  return l;
}

Beam beam_with(double L, std::vector<MemberLoad> loads, double ea = 1e6,
               double ei = 1e4) {
  return Beam{L, ea, ei, std::move(loads)};
}

double M(const Beam& b, const std::array<double, 3>& fi, double x,
         Side s = Side::kRight) {
  return section(b, fi, x, s).m;
}

// Simply supported beams: the left support exerts only the vertical reaction
// of statics; the closed forms are those of any beam table.
TEST(InternalForces, SimplySupportedCentralPointForce) {
  const double L = 6, P = 12;  // downward, so q = -P
  const Beam b = beam_with(L, {load(LoadKind::kPointForce, L / 2, -P)});
  const std::array<double, 3> fi{0, P / 2, 0};
  for (double x : {0.0, 1.0, 2.5, 3.0, 4.5, 6.0})  // M = P/2 min(x, L - x)
    EXPECT_NEAR(M(b, fi, x), P / 2 * std::min(x, L - x), 1e-12) << x;
  EXPECT_NEAR(M(b, fi, L / 2), P * L / 4, 1e-12);
  // The force makes a jump of P in Q and a kink (the only extreme) in M.
  EXPECT_NEAR(section(b, fi, 3, Side::kLeft).q, P / 2, 1e-12);
  EXPECT_NEAR(section(b, fi, 3, Side::kRight).q, -P / 2, 1e-12);
  const auto peaks = extremes(b, fi, Quantity::kM);
  ASSERT_EQ(peaks.size(), 1u);
  EXPECT_DOUBLE_EQ(peaks[0].x, 3);
  EXPECT_NEAR(peaks[0].value, P * L / 4, 1e-12);
}

TEST(InternalForces, SimplySupportedUniformLoad) {
  const double L = 6, w = 2;
  const Beam b = beam_with(L, {load(LoadKind::kUniform, L, -w)});
  const std::array<double, 3> fi{0, w * L / 2, 0};
  for (double x : {0.0, 0.7, 2.0, 3.0, 5.1, 6.0})  // M = w x (L - x) / 2
    EXPECT_NEAR(M(b, fi, x), w * x * (L - x) / 2, 1e-12) << x;
  EXPECT_NEAR(section(b, fi, 1.5).q, w * L / 2 - w * 1.5, 1e-12);
  const auto peaks = extremes(b, fi, Quantity::kM);
  ASSERT_EQ(peaks.size(), 1u);
  EXPECT_NEAR(peaks[0].x, L / 2, 1e-6);
  EXPECT_NEAR(peaks[0].value, w * L * L / 8, 1e-10);
}

TEST(InternalForces, SimplySupportedLinearlyRisingLoad) {
  // Zero at end i, w at end j: R_i = wL/6, M = wLx/6 - wx^3/(6L), the
  // maximum wL^2/(9 sqrt 3) at x = L/sqrt 3.
  const double L = 6, w = 3;
  const Beam b = beam_with(L, {load(LoadKind::kRising, L, -w)});
  const std::array<double, 3> fi{0, w * L / 6, 0};
  for (double x : {0.0, 1.0, 2.0, 4.0, 5.5, 6.0})
    EXPECT_NEAR(M(b, fi, x), w * L * x / 6 - w * x * x * x / (6 * L), 1e-12)
        << x;
  EXPECT_NEAR(section(b, fi, L).q, w * L / 6 - w * L / 2, 1e-12);  // -R_j
  const auto peaks = extremes(b, fi, Quantity::kM);
  ASSERT_EQ(peaks.size(), 1u);
  EXPECT_NEAR(peaks[0].x, L / std::sqrt(3.0), 1e-6);
  EXPECT_NEAR(peaks[0].value, w * L * L / (9 * std::sqrt(3.0)), 1e-10);
}

TEST(InternalForces, CantileverTipCouple) {
  // Clamped at end i; an anticlockwise couple C at the free end bends the
  // whole member with M = C (the clamp holds -C).
  const double L = 4, C = 7;
  const Beam b = beam_with(L, {});
  const std::array<double, 3> fi{0, 0, -C};
  for (double x : {0.0, 1.0, 2.2, 4.0}) {
    EXPECT_NEAR(M(b, fi, x), C, 1e-12) << x;
    EXPECT_NEAR(section(b, fi, x).q, 0, 1e-12);
  }
  EXPECT_TRUE(extremes(b, fi, Quantity::kM).empty());
  // The same couple as a member load halfway: M = C before it, 0 after.
  const Beam half = beam_with(L, {load(LoadKind::kCouple, 2, C)});
  EXPECT_NEAR(M(half, fi, 1.9), C, 1e-12);
  EXPECT_NEAR(M(half, fi, 2, Side::kLeft), C, 1e-12);
  EXPECT_NEAR(M(half, fi, 2, Side::kRight), 0, 1e-12);
  EXPECT_NEAR(M(half, fi, 3.5), 0, 1e-12);
}

TEST(InternalForces, AxialPartialLoads) {
  // Held at end i only: the part of the member between end i and the load
  // carries it, the rest carries nothing.
  const double L = 5, P = 10;
  const Beam point = beam_with(L, {load(LoadKind::kAxialPoint, 2, P)});
  const std::array<double, 3> fi{-P, 0, 0};
  EXPECT_NEAR(section(point, fi, 1).n, P, 1e-12);
  EXPECT_NEAR(section(point, fi, 2, Side::kLeft).n, P, 1e-12);
  EXPECT_NEAR(section(point, fi, 2, Side::kRight).n, 0, 1e-12);
  EXPECT_NEAR(section(point, fi, 4).n, 0, 1e-12);
  // q per length over 0..a: N falls linearly to 0 at a and stays 0.
  const double q = 3, a = 2;
  const Beam spread = beam_with(L, {load(LoadKind::kAxialUniform, a, q)});
  const std::array<double, 3> fs{-q * a, 0, 0};
  for (double x : {0.0, 0.5, 1.0, 2.0, 3.0, 5.0})
    EXPECT_NEAR(section(spread, fs, x).n, q * (a - std::min(x, a)), 1e-12) << x;
  EXPECT_TRUE(extremes(spread, fs, Quantity::kN).empty());
}

TEST(InternalForces, LoadAtTheEndsActsInsideTheMember) {
  // A point force at distance 0 is part of the member: just past end i, Q
  // has taken it; at end i itself Q is the end force.
  const Beam b = beam_with(4, {load(LoadKind::kPointForce, 0, -5)});
  const std::array<double, 3> fi{0, 5, 0};
  EXPECT_NEAR(section(b, fi, 0, Side::kLeft).q, 5, 1e-12);
  EXPECT_NEAR(section(b, fi, 0, Side::kRight).q, 0, 1e-12);
}

// Fixed-end forces of a clamped-clamped member (forces the clamps exert).
struct FixedEndCase {
  const char* name;
  MemberLoad load;
  double L;
  Six expected;
};

class FixedEnd : public ::testing::TestWithParam<FixedEndCase> {};

TEST_P(FixedEnd, MatchesClosedForm) {
  const FixedEndCase& c = GetParam();
  const Six f = fixed_end_forces(beam_with(c.L, {c.load}, 2e5, 3e3));
  for (int k = 0; k < 6; ++k)
    EXPECT_NEAR(f[k], c.expected[k], 1e-9) << c.name << " " << k;
}

MemberLoad thermal(double alpha, double depth, double t1, double t2,
                   double t0) {
  MemberLoad l = load(LoadKind::kThermal, alpha, depth);
  l.t1 = t1, l.t2 = t2, l.t0 = t0;
  return l;
}
MemberLoad imposed(double d1) {
  MemberLoad l = load(LoadKind::kImposed, 0, 0);
  l.imposed = {d1, 0, 0, 0, 0, 0};
  return l;
}

// Partial uniform load over 0..a (w = 2, a = 3, L = 5): R and M from beam
// tables, M_i = wa^2(6L^2 - 8aL + 3a^2)/(12L^2), M_j = wa^3(4L - 3a)/(12L^2),
// R_j = wa^3(2L - a)/(2L^3), R_i = wa - R_j.
constexpr double kW = 2, kA = 3, kL = 5;
constexpr double kMi =
    kW * kA * kA * (6 * kL * kL - 8 * kA * kL + 3 * kA * kA) / (12 * kL * kL);
constexpr double kMj = kW * kA * kA * kA * (4 * kL - 3 * kA) / (12 * kL * kL);
constexpr double kRj = kW * kA * kA * kA * (2 * kL - kA) / (2 * kL * kL * kL);

INSTANTIATE_TEST_SUITE_P(
    ClosedForms, FixedEnd,
    ::testing::Values(
        // Central force P = -8, L = 4: P/2 at each end, PL/8 moments.
        FixedEndCase{
            "central force", load(LoadKind::kPointForce, 2, -8), 4, {0, 4, 4, 0, 4, -4}},
        // w = -2 over L = 6: wL/2 and wL^2/12.
        FixedEndCase{"uniform", load(LoadKind::kUniform, 6, -2), 6, {0, 6, 6, 0, 6, -6}},
        FixedEndCase{"partial uniform",
                     load(LoadKind::kUniform, kA, -kW),
                     kL,
                     {0, kW* kA - kRj, kMi, 0, kRj, -kMj}},
        // Triangle rising to w = -10 over L = 3: 3wL/20, 7wL/20, wL^2/30,
        // wL^2/20.
        FixedEndCase{
            "rising", load(LoadKind::kRising, 3, -10), 3, {0, 4.5, 3, 0, 10.5, -4.5}},
        // Couple C = 12 at midspan of L = 4: 3C/(2L) and C/4 at both ends.
        FixedEndCase{
            "central couple", load(LoadKind::kCouple, 2, 12), 4, {0, 4.5, 3, 0, -4.5, 3}},
        // Axial P = 8 at L/4: 3P/4 and P/4, both against the load.
        FixedEndCase{
            "axial point", load(LoadKind::kAxialPoint, 1, 8), 4, {-6, 0, 0, -2, 0, 0}},
        // Axial q = 1.5 over L = 4: half of qL at each end.
        FixedEndCase{"axial uniform",
                     load(LoadKind::kAxialUniform, 4, 1.5),
                     4,
                     {-3, 0, 0, -3, 0, 0}},
        // alpha EA T0 along the axis; EI alpha (T1 - T2)/h at the ends.
        FixedEndCase{"thermal",
                     thermal(1e-5, 0.5, 20, -10, 5),
                     4,
                     {1e-5 * 2e5 * 5, 0, 3e3 * 1e-5 * 30 / 0.5, -1e-5 * 2e5 * 5,
                      0, -3e3 * 1e-5 * 30 / 0.5}},
        // An axial shift d of end i: EA d / L against it.
        FixedEndCase{"imposed",
                     imposed(0.01),
                     4,
                     {2e5 * 0.01 / 4, 0, 0, -2e5 * 0.01 / 4, 0, 0}}),
    [](const auto& info) {
      std::string n = info.param.name;
      for (char& ch : n)
        if (ch == ' ') ch = '_';
      return n;
    });

// The deflected curve of a member, from its end displacements and forces.
TEST(Deflection, CantileverTipForce) {
  // v = -P x^2 (3L - x) / (6 EI); at the tip -PL^3/3EI and -PL^2/2EI.
  const double L = 4, P = 10, EI = 100;
  const Beam b = beam_with(L, {}, 1000, EI);
  const Six d{0, 0, 0, 0, -P * L * L * L / (3 * EI), -P * L * L / (2 * EI)};
  for (const ShapePoint& s : deflected(b, {0, P, P * L}, d))
    EXPECT_NEAR(s.v, -P * s.x * s.x * (3 * L - s.x) / (6 * EI), 1e-9) << s.x;
}

TEST(Deflection, ClampedBeamUniformLoad) {
  // Both ends held, w = 2 downward: midspan wL^4/(384 EI), curve
  // w x^2 (L - x)^2 / (24 EI); the clamps exert the fixed-end forces.
  const double L = 6, w = 2, EI = 500;
  const Beam b = beam_with(L, {load(LoadKind::kUniform, L, -w)}, 1e5, EI);
  const Six f = fixed_end_forces(b);
  for (const ShapePoint& s : deflected(b, {f[0], f[1], f[2]}, {}))
    EXPECT_NEAR(s.v, -w * s.x * s.x * (L - s.x) * (L - s.x) / (24 * EI), 1e-9)
        << s.x;
}

TEST(Deflection, HeldMemberWithTemperatureStaysStraight) {
  // The clamps cancel the free curvature and expansion exactly.
  const Beam b = beam_with(5, {thermal(1e-5, 0.4, 30, -5, 12)}, 2e5, 3e3);
  const Six f = fixed_end_forces(b);
  for (const ShapePoint& s : deflected(b, {f[0], f[1], f[2]}, {})) {
    EXPECT_NEAR(s.u, 0, 1e-15);
    EXPECT_NEAR(s.v, 0, 1e-15);
  }
}

TEST(Deflection, ImposedEndDisplacementsMoveTheEnds) {
  // One span of a two-span beam (L = 5, EI = 1E4) whose middle support has
  // settled by d = 0.01, given as an imposed transverse displacement of end
  // j on a held joint. By symmetry the beam is level over the middle support
  // and M is 0 at the outer pin: v = a x + c x^3 with v(L) = -d, v'(L) = 0,
  // so v = -d (3x/(2L) - x^3/(2L^3)), the end rotation -3d/(2L) and the
  // outer reaction 3 EI d / L^3 = 2.4 (what the end i receives).
  const double L = 5, EI = 1e4, d = 0.01;
  MemberLoad settled = load(LoadKind::kImposed, 0, 0);
  settled.imposed = {0, 0, 0, 0, -d, 0};
  const Beam b = beam_with(L, {settled}, 1e6, EI);
  const Six joints{0, 0, -3 * d / (2 * L), 0, 0, 0};
  const auto shape = deflected(b, {0, 3 * EI * d / (L * L * L), 0}, joints);
  for (const ShapePoint& s : shape) {
    EXPECT_NEAR(s.v, -d * (1.5 * s.x / L - 0.5 * s.x * s.x * s.x / (L * L * L)),
                1e-12)
        << s.x;
    EXPECT_EQ(s.u, 0);
  }
  EXPECT_NEAR(shape.back().v, -d, 1e-15);  // through the settled support
  // An imposed shift of the other kinds adds to the joint's as well.
  MemberLoad shifted = load(LoadKind::kImposed, 0, 0);
  shifted.imposed = {0.002, 0.003, 0, 0.002, 0.003, 0};  // a rigid move
  const auto moved = deflected(beam_with(L, {shifted}, 1e6, EI), {}, {});
  for (const ShapePoint& s : moved) {
    EXPECT_NEAR(s.u, 0.002, 1e-15);
    EXPECT_NEAR(s.v, 0.003, 1e-15);
  }
}

TEST(Text, FixedRoundsHalfAwayFromZeroToSevenDigits) {
  struct Row {
    double value;
    int decimals;
    const char* text;
  } rows[] = {
      {0.0625, 3, "0.063"},  // exact half: away from zero (printf gives .062)
      {-0.0625, 3, "-0.063"},
      {-0.0004, 3, "0.000"},  // rounds to zero: no sign
      {static_cast<float>(19.107), 3, "19.107"},
      {9.99951, 3, "10.000"},  // the carry runs through
      {9.9995, 3, "9.999"},    // its binary value is 9.99949999...
      {2.5, 0, "3"},
      {-2.3125, 3, "-2.313"},
      // No more than the 7 significant digits that pframe's tables show:
      // its F12.3 prints 123456.789 as 123456.800 and 1234567.8 as
      // 1234568.000, and the float next to 20000 as 20000.000.
      {static_cast<float>(123456.789), 3, "123456.800"},
      {static_cast<float>(1234567.8), 3, "1234568.000"},
      {20000.001953125, 3, "20000.000"},
      {-9999999.6, 3, "-10000000.000"},  // the carry adds a digit
      {static_cast<float>(0.0012345678), 3, "0.001"},
  };
  for (const Row& r : rows)
    EXPECT_EQ(fixed(r.value, r.decimals), r.text) << r.value;
}

// Each value's text is kept once made: asked again, or at other places, or
// after more values than are kept, it is what it was (by hand: a quarter is
// exact in binary, so n + 0.25 has the digits n.250, n.3 at one place).
TEST(Text, FixedTextsKeptAreTheTextsMade) {
  EXPECT_EQ(fixed(2.5, 0), "3");
  EXPECT_EQ(fixed(2.5, 3), "2.500");
  EXPECT_EQ(fixed(2.5, 0), "3");
  EXPECT_EQ(fixed(-2.3125, 1), "-2.3");
  EXPECT_EQ(fixed(-2.3125, 3), "-2.313");
  EXPECT_EQ(fixed(-0.0, 3), "0.000");
  EXPECT_EQ(fixed(0.0, 3), "0.000");
  for (int round = 0; round < 2; ++round)
    for (int n = 0; n < 20000; n += 1 + round) {
      ASSERT_EQ(fixed(n + 0.25, 3), std::to_string(n) + ".250") << n;
      ASSERT_EQ(fixed(n + 0.25, 1), std::to_string(n) + ".3") << n;
    }
}

}  // namespace
}  // namespace plot
