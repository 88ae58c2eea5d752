// The digits to trust, case by case and combination by combination: a
// slender member that loses a digit on its own, and a combination whose
// cases cancel.
#include <string>

#include "combine/tests/support.h"

namespace {

using namespace combine_test;

// ---------------------------------------------------------------------------
// Trust, case by case and combination by combination.

TEST_F(Folder, DigitsOfEachCaseAndCombination) {
  // The slender member of the drawing's tests: across the member 0.6 of the
  // tip load gives v = -0.6 L^3/3EI = -0.25 and along it 0.8 L/EA = 4E-7, so
  // NX = 0.8 x 0.25 - 0.6 x 4E-7, just under .2000; single precision prints
  // .2051, 2.6E-02 of it off: within 5E-02 (2 digits), not 5E-03 (3).
  fs::copy_file(kRoot / "plot" / "tests" / "data" / "slender.dat", dir / "slender.dat");
  // EI 3000 instead of 100: the same member keeps 3 digits, and G - 0.9 H
  // leaves a tenth of its values with 1.9 times its errors.
  std::string stiffer = slurp(dir / "slender.dat");
  stiffer.replace(stiffer.find("1E7 100"), 7, "1E7 3000");
  spill(dir / "stiffer.dat", stiffer);
  spill(dir / "s.combo",
        "case S slender.dat\ncase P slender.dat pattern\ncombination C = S + P\n");
  Shell run = shell(dir, kCombine + " s.combo");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("  S  slender.dat; 2 significant digits to trust (WARNING: fewer than 3)\n"),
            std::string::npos) << run.out;
  EXPECT_NE(run.out.find("  P  slender.dat, patterned: j2; 2 significant digits to trust "
                         "(WARNING: fewer than 3)\n"),
            std::string::npos) << run.out;
  // The checker's own warning for each case, with its name.
  EXPECT_NE(run.err.find("slender.dat:2:8: warning: case S: only 2 significant digits"),
            std::string::npos) << run.err;
  EXPECT_NE(run.err.find("slender.dat:2:8: warning: case P: only 2 significant digits"),
            std::string::npos) << run.err;

  spill(dir / "t.combo",
        "case G stiffer.dat\ncase H stiffer.dat\ncombination C = G - 0.9 H\n"
        "combination D = G + H\n");
  run = shell(dir, kCombine + " t.combo --json");
  EXPECT_EQ(run.status, 0) << run.err;
  // Each case alone keeps 3 digits and is not warned of; C keeps 2, D all of
  // them that the tables show beyond its cases' rounding.
  EXPECT_EQ(run.err.find("case G: only"), std::string::npos) << run.err;
  // The JSON field after a case's or a combination's name.
  const auto digits_after = [&](const std::string& name) {
    const std::size_t at = run.out.find("{\"name\": \"" + name + "\"");
    const std::size_t field = run.out.find("\"trusted_digits\": ", at);
    if (at == std::string::npos || field == std::string::npos) return std::string("none");
    return run.out.substr(field + 18, 1);
  };
  EXPECT_EQ(digits_after("G"), "3") << run.out.substr(0, 400);
  EXPECT_EQ(digits_after("C"), "2");
  EXPECT_NE(run.err.find("t.combo:3:13: warning: combination C keeps only 2 significant digits"),
            std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("combination D keeps"), std::string::npos) << run.err;
}

// A combination whose every bound the printed digits hide still trusts no
// more digits than its largest bound gives: SLS = G + Q + 0.6 T of the
// portal, its largest bound 1.19E-06 of the largest translation (joint 4's
// NX, the sum of each case's difference from its double-precision solution
// times |factor|), leaves floor(log10(5 / 1.19E-06)) = floor(6.62) = 6
// digits, not 7; the text and the document say the same.
TEST_F(Folder, TheDigitsOfABoundThePrintedDigitsHide) {
  examples();
  fs::copy_file(kExamples / "portal.combo", dir / "portal.combo");
  Shell run = shell(dir, kCombine + " portal.combo");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::size_t sls = run.out.find("\nCombination SLS = ");
  ASSERT_NE(sls, std::string::npos);
  EXPECT_NE(run.out.find("Trust: every error bound within the printed digits; 6 significant "
                         "digits by the largest bound, 1.19E-06 of the largest translation, "
                         "at joint 4's NX\n",
                         sls),
            std::string::npos)
      << run.out.substr(sls, 3000);
  run = shell(dir, kCombine + " portal.combo --json");
  const std::size_t at = run.out.find("{\"name\": \"SLS\"");
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(run.out.substr(run.out.find("\"trusted_digits\": ", at) + 18, 1), "6");
}

}  // namespace
