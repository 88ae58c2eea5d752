// The frame as a whole in double precision against closed forms: the one
// reference solution the companions ship (tip deflections, a hinge made by
// shared equations, a frame that nothing holds), the reactions by statics,
// and the precision of printed results measured against that solution.
#include "frame/frame_model.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "frame/measures.h"

namespace audit {
namespace {

// A clamped-free cantilever along x: joint 1 held, joint 2 free.
Frame cantilever(double P) {
  Frame f;
  f.joints = {{0, 0, {0, 0, 0}}, {4, 0, {1, 1, 1}}};
  f.members = {{1, 2, 1000, 100}};
  f.joint_loads = {{2, 0, -P, 0}};
  return f;
}

TEST(DoubleSolve, CantileverTipDeflection) {
  const Solution s = reference_solution(cantilever(10));
  ASSERT_TRUE(s.solved);
  EXPECT_NEAR(s.displacement[1][1], -10.0 * 64 / 300, 1e-12);  // PL^3/3EI
  EXPECT_NEAR(s.displacement[1][2], -10.0 * 16 / 200, 1e-12);  // PL^2/2EI
  // The clamp: QI = P, MI = -PL in the printed convention, the tip free.
  const Six expected{0, 10, -40, 0, 10, 0};
  for (int k = 0; k < 6; ++k)
    EXPECT_NEAR(s.printed[0][k], expected[k], 1e-10) << k;
}

TEST(DoubleSolve, SingularFrameIsNotSolved) {
  Frame f = cantilever(10);
  f.joints[0].code = {1, 1, 1};  // nothing holds it
  EXPECT_FALSE(reference_solution(f).solved);
}

// The last reduction is kept for the same equations asked again: each
// answer must still be the frame's own, whatever was solved before it. A
// load of 10 then 20 (twice the deflection, PL^3/3EI), the first again, a
// frame that nothing holds between them, then the first again.
TEST(DoubleSolve, EachFrameGetsItsOwnAnswerInAnyOrder) {
  const double tip = -10.0 * 64 / 300;
  Frame loose = cantilever(10);
  loose.joints[0].code = {1, 1, 1};
  const struct {
    Frame frame;
    bool solved;
    double deflection;
  } runs[] = {{cantilever(10), true, tip},      {cantilever(20), true, 2 * tip},
              {cantilever(10), true, tip},      {loose, false, 0},
              {cantilever(10), true, tip},      {cantilever(10), true, tip}};
  for (const auto& run : runs) {
    const Solution s = reference_solution(run.frame);
    ASSERT_EQ(s.solved, run.solved);
    if (s.solved) {
      EXPECT_NEAR(s.displacement[1][1], run.deflection, 1e-12);
    }
    EXPECT_EQ(free_motion(run.frame).free, run.solved ? 0 : 3);
  }
}

// The cases of one frame share its stiffness, whose reduction is kept and
// reused for each load vector: a cantilever of two members (L = 4, EI =
// 100) under a tip force P = 6, then a uniform load w = 3 along both
// members. Closed forms at the middle joint and the tip: P x^2 (3L - x)/6EI
// (5PL^3/48EI, PL^3/3EI), w x^2 (6L^2 - 4Lx + x^2)/24EI (17wL^4/384EI,
// wL^4/8EI); the tip's rotation PL^2/2EI and wL^3/6EI. The uniform load
// solved after another frame (a fresh reduction) and again after the tip
// force (the kept one) gives the same numbers to the bit.
TEST(DoubleSolve, CasesOfOneFrameReuseItsReduction) {
  const double L = 4, EI = 100, P = 6, w = 3;
  Frame tip;
  tip.joints = {{0, 0, {0, 0, 0}}, {2, 0, {1, 1, 1}}, {4, 0, {1, 1, 1}}};
  tip.members = {{1, 2, 1000, EI}, {2, 3, 1000, EI}};
  tip.joint_loads = {{3, 0, P, 0}};
  Frame uniform = tip;
  uniform.joint_loads.clear();
  for (int m = 1; m <= 2; ++m) {
    MemberLoad l;
    l.member = m;
    l.kind = LoadKind::kUniform;
    l.a = L / 2;  // over the whole member
    l.q = w;
    uniform.member_loads.push_back(l);
  }
  const double x = L / 2;
  ASSERT_TRUE(reference_solution(cantilever(10)).solved);  // another stiffness
  const Solution fresh = reference_solution(uniform);
  const Solution force = reference_solution(tip);
  const Solution kept = reference_solution(uniform);
  EXPECT_EQ(free_motion(tip).free, 0);
  ASSERT_TRUE(fresh.solved && force.solved && kept.solved);
  EXPECT_NEAR(force.displacement[1][1], P * x * x * (3 * L - x) / (6 * EI), 1e-12);
  EXPECT_NEAR(force.displacement[2][1], P * L * L * L / (3 * EI), 1e-12);
  EXPECT_NEAR(force.displacement[2][2], P * L * L / (2 * EI), 1e-12);
  EXPECT_NEAR(kept.displacement[1][1],
              w * x * x * (6 * L * L - 4 * L * x + x * x) / (24 * EI), 1e-12);
  EXPECT_NEAR(kept.displacement[2][1], w * L * L * L * L / (8 * EI), 1e-12);
  EXPECT_NEAR(kept.displacement[2][2], w * L * L * L / (6 * EI), 1e-12);
  for (int j = 0; j < 3; ++j)
    for (int d = 0; d < 3; ++d)
      EXPECT_EQ(kept.displacement[j][d], fresh.displacement[j][d]) << j << d;
  for (int m = 0; m < 2; ++m)
    for (int k = 0; k < 6; ++k)
      EXPECT_EQ(kept.printed[m][k], fresh.printed[m][k]) << m << k;
}

TEST(DoubleSolve, SharedEquationsMakeAHinge) {
  // Two cantilevers from opposite walls meeting at coincident joints 2 and 3,
  // tied in x and y but free to rotate apart: a propped pair. With equal
  // members the central force P splits evenly: P/2 and PL/2 at each wall.
  Frame f;
  f.joints = {{0, 0, {0, 0, 0}},
              {2, 0, {1, 1, 1}},
              {2, 0, {2, 2, 1}},
              {4, 0, {0, 0, 0}}};
  f.members = {{1, 2, 1e4, 50}, {3, 4, 1e4, 50}};
  f.joint_loads = {{2, 0, -6, 0}};
  const Solution s = reference_solution(f);
  ASSERT_TRUE(s.solved);
  EXPECT_NEAR(s.displacement[1][1], s.displacement[2][1], 1e-15);
  EXPECT_NEAR(s.printed[0][1], 3, 1e-10);   // QI of member 1
  EXPECT_NEAR(s.printed[0][2], -6, 1e-10);  // MI = -(P/2)L
  EXPECT_NEAR(s.printed[0][5], 0, 1e-10);   // hinge
  const auto r = reactions(f, s.printed);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_NEAR(r[0].value[1], 3, 1e-10);
  EXPECT_NEAR(r[1].value[1], 3, 1e-10);
  EXPECT_TRUE(balance(f, r).ok(1e-12));
}

TEST(Reactions, CantileverByStatics) {
  // Tip force P down at x = 4: the clamp pushes P up and turns 4P
  // anticlockwise; no x reaction.
  const Frame f = cantilever(10);
  const auto r = reactions(f, {{0, 10, -40, 0, 10, 0}});
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].joint, 1);
  EXPECT_EQ(r[0].held, (std::array<bool, 3>{true, true, true}));
  EXPECT_NEAR(r[0].value[0], 0, 1e-12);
  EXPECT_NEAR(r[0].value[1], 10, 1e-12);
  EXPECT_NEAR(r[0].value[2], 40, 1e-12);
  const Balance b = balance(f, r);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(b.sum[k], 0, 1e-12);
  EXPECT_TRUE(b.ok(1e-9));
  // End forces off by 1 % leave the frame out of balance.
  EXPECT_FALSE(balance(f, reactions(f, {{0, 10.1, -40, 0, 10.1, 0}})).ok(1e-4));
}

