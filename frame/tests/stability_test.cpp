// The elastic critical load factor against the textbook's columns and
// portals. Each expected factor is a closed form, or the root of the frame's
// own buckling equation found here by bisection, independent of the code
// under test; each within 0.1 %.
#include "frame/stability.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "frame/frame_model.h"

namespace audit {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kWithin = 1e-3;  // relative

// The root of f in (lo, hi), where f changes sign once.
double root(const std::function<double(double)>& f, double lo, double hi) {
  const double flo = f(lo);
  for (int it = 0; it < 200; ++it) {
    const double mid = 0.5 * (lo + hi);
    if ((f(mid) > 0) == (flo > 0))
      lo = mid;
    else
      hi = mid;
  }
  return 0.5 * (lo + hi);
}

// A vertical column of `pieces` members, EI 1000, length 5, stiff axially,
// its foot and top held by the given codes, loaded by P = 100 down at the
// top.
constexpr double kEI = 1000, kL = 5, kP = 100, kEA = 1e9;
Frame column(std::array<int, 3> foot, std::array<int, 3> top, int pieces = 1) {
  Frame f;
  for (int k = 0; k <= pieces; ++k) {
    std::array<int, 3> code = k == 0 ? foot : k == pieces ? top
                                                          : std::array<int, 3>{1, 1, 1};
    f.joints.push_back({0, kL * k / pieces, code});
  }
  for (int k = 1; k <= pieces; ++k) f.members.push_back({k, k + 1, kEA, kEI});
  f.joint_loads = {{pieces + 1, 0, -kP, 0}};
  return f;
}

void expect_factor(const CriticalLoad& c, double expected) {
  ASSERT_EQ(c.status, Buckling::kFound);
  EXPECT_NEAR(c.factor / expected, 1, kWithin) << c.factor << " " << expected;
}

// Codes: 0 held, 1 free; x, y, rotation. The Euler loads phi^2 EI/L^2 with
// phi of the end conditions: pi/2 the cantilever, pi pinned or clamped and
// guided, 2 pi clamped at both ends (sway prevented), and for clamped and
// pinned the root of tan phi = phi past pi (20.19).
TEST(CriticalLoad, ColumnsOfTheTextbook) {
  const double clamped_pinned = root(
      [](double p) { return std::sin(p) - p * std::cos(p); }, kPi, 1.5 * kPi - 1e-9);
  EXPECT_NEAR(clamped_pinned * clamped_pinned, 20.19, 0.01);
  const struct {
    const char* name;
    std::array<int, 3> foot, top;
    int pieces;
    double phi;
    double effective;  // effective length over the column's length
  } rows[] = {
      {"cantilever", {0, 0, 0}, {1, 1, 1}, 1, kPi / 2, 2},
      {"cantilever in 3", {0, 0, 0}, {1, 1, 1}, 3, kPi / 2, 2},
      {"pinned", {0, 0, 1}, {0, 1, 1}, 1, kPi, 1},
      {"pinned in 4", {0, 0, 1}, {0, 1, 1}, 4, kPi, 1},
      {"clamped both, sway prevented", {0, 0, 0}, {0, 1, 0}, 1, 2 * kPi, 0.5},
      {"clamped both in 2", {0, 0, 0}, {0, 1, 0}, 2, 2 * kPi, 0.5},
      {"clamped and guided", {0, 0, 0}, {1, 1, 0}, 1, kPi, 1},
      {"clamped and pinned", {0, 0, 0}, {0, 1, 1}, 1, clamped_pinned,
       kPi / clamped_pinned},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const CriticalLoad c = critical_load(column(row.foot, row.top, row.pieces));
    expect_factor(c, row.phi * row.phi * kEI / (kL * kL * kP));
    // Every member of the column carries P: each is named, the column's
    // effective length over each piece's length being the pieces times it.
    ASSERT_FALSE(c.members.empty());
    EXPECT_NEAR(c.members[0].force / (c.factor * kP), 1, 1e-9);
    EXPECT_NEAR(c.members[0].effective, row.effective * row.pieces, 2e-3);
  }
}

// One member clamped at both ends, its ends held still: the mode lies
// between the joints, which the factors' pivots cannot see.
TEST(CriticalLoad, BucklingBetweenStillJointsIsFound) {
  const CriticalLoad c = critical_load(column({0, 0, 0}, {0, 1, 0}));
  expect_factor(c, 4 * kPi * kPi * kEI / (kL * kL * kP));
  EXPECT_EQ(c.within_member, 1);
  ASSERT_EQ(c.members.size(), 1u);
  EXPECT_EQ(c.members[0].member, 1);
}

// The cantilever's mode: its top sways by 1 and turns by pi/(2L), the slope
// of v = 1 - cos(pi x/2L) at x = L; the foot is still.
TEST(CriticalLoad, ModeIsNormalised) {
  const CriticalLoad c = critical_load(column({0, 0, 0}, {1, 1, 1}));
  ASSERT_EQ(c.mode.size(), 2u);
  EXPECT_NEAR(std::fabs(c.mode[1][0]), 1, 1e-9);
  EXPECT_NEAR(c.mode[1][1], 0, 1e-6);
  EXPECT_NEAR(std::fabs(c.mode[1][2]), kPi / (2 * kL), 1e-6);
  EXPECT_EQ(c.mode[0], (std::array<double, 3>{0, 0, 0}));
}

// Portals under a load P on each column's top, columns h = 4, beam span 6,
// k = (EIb/b)/(EIc/h): the sway buckling equations of members that do not
// shorten, tan phi = -phi/(6k) with the feet clamped (phi between pi/2 and
// pi) and phi tan phi = 6k with them pinned (phi below pi/2).
Frame portal(double k, bool clamped) {
  const double h = 4, b = 6, eic = 1000, eib = k * eic * b / h;
  const int foot = clamped ? 0 : 1;
  Frame f;
  f.joints = {{0, 0, {0, 0, foot}}, {0, h, {1, 1, 1}}, {b, h, {1, 1, 1}},
              {b, 0, {0, 0, foot}}};
  f.members = {{1, 2, 1e9, eic}, {2, 3, 1e9, eib}, {4, 3, 1e9, eic}};
  f.joint_loads = {{2, 0, -kP, 0}, {3, 0, -kP, 0}};
  return f;
}

TEST(CriticalLoad, PortalsAgainstTheirSwayEquations) {
  for (double k : {0.25, 1.0, 3.0}) {
    SCOPED_TRACE(k);
    const double fixed = root(
        [k](double p) { return std::sin(p) * 6 * k + p * std::cos(p); },
        kPi / 2 + 1e-9, kPi - 1e-9);
    const double pinned = root(
        [k](double p) { return p * std::sin(p) - 6 * k * std::cos(p); }, 1e-9,
        kPi / 2 - 1e-9);
    expect_factor(critical_load(portal(k, true)),
                  fixed * fixed * 1000 / (16 * kP));
    expect_factor(critical_load(portal(k, false)),
                  pinned * pinned * 1000 / (16 * kP));
  }
}

// A column clamped at its foot whose top is pinned through linked codes to
// a beam that stops its sway: joint 3 shares joint 2's place (its codes
// name joint 2) and turns on its own. Clamped and pinned: 20.19 EI/L^2.
TEST(CriticalLoad, MemberPinnedByLinkedCodes) {
  Frame f;
  f.joints = {{0, 0, {0, 0, 0}}, {0, kL, {1, 1, 1}}, {0, kL, {2, 2, 1}},
              {6, kL, {0, 0, 1}}};
  f.members = {{1, 2, kEA, kEI}, {3, 4, kEA, kEI}};
  f.joint_loads = {{2, 0, -kP, 0}};
  const double phi = root(
      [](double p) { return std::sin(p) - p * std::cos(p); }, kPi, 1.5 * kPi - 1e-9);
  expect_factor(critical_load(f), phi * phi * kEI / (kL * kL * kP));
}

// A cantilever that holds up a leaning column of its height: the leaning
// column's joint at the top shares the cantilever's sway, its ends turn
// freely. With equal loads P on both, the cantilever's stiffness P/(L(tan
// phi/phi - 1)) meets the leaning column's P/L where tan phi = 2 phi.
TEST(CriticalLoad, LeaningColumn) {
  Frame f;
  f.joints = {{0, 0, {0, 0, 0}}, {0, kL, {1, 1, 1}}, {3, 0, {0, 0, 1}},
              {3, kL, {2, 1, 1}}};
  f.members = {{1, 2, kEA, kEI}, {3, 4, kEA, 100 * kEI}};
  f.joint_loads = {{2, 0, -kP, 0}, {4, 0, -kP, 0}};
  const double phi = root(
      [](double p) { return std::sin(p) - 2 * p * std::cos(p); }, 0.1,
      kPi / 2 - 1e-9);
  const CriticalLoad c = critical_load(f);
  expect_factor(c, phi * phi * kEI / (kL * kL * kP));
  // The leaning column does the work of the sway; the cantilever resists.
  ASSERT_FALSE(c.members.empty());
}

// No compressed member: a cantilever beam under a transverse load has none;
// a column hanging from its clamp is in tension, and only the load reversed
// buckles it, as the cantilever.
TEST(CriticalLoad, NothingCompressed) {
  Frame beam;
  beam.joints = {{0, 0, {0, 0, 0}}, {kL, 0, {1, 1, 1}}};
  beam.members = {{1, 2, kEA, kEI}};
  beam.joint_loads = {{2, 0, -kP, 0}};
  EXPECT_EQ(critical_load(beam).status, Buckling::kNoCompression);

  Frame hanging = column({0, 0, 0}, {1, 1, 1});
  hanging.joint_loads = {{2, 0, kP, 0}};
  const CriticalLoad c = critical_load(hanging);
  ASSERT_EQ(c.status, Buckling::kReversed);
  EXPECT_NEAR(c.factor / (-kPi * kPi * kEI / (4 * kL * kL * kP)), 1, kWithin);

  Frame loose = column({1, 1, 1}, {1, 1, 1});
  EXPECT_EQ(critical_load(loose).status, Buckling::kNotSolved);
}

}  // namespace
}  // namespace audit

