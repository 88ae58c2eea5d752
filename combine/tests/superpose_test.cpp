// Combinations against pframe's own result files of their cases: each value
// the factored sum of the cases' printed values, and under a patterned case
// the sum of the units that raise (or lower) it, within the rounding of
// every printed digit.
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "combine/tests/pframe_tables.h"

namespace {

using namespace combine_test;

// A combination's printed tables against the factored sums of its cases'
// printed values: within half a unit of each case's last digit times
// |factor|, and half a unit of the combination's own, which is
// (sum |factor| + 1) / 2 units where they print to the same digit.
void expect_factored_sums(const Tables& combined,
                          const std::vector<Tables>& cases,
                          const std::vector<Factored>& terms,
                          const std::string& name) {
  const auto check = [&](auto member) {
    const auto& rows = combined.*member;
    for (const Tables& c : cases) ASSERT_EQ((c.*member).size(), rows.size()) << name;
    for (std::size_t r = 0; r < rows.size(); ++r)
      for (std::size_t k = 1; k < rows[r].size(); ++k) {
        double sum = 0, bound = last_unit(rows[r][k]) / 2;
        for (std::size_t t = 0; t < terms.size(); ++t) {
          const std::string& v = (cases[t].*member)[r][k];
          sum += terms[t].factor * std::stod(v);
          bound += std::fabs(terms[t].factor) * last_unit(v) / 2;
        }
        EXPECT_LE(std::fabs(std::stod(rows[r][k]) - sum), bound * (1 + 1e-9))
            << name << " row " << rows[r][0] << " column " << k << ": "
            << rows[r][k] << " against " << sum;
      }
  };
  check(&Tables::displacement);
  check(&Tables::forces);
}

TEST_F(Folder, PortalCombinationsAreFactoredSumsOfPframesResults) {
  examples();
  spill(dir / "portal.combo", kPortalPlan);
  const Shell run = shell(dir, kCombine + " portal.combo");
  ASSERT_EQ(run.status, 0) << run.err;
  std::map<std::string, Tables> results;
  for (const char* f : {"dead.dat", "imposed.dat", "wind.dat", "warming.dat"})
    results[f] = tables_in(pframe_result(dir, f));
  ASSERT_EQ(results["dead.dat"].displacement.size(), 5u);
  ASSERT_EQ(results["dead.dat"].forces.size(), 4u);
  for (const auto& [name, terms] : kPortalTerms) {
    const std::size_t at = run.out.find("Combination " + name + " =");
    ASSERT_NE(at, std::string::npos) << name;
    std::vector<Tables> cases;
    for (const Factored& t : terms) cases.push_back(results[t.file]);
    expect_factored_sums(tables_in(run.out, at), cases, terms, name);
  }
}

// The same with Q patterned, as examples/portal.combo has it: its units are
// member 2's record and member 3's two, each run by pframe as a data file of
// its own. The largest value adds each unit's factored value where it is
// positive, the smallest where it is negative.
TEST_F(Folder, PatternedPortalAgainstPframesResultsOfTheUnits) {
  examples();
  fs::copy_file(kExamples / "portal.combo", dir / "portal.combo");
  const std::string imposed = slurp(dir / "imposed.dat");
  std::vector<std::string> lines;
  std::istringstream in(imposed);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_EQ(lines.size(), 8u);
  const auto unit_file = [&](const std::string& counts, std::vector<std::size_t> records) {
    std::string out = counts + "\n";
    for (std::size_t k = 1; k < 5; ++k) out += lines[k] + "\n";
    for (std::size_t r : records) out += lines[r] + "\n";
    return out;
  };
  spill(dir / "m2.dat", unit_file("4 5 1 0 1", {5}));
  spill(dir / "m3.dat", unit_file("4 5 1 0 2", {6, 7}));
  const Shell run = shell(dir, kCombine + " portal.combo");
  ASSERT_EQ(run.status, 0) << run.err;
  std::map<std::string, Tables> results;
  for (const char* f : {"dead.dat", "wind.dat", "warming.dat", "m2.dat", "m3.dat"})
    results[f] = tables_in(pframe_result(dir, f));
  struct Row {
    const char* name;
    std::vector<Factored> fixed;
    double pattern;  // the factor of Q
  } rows[] = {
      {"ULS1", {{1.35, "dead.dat"}}, 1.5},
      {"ULS2", {{1.35, "dead.dat"}, {1.5, "wind.dat"}}, 1.05},
      {"SLS", {{1, "dead.dat"}, {0.6, "warming.dat"}}, 1},
  };
  for (const Row& r : rows) {
    const std::size_t at = run.out.find(std::string("Combination ") + r.name + " =");
    ASSERT_NE(at, std::string::npos) << r.name;
    const std::size_t low = run.out.find("The smallest values", at);
    ASSERT_NE(low, std::string::npos) << r.name;
    for (const bool largest : {true, false}) {
      const Tables combined = tables_in(run.out, largest ? at : low);
      for (auto member : {&Tables::displacement, &Tables::forces}) {
        const auto& rows_c = combined.*member;
        ASSERT_EQ(rows_c.size(), (results["dead.dat"].*member).size()) << r.name;
        for (std::size_t i = 0; i < rows_c.size(); ++i)
          for (std::size_t k = 1; k < rows_c[i].size(); ++k) {
            double sum = 0, bound = last_unit(rows_c[i][k]) / 2;
            for (const Factored& t : r.fixed) {
              const std::string& v = (results[t.file].*member)[i][k];
              sum += t.factor * std::stod(v);
              bound += std::fabs(t.factor) * last_unit(v) / 2;
            }
            for (const char* u : {"m2.dat", "m3.dat"}) {
              const std::string& v = (results[u].*member)[i][k];
              const double part = r.pattern * std::stod(v);
              if (largest ? part > 0 : part < 0) sum += part;
              bound += std::fabs(r.pattern) * last_unit(v) / 2;
            }
            EXPECT_LE(std::fabs(std::stod(rows_c[i][k]) - sum), bound * (1 + 1e-9))
                << r.name << (largest ? " largest" : " smallest") << " row " << i + 1
                << " column " << k << ": " << rows_c[i][k] << " against " << sum;
          }
      }
    }
  }
}

}  // namespace
