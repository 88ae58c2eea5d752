// pframe-plot's elastic critical load factor: its warning, its section of the
// report and its panel, on frames whose factor has a closed form.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "plot/buckling.h"
#include "plot/drawing.h"
#include "plot/report.h"
#include "rules/check.h"

namespace plot {
namespace {

constexpr double kPi = std::numbers::pi;

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Factors by closed form: the cantilever column of the golden frames (L 2,
// EI 100, 50 down at its top) at pi^2 EI/(4 L^2 P) = 1.234; a beam of 6 m
// clamped at both ends (EI 17547.6, EA 1.1298E6) heated 500 K with
// alpha 1.2E-5, whose held expansion EA alpha T0 meets 4 pi^2 EI/L^2 at
// 2.839; the example portal far from buckling.
TEST(Buckling, WarningWhereTheFactorIsBelowTen) {
  const struct {
    const char* file;
    double factor;  // 0: no warning
    const char* consequence;
  } rows[] = {
      {PLOT_GOLDEN "/../frames/COLUMN.DAT", kPi * kPi * 100 / (4 * 4 * 50),
       "a second-order analysis is needed"},
      {PLOT_GOLDEN "/../../rules/tests/frames/clean/temperature_fire.dat",
       4 * kPi * kPi * 1.75476e4 / 36 / (1.1298e6 * 1.2e-5 * 500),
       "a second-order analysis is needed"},
      {PLOT_GOLDEN "/../../examples/PORTAL.DAT", 0,
       "a first-order analysis suffices"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.file);
    const Analysis a = analyse(row.file, -1);
    ASSERT_EQ(a.status, 0);
    const Findings f = examine(a);
    ASSERT_EQ(f.critical.status, Buckling::kFound);
    const std::string text = report_text(f);
    EXPECT_TRUE(has(text, row.consequence)) << text;
    const std::vector<std::string> drawn = drawn_warnings(f, {});
    if (row.factor == 0) {
      EXPECT_GE(f.critical.factor, 10);
      EXPECT_TRUE(f.stability.empty());
      EXPECT_TRUE(drawn.empty());
      continue;
    }
    EXPECT_NEAR(f.critical.factor / row.factor, 1, 1e-3);
    EXPECT_TRUE(has(f.stability, kUnderstates)) << f.stability;
    EXPECT_TRUE(has(f.stability, "alpha_cr = " + factor_text(row.factor)));
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0], f.stability);
    EXPECT_TRUE(has(text, f.stability)) << text;
    // The checker's own warning of it is not drawn twice.
    const std::vector<Finding> checker = check_file(row.file).findings;
    ASSERT_EQ(checker.size(), 1u);
    EXPECT_TRUE(checker[0].is(RuleId::kNearBuckling));
    EXPECT_EQ(drawn_warnings(f, checker), drawn);
  }
}

// A frame whose bound on its factor is among the smallest subnormals (the
// fuzzer's find: a section's EI of "E84", a member-load's place written
// "0.5-8"): the bracket cannot be halved any more, and the search ends where
// it stands rather than halving it for ever. The factor is then below any
// load the frame can carry.
TEST(Buckling, ABracketTooNarrowToHalveEndsTheSearch) {
  const Analysis a = analyse(PLOT_GOLDEN "/../../fuzz/corpus/plot/bracket-too-narrow", -1);
  ASSERT_EQ(a.status, 0);
  const Findings f = examine(a);
  ASSERT_EQ(f.critical.status, Buckling::kFound);
  EXPECT_LT(f.critical.factor, 1e-300);
  // Halving a bracket of doubles from 1 down to the smallest subnormal
  // takes 1075 steps; from the largest double, 2099.
  EXPECT_LT(f.critical.factorisations, 2100);
}

// The drawing's fifth panel: the mode, the member that buckles drawn thick,
// and the words beside it.
TEST(Buckling, ModeHasItsOwnPanel) {
  const std::string file = PLOT_GOLDEN "/../frames/COLUMN.DAT";
  const Analysis a = analyse(file, -1);
  const Findings f = examine(a);
  const std::string svg = drawing_of(file, a, f, {});
  EXPECT_TRUE(has(svg, "id=\"buckling\"")) << svg;
  EXPECT_TRUE(has(svg, "class=\"mode-most\""));
  EXPECT_TRUE(has(svg, "alpha_cr = 1.234: a second-order analysis is needed"));
  EXPECT_TRUE(has(svg, "member 1: 100 %"));
}

}  // namespace
}  // namespace plot
