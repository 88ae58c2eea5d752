// Each combination's elastic critical load factor and its second-order
// answer, on a cantilever column of two members (2 m each, EI 100) whose
// factors and sway have closed forms: pi^2 EI/(4 L^2 P) for a load P on its
// top, and under P and H across, with k^2 = P/EI, the foot moment
// H L tan(kL)/(kL) and the top's sway H (tan kL - kL)/(k^3 EI).
#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "combine/cli.h"
#include "rules/check.h"
#include "combine/tests/support.h"

namespace {

using namespace combine_test;

constexpr double kPi = std::numbers::pi;

const char* const kFrame =
    "0 0 0  1 1 1  1 1 1\n"
    "1 2  2 3\n"
    "0 0  0 2  0 4\n"
    "1E6 100  1E6 100\n";

// The number after `key` in `text`.
double after(const std::string& text, const std::string& key) {
  const std::size_t at = text.find(key);
  if (at == std::string::npos) return NAN;
  return std::stod(text.substr(at + key.size()));
}

class Column : public Folder {
 protected:
  void SetUp() override {
    Folder::SetUp();
    spill(dir / "gravity.dat", std::string("2 3 0 1 0\n") + kFrame + "3 0 -5 0\n");
    spill(dir / "wind.dat", std::string("2 3 0 1 0\n") + kFrame + "3 1 0 0\n");
    // Axial point loads at each member's middle: down on member 1 (its
    // lower half compressed), up on member 2 (member 1 and the lower half
    // of member 2 stretched).
    spill(dir / "axial.dat",
          std::string("2 3 2 0 2\n") + kFrame + "1 5 1 -10\n2 5 1 10\n");
    spill(dir / "c.combo",
          "case G gravity.dat\ncase W wind.dat\ncase A axial.dat pattern\n"
          "combination C = 1.5 G + W\ncombination P = A\n");
  }
};

// C: P = 7.5 on the top of L = 4, alpha_cr = pi^2 100/(4 16 7.5) = 2.056,
// a second-order analysis needed and a warning at its line; P: with only
// the unit that compresses (m1) the lower metre buckles as a cantilever of
// its own, pi^2 100/(4 10) = 24.67, and the stretching unit m2 is left out.
TEST_F(Column, FactorOfEachCombination) {
  std::string out, err;
  const std::string plan = (dir / "c.combo").string();
  ASSERT_EQ(combine::run({plan}, out, err), 0) << err;
  const double c = kPi * kPi * 100 / (4 * 16 * 7.5), p = kPi * kPi * 100 / 40;
  const std::size_t block = out.find("\nCombination C");
  EXPECT_NEAR(after(out.substr(block), "alpha_cr = ") / c, 1, 1e-3) << out;
  EXPECT_NE(out.find("a second-order analysis is needed"), std::string::npos);
  EXPECT_NE(out.find("WARNING: alpha_cr = 2.056 is below 10"), std::string::npos);
  const std::size_t pattern = out.find("\nCombination P");
  EXPECT_NEAR(after(out.substr(pattern), "alpha_cr = ") / p, 1, 1e-3);
  EXPECT_NE(out.find("units present that do work in its mode: A: m1\n", pattern),
            std::string::npos)
      << out.substr(pattern);
  // The checker's warning of case G alone (P = 5: pi^2 100/(4 16 5) =
  // 3.084), then the combination's at its line.
  const std::vector<Printed> found = printed_findings(err);
  ASSERT_EQ(found.size(), 2u) << err;
  EXPECT_EQ(found[0].code, "near-buckling");
  EXPECT_NE(found[0].message.find("case G: alpha_cr = 3.084"), std::string::npos);
  EXPECT_EQ(found[1].code, "near-buckling");
  EXPECT_EQ(found[1].line, 4);
  EXPECT_NE(found[1].message.find("combination C: alpha_cr = 2.056"), std::string::npos);

  out.clear(), err.clear();
  ASSERT_EQ(combine::run({plan, "--json", "--csv", (dir / "csv").string()}, out, err), 0);
  EXPECT_NEAR(after(out, "\"stability\": {\"status\": \"found\", \"alpha_cr\": ") / c,
              1, 1e-3);
  EXPECT_NE(out.find("\"consequence\": \"second-order\""), std::string::npos);
  const std::string csv = slurp(dir / "csv" / "stability.csv");
  EXPECT_NEAR(after(csv, "\nC,found,") / c, 1, 1e-3) << csv;
  EXPECT_NE(csv.find(",second-order,"), std::string::npos);
}

// A case's near-buckling warning is found apart from the rest of its check
// (beside the units' runs, or on threads where no unit is run): the case's
// findings are still the checker's own, in its order, whatever the number
// of workers, with a patterned case in the plan and without one.
TEST_F(Column, ACaseKeepsTheCheckersFindingsInTheirOrder) {
  // A joint load on the held foot (a note at its record's line) beside the
  // top load that brings G near buckling (the warning at member 2's line).
  spill(dir / "gravity.dat", std::string("2 3 0 2 0\n") + kFrame + "3 0 -5 0\n1 1 0 0\n");
  spill(dir / "plain.combo", "case G gravity.dat\ncase W wind.dat\ncombination C = 1.5 G + W\n");
  const audit::FileCheck check = audit::check_file((dir / "gravity.dat").string());
  std::vector<std::string> expected;
  for (const audit::Finding& f : check.findings)
    expected.push_back(std::to_string(f.where.line) + ":" + std::to_string(f.where.column) + " " +
                       std::string(f.rule->name) + " case G: " + f.message);
  ASSERT_GE(expected.size(), 2u);
  ASSERT_EQ(std::count_if(expected.begin(), expected.end(),
                          [](const std::string& f) { return f.find(" near-buckling ") != std::string::npos; }),
            1);
  for (const char* plan : {"c.combo", "plain.combo"})
    for (const char* jobs : {"1", "3"}) {
      std::string out, err;
      ASSERT_EQ(combine::run({(dir / plan).string(), "--jobs", jobs}, out, err), 0) << err;
      std::vector<std::string> got;
      for (const Printed& p : printed_findings(err))
        if (p.file.ends_with("gravity.dat"))
          got.push_back(std::to_string(p.line) + ":" + std::to_string(p.column) + " " + p.code +
                        " " + p.message);
      EXPECT_EQ(got, expected) << plan << " --jobs " << jobs << "\n" << err;
    }
}

// C to second order: P = 7.5, H = 1, L = 4: kL = 1.0954. The patterned
// combination is refused: second order does not superpose.
TEST_F(Column, SecondOrderAgainstTheClosedForm) {
  std::string out, err;
  const std::string plan = (dir / "c.combo").string();
  ASSERT_EQ(combine::run({plan, "--second-order", "--json"}, out, err), 0) << err;
  const double k = std::sqrt(7.5 / 100), kl = 4 * k;
  const double sway = (std::tan(kl) - kl) / (k * k * k * 100),
               foot = 4 * std::tan(kl) / kl;
  const std::size_t second = out.find("\"second_order\": {\"precision\": \"double\"");
  ASSERT_NE(second, std::string::npos) << out;
  const std::string s = out.substr(second);
  EXPECT_NEAR(after(s, "{\"joint\": 3, \"NX\": ") / sway, 1, 1e-5) << s;
  EXPECT_NEAR(std::fabs(after(s, "\"MI\": ")) / foot, 1, 1e-5);
  EXPECT_NE(out.find("\"refused\": \"it has a patterned case (A)"), std::string::npos);

  out.clear();
  ASSERT_EQ(combine::run({plan, "--second-order"}, out, err), 0);
  EXPECT_NE(out.find("Second order (P-Delta and P-delta), double precision: "),
            std::string::npos);
  // The envelope of C alone to second order, along the column: M at s from
  // the top is H sin(ks)/(k cos kL), 5.843 at s = 3 (member 1 at x = 1)
  // and 2.158 at s = 1 (member 2 at x = 1); the axial force's moment on
  // the cubic through the ends' motions gives 5.841 and 2.157.
  const std::size_t envelope = out.find("\nEnvelope ALL second order");
  ASSERT_NE(envelope, std::string::npos) << out;
  for (const auto& [member, s] : {std::pair{1, 3.0}, std::pair{2, 1.0}}) {
    const std::size_t table =
        out.find("Member " + std::to_string(member) + ",", envelope);
    const std::size_t row = out.find("\n    1.000 ", table);
    ASSERT_NE(row, std::string::npos);
    std::istringstream words(out.substr(row + 1, out.find('\n', row + 1) - row - 1));
    std::vector<std::string> w;
    for (std::string x; words >> x;) w.push_back(x);
    ASSERT_GE(w.size(), 10u);
    const double exact = std::sin(k * s) / (k * std::cos(kl));
    EXPECT_NEAR(std::fabs(std::stod(w[9])) / exact, 1, 0.002) << member << ": " << w[9];
  }
  // Drawn after the first-order envelope, under its own title, and each
  // combination's mode after them.
  out.clear();
  const std::string svg = (dir / "c.svg").string();
  ASSERT_EQ(combine::run({plan, "--second-order", "--svg", svg}, out, err), 0) << err;
  const std::string drawing = slurp(svg);
  for (const char* part : {"id=\"envelope-ALL-M\"", "id=\"envelope-ALL-second-order-M\"",
                           ">Envelope ALL second order: bending moment M",
                           "id=\"mode-C\"", "id=\"mode-P\""})
    EXPECT_NE(drawing.find(part), std::string::npos) << part;
  EXPECT_LT(drawing.find("envelope-ALL-M"), drawing.find("envelope-ALL-second-order-M"));
  EXPECT_NE(out.find("Support reactions, global axes (- where the joint is free), "
                     "second order"),
            std::string::npos);
}

}  // namespace