namespace audit {
namespace {

// Axial member loads make N vary along a member, which is cut where they
// act. A cantilever whose only load is an axial force at mid-height has the
// lower half compressed and the upper half free: the cantilever of half the
// length, pi^2 EI/(4 (L/2)^2), exactly, the cut standing at the load.
TEST(CriticalLoad, AxialPointLoadAlongTheMember) {
  Frame f = column({0, 0, 0}, {1, 1, 1});
  f.joint_loads.clear();
  MemberLoad l;
  l.member = 1, l.kind = LoadKind::kAxialPoint, l.a = kL / 2, l.q = -kP;
  f.member_loads = {l};
  expect_factor(critical_load(f), kPi * kPi * kEI / (kL * kL * kP));
}

// A cantilever under its own weight w along it: N rises from 0 at the top to
// wL at the foot. Its slope t = v' obeys EI t'' + w s t = 0, s measured from
// the top, with t'(0) = 0 (no moment at the top) and t = 0 at the foot: a
// shooting by Runge-Kutta here gives (wL) L^2/EI = 7.837. The stretch cut
// into eight pieces, each with its mean force, is within 0.1 % of it.
TEST(CriticalLoad, DistributedAxialLoadAlongTheMember) {
  auto slope_at_foot = [](double w) {
    const int steps = 4000;
    const double h = kL / steps;
    double t = 1, dt = 0;  // t and t' at s
    auto acc = [w](double s, double t) { return -w * s * t / kEI; };
    for (int k = 0; k < steps; ++k) {
      const double s = k * h;
      const double k1t = dt, k1d = acc(s, t);
      const double k2t = dt + h / 2 * k1d, k2d = acc(s + h / 2, t + h / 2 * k1t);
      const double k3t = dt + h / 2 * k2d, k3d = acc(s + h / 2, t + h / 2 * k2t);
      const double k4t = dt + h * k3d, k4d = acc(s + h, t + h * k3t);
      t += h / 6 * (k1t + 2 * k2t + 2 * k3t + k4t);
      dt += h / 6 * (k1d + 2 * k2d + 2 * k3d + k4d);
    }
    return t;
  };
  const double w = root(slope_at_foot, 1, 600);
  EXPECT_NEAR(w * kL * kL * kL / kEI, 7.837, 1e-3);

  Frame f = column({0, 0, 0}, {1, 1, 1});
  f.joint_loads.clear();
  MemberLoad l;
  l.member = 1, l.kind = LoadKind::kAxialUniform, l.a = kL, l.q = -1;
  f.member_loads = {l};
  expect_factor(critical_load(f), w);
}

// A frame of three storeys and one bay, its feet clamped: Horne's estimate
// from the storeys' sway under horizontal loads of 1 % of the vertical ones
// at each floor, the least over the storeys of (H/V)(h/delta), H and V the
// storey's shear and vertical load and delta its drift. The estimate
// stands on the sway of the storeys alone and is known to lie up to 15 %
// below the exact factor (never above it by more than the rounding of the
// drift); with stiff beams and with beams a sixth of the columns' stiffness
// it comes out 0.8 % and 12 % below.
TEST(CriticalLoad, StoreysAgainstHornesEstimate) {
 for (const double eib : {3e4, 5e3}) {
  SCOPED_TRACE(eib);
  const double h = 3.5, b = 6, V = 500;
  const int storeys = 3;
  Frame f;
  f.joints = {{0, 0, {0, 0, 0}}, {b, 0, {0, 0, 0}}};
  for (int s = 1; s <= storeys; ++s) {
    f.joints.push_back({0, h * s, {1, 1, 1}});
    f.joints.push_back({b, h * s, {1, 1, 1}});
    const int l = 2 * s + 1, r = l + 1;
    f.members.push_back({l - 2, l, 1e9, 2e4});
    f.members.push_back({r - 2, r, 1e9, 2e4});
    f.members.push_back({l, r, 1e9, eib});
  }
  Frame sway = f;
  for (int s = 1; s <= storeys; ++s) {
    f.joint_loads.push_back({2 * s + 1, 0, -V, 0});
    f.joint_loads.push_back({2 * s + 2, 0, -V, 0});
    sway.joint_loads.push_back({2 * s + 1, 0.01 * 2 * V, 0, 0});
  }
  const Solution first = reference_solution(sway);
  ASSERT_TRUE(first.solved);
  double horne = HUGE_VAL, below = 0;
  for (int s = 1; s <= storeys; ++s) {
    const double at = first.displacement[2 * s][0];
    const double shear = 0.01 * 2 * V * (storeys - s + 1),
                 vertical = 2 * V * (storeys - s + 1);
    horne = std::min(horne, shear / vertical * h / (at - below));
    below = at;
  }
  const CriticalLoad c = critical_load(f);
  ASSERT_EQ(c.status, Buckling::kFound);
  EXPECT_GT(c.factor / horne, 1.0);
  EXPECT_LT(c.factor / horne, 1.15);
 }
}

}  // namespace
}  // namespace audit

