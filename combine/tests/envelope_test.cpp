// Envelopes against closed forms: continuous beams of equal spans under dead
// load on every span and imposed load patterned span by span, the moments
// and reactions by the three-moment equation.
#include <algorithm>
#include <string>

#include "combine/plan.h"
#include "combine/report.h"
#include "combine/results.h"
#include "combine/study.h"
#include "combine/tests/support.h"

namespace {

using namespace combine_test;

// Closed forms: continuous beams of equal spans L on simple supports, dead
// load g on every span and imposed load q patterned span by span. Moments
// by the three-moment equation; the sign is the printed MI's, positive where
// the underside of a beam drawn from left to right is in tension.

// A beam along x of `spans` members of length L, pinned at joint 1 and on
// rollers elsewhere, each span under w (downward).
std::string beam_file(int spans, double length, double w) {
  std::ostringstream s;
  s << spans << ' ' << spans + 1 << ' ' << spans << " 0 " << spans << "\n";
  s << "0 0 1";
  for (int j = 1; j <= spans; ++j) s << "  1 0 1";
  s << "\n";
  for (int m = 1; m <= spans; ++m) s << m << ' ' << m + 1 << "  ";
  s << "\n";
  for (int j = 0; j <= spans; ++j) s << j * length << " 0  ";
  s << "\n";
  for (int m = 1; m <= spans; ++m) s << "2E6 1E4  ";
  s << "\n";
  for (int m = 1; m <= spans; ++m)
    s << m << " 3 " << length << ' ' << -w << "\n";
  return s.str();
}

struct Combined {
  combine::Loading loading;
  combine::Results results;
};

// G + Q with Q patterned, worked out by the library.
void combine_beam(const fs::path& dir, int spans, double length, double g,
                  double q, Combined& out) {
  spill(dir / "g.dat", beam_file(spans, length, g));
  spill(dir / "q.dat", beam_file(spans, length, q));
  const std::string path = (dir / "beam.combo").string();
  spill(path, "case G g.dat\ncase Q q.dat pattern\ncombination C = G + Q\n");
  combine::PlanReading reading = combine::read_plan(slurp(path));
  ASSERT_FALSE(reading.has_errors());
  out.loading = combine::load_study(reading.plan, path, 1);
  ASSERT_TRUE(out.loading.ok);
  out.results = combine::compute(out.loading.study, 1);
  ASSERT_EQ(out.results.envelopes.size(), 1u);
}

// The greatest of a x - b x^2 / 2 over x: a^2 / 2b at x = a / b.
double parabola_peak(double a, double b) { return a * a / (2 * b); }

std::string units_of(const Combined& c, const combine::Pick& pick) {
  const combine::Combination& comb = c.results.combinations[0];
  return combine::choice_text(comb, pick.units, true);
}

const int kM = combine::index_of(combine::Quantity::kM);

// The printed end forces carry three decimals, and the values along a member
// are worked out from them: a few units of the third decimal.
constexpr double kForceTolerance = 3e-3;

TEST_F(Folder, TwoSpansUnderPatternedLoad) {
  const double L = 5, g = 10, q = 8;
  Combined c;
  combine_beam(dir, 2, L, g, q, c);
  const combine::Envelope& e = c.results.envelopes[0];
  // The support: -(g + q) L^2 / 8, q on both spans.
  const auto& m1 = e.members[0];
  EXPECT_NEAR(m1.smallest[kM].pick.value, -(g + q) * L * L / 8, kForceTolerance);
  EXPECT_NEAR(m1.smallest[kM].x, L, 1e-9);
  EXPECT_EQ(units_of(c, m1.smallest[kM].pick), "m1 m2");
  // A span: the greatest over x of g(3Lx/8 - x^2/2) + q(7Lx/16 - x^2/2), q
  // on that span only; at x = (3g/8 + 7q/16) L / (g + q). The sum of the two
  // maxima (at 3L/8 and 7L/16) would be larger.
  const double a = (3 * g / 8 + 7 * q / 16) * L, b = g + q;
  const double peak = parabola_peak(a, b);
  ASSERT_LT(peak, 9 * g * L * L / 128 + 49 * q * L * L / 512 - 0.01);
  for (int m = 0; m < 2; ++m) {
    const auto& span = e.members[static_cast<std::size_t>(m)];
    EXPECT_NEAR(span.largest[kM].pick.value, peak, kForceTolerance) << m + 1;
    // Span 2 runs from the inner support: the same place seen from its end j.
    const double x = m == 0 ? a / b : L - a / b;
    EXPECT_NEAR(span.largest[kM].x, x, 1e-4) << m + 1;
    EXPECT_EQ(units_of(c, span.largest[kM].pick), m == 0 ? "m1" : "m2");
  }
}

TEST_F(Folder, TwoSpansReactions) {
  // Reactions by the three-moment equation: an end support gets 3wL/8 of a
  // load on its span and -wL/16 of one on the other; the middle one 5wL/8
  // of each.
  const double L = 5, g = 10, q = 8;
  Combined c;
  combine_beam(dir, 2, L, g, q, c);
  const combine::Envelope& e = c.results.envelopes[0];
  struct Want {
    int joint;
    double largest, smallest;
    const char* largest_units;
    const char* smallest_units;
  } wants[] = {
      {1, 3 * (g + q) * L / 8 + q * L / 16, 3 * g * L / 8 - q * L / 16, "m1", "m2"},
      {2, 10 * (g + q) * L / 8, 10 * g * L / 8, "m1 m2", "-"},
      {3, 3 * (g + q) * L / 8 + q * L / 16, 3 * g * L / 8 - q * L / 16, "m2", "m1"},
  };
  for (const Want& w : wants) {
    const auto r = std::find_if(e.reactions.begin(), e.reactions.end(),
                                [&](const combine::JointEnvelope& j) {
                                  return j.joint == w.joint && j.direction == 1;
                                });
    ASSERT_NE(r, e.reactions.end()) << w.joint;
    EXPECT_NEAR(r->largest.value, w.largest, kForceTolerance) << w.joint;
    EXPECT_NEAR(r->smallest.value, w.smallest, kForceTolerance) << w.joint;
    EXPECT_EQ(units_of(c, r->largest), w.largest_units) << w.joint;
    EXPECT_EQ(units_of(c, r->smallest), w.smallest_units) << w.joint;
  }
}

// Under a negative factor a unit's negative values raise the largest; two
// patterned cases are chosen independently.
TEST_F(Folder, NegativeFactorsAndTwoPatternedCases) {
  const double L = 5, g = 10, q = 8, p = 3;
  spill(dir / "g.dat", beam_file(2, L, g));
  spill(dir / "q.dat", beam_file(2, L, q));
  spill(dir / "p.dat", beam_file(2, L, p));
  const std::string path = (dir / "beam.combo").string();
  spill(path,
        "case G g.dat\ncase Q q.dat pattern\ncase P p.dat pattern\n"
        "combination UP = G - Q\ncombination BOTH = G + Q + P\n");
  combine::PlanReading reading = combine::read_plan(slurp(path));
  ASSERT_FALSE(reading.has_errors());
  const combine::Loading loading = combine::load_study(reading.plan, path, 1);
  ASSERT_TRUE(loading.ok);
  const combine::Results results = combine::compute(loading.study, 1);
  const auto& up = results.combinations[0];
  const auto& both = results.combinations[1];
  const auto support = [&](const combine::Combination& c, bool largest) {
    return combine::value_at(c, loading.study, 1, combine::Quantity::kM, L,
                             combine::Side::kBefore, largest);
  };
  // G - Q: each span's q gives -qL^2/16 at the support, so -1 times it
  // raises the largest: -gL^2/8 + qL^2/8, and the smallest is -gL^2/8.
  EXPECT_NEAR(support(up, true), -(g - q) * L * L / 8, kForceTolerance);
  EXPECT_NEAR(support(up, false), -g * L * L / 8, kForceTolerance);
  // In span 1 the largest takes -1 times q on span 2 alone, which sags span
  // 1 by qLx/16: the greatest of g(3Lx/8 - x^2/2) + qLx/16, at
  // x = (3g/8 + q/16) L / g.
  const combine::Extreme span = combine::extreme_along(up, loading.study, 1,
                                                       combine::Quantity::kM, true);
  const double a = (3 * g / 8 + q / 16) * L;
  EXPECT_NEAR(span.pick.value, parabola_peak(a, g), kForceTolerance);
  EXPECT_NEAR(span.x, a / g, 1e-4);
  EXPECT_EQ(combine::choice_text(up, span.pick.units), "Q: m2");
  // G + Q + P: both cases on both spans at the support.
  EXPECT_NEAR(support(both, false), -(g + q + p) * L * L / 8, kForceTolerance);
  const combine::Extreme hog = combine::extreme_along(both, loading.study, 1,
                                                      combine::Quantity::kM, false);
  EXPECT_NEAR(hog.x, L, 1e-9);
  EXPECT_EQ(combine::choice_text(both, hog.pick.units), "Q: m1 m2; P: m1 m2");
}

TEST_F(Folder, ThreeSpansUnderPatternedLoad) {
  const double L = 4, g = 10, q = 8;
  Combined c;
  combine_beam(dir, 3, L, g, q, c);
  const combine::Envelope& e = c.results.envelopes[0];
  // An interior support: -(g/10 + 7q/60) L^2, q on the two spans beside it.
  const double support = -(g / 10 + 7 * q / 60) * L * L;
  EXPECT_NEAR(e.members[0].smallest[kM].pick.value, support, kForceTolerance);
  EXPECT_EQ(units_of(c, e.members[0].smallest[kM].pick), "m1 m2");
  EXPECT_NEAR(e.members[2].smallest[kM].pick.value, support, kForceTolerance);
  EXPECT_EQ(units_of(c, e.members[2].smallest[kM].pick), "m2 m3");
  // An end span: the greatest of g(2Lx/5 - x^2/2) + q(9Lx/20 - x^2/2), q on
  // both end spans.
  const double a = (2 * g / 5 + 9 * q / 20) * L, b = g + q;
  EXPECT_NEAR(e.members[0].largest[kM].pick.value, parabola_peak(a, b),
              kForceTolerance);
  EXPECT_NEAR(e.members[0].largest[kM].x, a / b, 1e-4);
  EXPECT_EQ(units_of(c, e.members[0].largest[kM].pick), "m1 m3");
  EXPECT_NEAR(e.members[2].largest[kM].pick.value, parabola_peak(a, b),
              kForceTolerance);
  EXPECT_NEAR(e.members[2].largest[kM].x, L - a / b, 1e-4);
}

// The text report's envelope tables and patterned lists of units, made on
// the threads that the last critical load factors leave idle, are the same
// bytes as made after the combine step, on any number of threads: two
// patterned cases, two envelopes, plain and patterned combinations.
TEST_F(Folder, ReportPiecesMadeBesideTheFactorsAreTheSameBytes) {
  const double L = 4;
  spill(dir / "g.dat", beam_file(3, L, 10));
  spill(dir / "q.dat", beam_file(3, L, 8));
  spill(dir / "p.dat", beam_file(3, L, 3));
  const std::string path = (dir / "beam.combo").string();
  spill(path,
        "case G g.dat\ncase Q q.dat pattern\ncase P p.dat pattern\n"
        "combination A = 1.35 G + 1.5 Q\ncombination B = G\n"
        "combination C = G + Q + 0.7 P\ncombination D = G - P\n"
        "envelope U = A C D\nenvelope S = B C\n");
  combine::PlanReading reading = combine::read_plan(slurp(path));
  ASSERT_FALSE(reading.has_errors());
  const combine::Loading loading = combine::load_study(reading.plan, path, 1);
  ASSERT_TRUE(loading.ok);
  const std::string after =
      combine::report_text(combine::compute(loading.study, 1), 1);
  for (const int threads : {1, 2, 3, 8}) {
    combine::TextPieces pieces;
    pieces.threads = threads;
    const combine::Beside beside = combine::text_pieces_beside(pieces);
    const combine::Results results =
        combine::compute(loading.study, threads, true, {}, &beside);
    EXPECT_TRUE(pieces.made) << threads;
    EXPECT_EQ(pieces.envelope_tables.size(), 2u) << threads;
    EXPECT_EQ(combine::report_text(results, threads, &pieces), after) << threads;
  }
}

}  // namespace
