// The data file of a combination, run by pframe itself: its tables are the
// combination's, within the rounding of both; a name pframe cannot type in
// is named, not written.
#include <algorithm>
#include <cmath>
#include <string>

#include "combine/tests/pframe_tables.h"

namespace {

using namespace combine_test;

TEST_F(Folder, PframeOnTheDataFileOfACombinationGivesItsTables) {
  examples();
  // A name longer than pframe types in (12 characters with .DAT) is
  // written: pframe takes it from its command line, whose 80 characters
  // hold "NAME.DAT NAME.OUT" for a file name of up to 39 characters; one
  // of 40 is named, not written.
  const std::string longest(35, 'L'), beyond(36, 'B');
  spill(dir / "portal.combo", std::string(kPortalPlan) +
                                  "combination ULS_wind_left = G + W\n"
                                  "combination " + longest + " = G + W\n"
                                  "combination " + beyond + " = G + W\n");
  const Shell run = shell(dir, kCombine + " portal.combo --data out");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("combination " + beyond + ": not written: its file name " +
                         beyond + ".DAT has 40 characters"),
            std::string::npos) << run.out;
  EXPECT_FALSE(fs::exists(dir / "out" / (beyond + ".DAT")));
  for (const std::string& name : {std::string("ULS_wind_left"), longest}) {
    ASSERT_TRUE(fs::exists(dir / "out" / (name + ".DAT"))) << name;
    const Shell p = shell(dir / "out", "printf '\\n\\n' | " + kPframe + " " + name +
                                           ".DAT " + name + ".OUT");
    EXPECT_EQ(p.status, 0) << p.out;
    const Tables own = tables_in(slurp(dir / "out" / (name + ".OUT")));
    const Tables combined = tables_in(run.out, run.out.find("Combination " + name + " ="));
    EXPECT_EQ(own.forces.size(), 4u) << name;
    // G + W: the sum of two cases, rounded once by either.
    for (std::size_t r = 0; r < own.forces.size() && r < combined.forces.size(); ++r)
      for (std::size_t k = 1; k < own.forces[r].size(); ++k)
        EXPECT_LE(std::fabs(std::stod(own.forces[r][k]) - std::stod(combined.forces[r][k])),
                  2 * std::max(last_unit(own.forces[r][k]), last_unit(combined.forces[r][k])))
            << name;
  }
  for (const auto& [name, terms] : kPortalTerms) {
    ASSERT_TRUE(fs::exists(dir / "out" / (name + ".DAT"))) << name;
    const std::string data = slurp(dir / "out" / (name + ".DAT"));
    // CR LF throughout, as pframe's own files.
    EXPECT_EQ(std::count(data.begin(), data.end(), '\n'),
              std::count(data.begin(), data.end(), '\r'));
    const Tables own = tables_in(pframe_result(dir / "out", name + ".DAT"));
    const Tables combined = tables_in(run.out, run.out.find("Combination " + name + " ="));
    ASSERT_EQ(own.displacement.size(), 5u) << name;
    ASSERT_EQ(own.forces.size(), 4u) << name;
    // Both round the same sum once, each from its own single-precision
    // solution: within a unit of the last digit of either, and the cases'
    // rounding carried through the factors.
    double factors = 0;
    for (const Factored& t : terms) factors += std::fabs(t.factor);
    for (auto member : {&Tables::displacement, &Tables::forces}) {
      ASSERT_EQ((own.*member).size(), (combined.*member).size()) << name;
      for (std::size_t r = 0; r < (own.*member).size(); ++r)
        for (std::size_t k = 1; k < (own.*member)[r].size(); ++k) {
          const std::string& a = (own.*member)[r][k];
          const std::string& b = (combined.*member)[r][k];
          const double unit = std::max(last_unit(a), last_unit(b));
          EXPECT_LE(std::fabs(std::stod(a) - std::stod(b)),
                    (factors + 2) / 2 * unit * (1 + 1e-9))
              << name << " row " << r + 1 << " column " << k << ": pframe "
              << a << ", combined " << b;
        }
    }
  }
}

}  // namespace
