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
  // A name longer than pframe types in (12 characters with .DAT) is named,
  // not written.
  spill(dir / "portal.combo",
        std::string(kPortalPlan) + "combination LONGER_NAME = G + W\n");
  const Shell run = shell(dir, kCombine + " portal.combo --data out");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("combination LONGER_NAME: not written: its file name "
                         "LONGER_NAME.DAT has 15 characters"),
            std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "out" / "LONGER_NAME.DAT"));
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