namespace audit {
namespace {

// Two bars without bending stiffness (EI 0, EA 1000) from (-3, 0) and (3, 0)
// to an apex at (0, 4) under P = 10 down, the apex's rotation held: no
// clamped mode bounds the factor, which is sought by steps. Each bar
// carries P/(2 sin t) in compression (sin t = 0.8, cos t = 0.6, L = 5); the
// apex's stiffness across, 2 (EA cos^2 - lambda N sin^2)/L, is lost first,
// at lambda = 2 EA cos^2/(P sin) = 90 (along, 2 EA sin^3/(P cos^2) = 284).
TEST(CriticalLoad, BarsThatDoNotBend) {
  Frame f;
  f.joints = {{-3, 0, {0, 0, 0}}, {3, 0, {0, 0, 0}}, {0, 4, {1, 1, 0}}};
  f.members = {{1, 3, 1000, 0}, {2, 3, 1000, 0}};
  f.joint_loads = {{3, 0, -10, 0}};
  expect_factor(critical_load(f), 2 * 1000 * 0.36 / (10 * 0.8));
}

}  // namespace
}  // namespace audit

namespace audit {
namespace {

// A combination's axial forces are its cases' summed on the cuts of both: a
// cantilever with an axial point load at a third of its height in one case
// and at two thirds in another, added with factors 1.5 and 0.5, buckles as
// the cantilever under both loads so factored, whose forces are cut at both
// places. The cantilever under 1.5 P at L/3 and 0.5 P at 2L/3, both
// downward, against that frame's own factor.
TEST(CriticalLoad, ForcesOfCasesAddOnTheCutsOfBoth) {
  const auto loaded = [](std::vector<std::pair<double, double>> at) {
    Frame f = column({0, 0, 0}, {1, 1, 1});
    f.joint_loads.clear();
    for (const auto& [a, q] : at) {
      MemberLoad l;
      l.member = 1, l.kind = LoadKind::kAxialPoint, l.a = a, l.q = q;
      f.member_loads.push_back(l);
    }
    return f;
  };
  const Frame low = loaded({{kL / 3, -kP}}), high = loaded({{2 * kL / 3, -kP}});
  const Frame both = loaded({{kL / 3, -1.5 * kP}, {2 * kL / 3, -0.5 * kP}});
  std::vector<AxialForce> sum;
  add_forces(sum, first_order_forces(low), 1.5);
  add_forces(sum, first_order_forces(high), 0.5);
  ASSERT_EQ(sum[0].size(), 3u);  // cut at both places
  const CriticalLoad combined = critical_load(both, sum);
  const CriticalLoad own = critical_load(both);
  ASSERT_EQ(own.status, Buckling::kFound);
  EXPECT_NEAR(combined.factor / own.factor, 1, 1e-8);
}

}  // namespace
}  // namespace audit
