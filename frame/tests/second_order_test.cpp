// Second order against the closed form of a cantilever column under axial
// and lateral load, and a portal's sway moments against the first-order ones
// amplified by 1/(1 - 1/alpha_cr).
#include "frame/second_order.h"

#include <gtest/gtest.h>

#include <cmath>

#include "frame/analysis.h"
#include "frame/frame_model.h"

namespace audit {
namespace {

// A vertical cantilever of length L = 5, EI = 1000, stiff axially, under P
// down and H across at its top. With k^2 = P/EI the moment at its foot is
// H L tan(kL)/(kL) and its top sways H (tan kL - kL)/(k^3 EI), both exact
// for the member's stability functions.
TEST(SecondOrder, CantileverAgainstItsClosedForm) {
  const double L = 5, EI = 1000, H = 2;
  for (const double P : {20.0, 60.0, 90.0}) {  // Euler's load is 98.7
    SCOPED_TRACE(P);
    Frame f;
    f.joints = {{0, 0, {0, 0, 0}}, {0, L, {1, 1, 1}}};
    f.members = {{1, 2, 1e9, EI}};
    f.joint_loads = {{2, H, -P, 0}};
    const SecondOrder s = second_order(f);
    ASSERT_EQ(s.status, SecondOrderStatus::kConverged) << refusal(s);
    const double k = std::sqrt(P / EI), kl = k * L;
    const double foot = H * L * std::tan(kl) / kl,
                 sway = H * (std::tan(kl) - kl) / (k * k * k * EI);
    EXPECT_NEAR(std::fabs(s.solution.printed[0][2]) / foot, 1, 1e-6);
    EXPECT_NEAR(s.solution.displacement[1][0] / sway, 1, 1e-6);
    EXPECT_LE(s.change, kSettled);
    EXPECT_GE(s.iterations, 2);
  }
}

// A portal with its feet clamped (columns 4, beam 6, EI 1000 throughout)
// under P on each column's top and a wind H at the left top. The gravity
// loads alone bend nothing, so the column's foot moments are sway moments
// all through: the second-order ones over the first-order ones against
// 1/(1 - 1/alpha_cr). The sway itself and the moments at the columns' tops
// are amplified so within 0.5 %; the feet's moments less (P-delta within the
// columns takes from them), 2 % at alpha_cr = 10 and 7 % at 3: the rule
// never falls short of second order, as it claims.
TEST(SecondOrder, PortalSwayMomentsAreAmplified) {
  const double H = 10;
  Frame f;
  f.joints = {{0, 0, {0, 0, 0}}, {0, 4, {1, 1, 1}}, {6, 4, {1, 1, 1}},
              {6, 0, {0, 0, 0}}};
  f.members = {{1, 2, 1e9, 1000}, {2, 3, 1e9, 1000}, {4, 3, 1e9, 1000}};
  Frame gravity = f;
  gravity.joint_loads = {{2, 0, -1, 0}, {3, 0, -1, 0}};
  const double unit = critical_load(gravity).factor;  // per unit of P
  for (const double alpha : {10.0, 5.0, 3.0}) {
    SCOPED_TRACE(alpha);
    const double P = unit / alpha;
    Frame loaded = f;
    loaded.joint_loads = {{2, H, -P, 0}, {3, 0, -P, 0}};
    const Solution first = reference_solution(loaded);
    const SecondOrder second = second_order(loaded);
    ASSERT_EQ(second.status, SecondOrderStatus::kConverged) << refusal(second);
    // The wind's overturning changes the columns' forces: the factor is
    // the loaded frame's own, a little below the gravity loads' alone.
    const double a = amplification(second.critical.factor);
    EXPECT_NEAR(second.solution.displacement[1][0] / first.displacement[1][0] / a,
                1, 0.005);
    for (int m : {0, 2})
      for (int end : {2, 5}) {
        const double ratio =
            second.solution.printed[m][end] / first.printed[m][end] / a;
        EXPECT_LE(ratio, 1.005) << m << " " << end;
        EXPECT_GE(ratio, end == 5 ? 0.99 : 0.93) << m << " " << end;
      }
  }
}

// The models of the benchmarks under their own loads: their axial forces
// come from differences of large axial stiffness terms, and the rounds
// stop falling at some 1E-7 (FRAME40) and 3E-9 (FRAME99) of the largest
// displacement, where each round only swaps the rounding: settled there,
// in a few rounds, not at the most.
TEST(SecondOrder, SettlesAtTheRoundingOfLargeModels) {
  for (const char* model : {"/FRAME40.DAT", "/FRAME99.DAT"}) {
    SCOPED_TRACE(model);
    const Analysis a = analyse(std::string(PFRAME_BENCH_MODELS) + model, -1);
    ASSERT_EQ(a.status, 0);
    const SecondOrder s = second_order(a.frame);
    ASSERT_EQ(s.status, SecondOrderStatus::kConverged) << refusal(s);
    EXPECT_LT(s.change, kRoundingFloor);
    EXPECT_LE(s.iterations, 10);
  }
}

// At and past the critical load there is no answer, and the reason says so.
TEST(SecondOrder, BeyondTheCriticalLoadIsRefused) {
  Frame f;
  f.joints = {{0, 0, {0, 0, 0}}, {0, 5, {1, 1, 1}}};
  f.members = {{1, 2, 1e9, 1000}};
  f.joint_loads = {{2, 1, -120, 0}};  // Euler's load is 98.7
  const SecondOrder s = second_order(f);
  EXPECT_EQ(s.status, SecondOrderStatus::kBeyondCritical);
  EXPECT_NE(refusal(s).find("beyond the critical load"), std::string::npos);
  EXPECT_FALSE(s.solution.solved);
}

}  // namespace
}  // namespace audit