// A difference is measured against the largest result of its kind, so that
// near-zero entries do not inflate it. One member of 10 along x, nothing held
// and nothing loaded, so that the scales come from the solution alone
// (no reactions, no load, no fixed-end force): translations against the
// largest, 2; rotations against the largest, 0.5 (above 2 over the size 10);
// forces N and Q against the largest, 100 (equal to the moment 1000 over 10);
// moments against the largest, 1000.
TEST(Precision, RelativeToTheLargestOfEachKind) {
  Frame f;
  f.joints = {{0, 0, {1, 1, 1}}, {10, 0, {1, 1, 1}}};
  f.members = {{1, 2, 1e6, 1e4}};
  Solution exact;
  exact.solved = true;
  exact.displacement = {{1.0, 0.001, 0.5}, {2.0, 0.0, 0.25}};
  exact.printed = {{1, 100, 1000, 1, 100, 1000}};
  const Scales s = scales(f, exact);
  EXPECT_EQ(s.translation, 2);
  EXPECT_EQ(s.rotation, 0.5);
  EXPECT_EQ(s.force, 100);
  EXPECT_EQ(s.moment, 1000);

  // NY of joint 1 doubles, 1E-3 of it: 5E-4 of the translations; NF of
  // joint 2, 0.25 for 0.26: 0.01 of 0.5 is the worst.
  const std::vector<std::array<double, 3>> printed_d{{1.0, 0.002, 0.5},
                                                     {2.0, 0.0, 0.26}};
  const PrecisionCheck p = precision(f, exact, printed_d, exact.printed);
  EXPECT_NEAR(p.displacements.relative, 0.01 / 0.5, 1e-12);
  EXPECT_EQ(p.displacements.where, 2);
  EXPECT_EQ(p.displacements.component, 2);
  EXPECT_EQ(p.displacements.digits, 2);  // 2E-2: within 5E-2, not 5E-3
  EXPECT_EQ(p.end_forces.relative, 0);

  // NI 1 printed 1.5: 0.5 of the force scale 100; MJ off by 1 is 1E-3 of
  // the moments, less.
  const std::vector<Six> printed_f{{1.5, 100, 1000, 1, 100, 1001}};
  const PrecisionCheck q = precision(f, exact, exact.displacement, printed_f);
  EXPECT_NEAR(q.end_forces.relative, 0.5 / 100, 1e-12);
  EXPECT_EQ(q.end_forces.where, 1);
  EXPECT_EQ(q.end_forces.component, 0);
  EXPECT_EQ(q.displacements.relative, 0);
}

}  // namespace
}  // namespace audit