namespace audit {
namespace {

// P-delta of a member's own load: a beam of L = 5, EI = 1000, pinned at
// both ends and pressed by P along it, under a uniform load w across. Each
// end turns by w L^3/(24 EI) times 3 (tan u - u)/u^3, u = (L/2) sqrt(P/EI);
// the beam is one member, so only the fixed-end forces under the axial
// force carry the bow's amplification. At P = 0 the factor is 1.
TEST(SecondOrder, MemberLoadsBowIsAmplified) {
  const double L = 5, EI = 1000, w = 2;
  // Measured: with the loads' first-order fixed-end forces the turn came
  // out 4 % short at P = 300.
  for (const double P : {0.0, 100.0, 300.0}) {  // Euler's load is 394.8
    SCOPED_TRACE(P);
    Frame f;
    f.joints = {{0, 0, {0, 0, 1}}, {L, 0, {1, 0, 1}}};
    f.members = {{1, 2, 1e9, EI}};
    f.joint_loads = {{2, -P, 0, 0}};
    MemberLoad l;
    l.member = 1, l.kind = LoadKind::kUniform, l.a = L, l.q = -w;
    f.member_loads = {l};
    const SecondOrder s = second_order(f);
    ASSERT_EQ(s.status, SecondOrderStatus::kConverged) << refusal(s);
    const double u = 0.5 * L * std::sqrt(P / EI);
    const double amplified = P > 0 ? 3 * (std::tan(u) - u) / (u * u * u) : 1;
    const double turn = w * L * L * L / (24 * EI) * amplified;
    EXPECT_NEAR(std::fabs(s.solution.displacement[0][2]) / turn, 1, 1e-3);
    EXPECT_NEAR(std::fabs(s.solution.displacement[1][2]) / turn, 1, 1e-3);
    // The pins carry no moment; the load's half goes to each.
    EXPECT_NEAR(s.solution.printed[0][2], 0, 1e-6 * w * L * L);
    EXPECT_NEAR(std::fabs(s.solution.printed[0][1]), w * L / 2, 1e-6 * w * L);
  }
}

}  // namespace
}  // namespace audit
