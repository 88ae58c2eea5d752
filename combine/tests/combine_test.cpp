// pframe-combine against what does not come from it: the closed forms of
// continuous beams under dead and patterned imposed load, pframe's own
// result files of the cases and of the combinations' data files, and
// findings whose lines and columns are counted by hand on the fixtures.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "combine/cli.h"
#include "combine/marks.h"
#include "combine/parallel.h"
#include "combine/plan.h"
#include "combine/results.h"
#include "combine/study.h"

namespace {

namespace fs = std::filesystem;

const fs::path kRoot = PFRAME_SOURCE;
const fs::path kExamples = kRoot / "examples";

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void spill(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

struct Shell {
  int status = -1;
  std::string out, err;
};

// `line` run by the shell in `dir`, its streams caught in files beside it.
Shell shell(const fs::path& dir, const std::string& line) {
  const fs::path out = dir.parent_path() / (dir.filename().string() + ".out");
  const fs::path err = dir.parent_path() / (dir.filename().string() + ".err");
  const std::string command = "cd '" + dir.string() + "' && " + line + " >'" +
                              out.string() + "' 2>'" + err.string() + "'";
  const int raw = std::system(command.c_str());
  Shell s;
  s.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  s.out = slurp(out);
  s.err = slurp(err);
  return s;
}

const std::string kCombine = std::string("'") + COMBINE_BINARY + "'";
const std::string kPframe = std::string("'") + PFRAME_BINARY + "'";

class Folder : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/combine_test_XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    top = name;
    dir = top / "work";
    fs::create_directory(dir);
  }
  void TearDown() override { fs::remove_all(top); }
  void examples() {
    for (const char* f : {"dead.dat", "imposed.dat", "wind.dat", "warming.dat"})
      fs::copy_file(kExamples / f, dir / f);
  }
  fs::path top, dir;
};

// ---------------------------------------------------------------------------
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

// The workers hand back results far beyond what a pipe holds (64 KiB):
// each job's result, 200 KB of bytes made from its number, must come back
// whole at its own index, and be made in a worker, not done again here
// (which would give the same bytes, only slowly). The worker says which
// process made it.
TEST(Workers, ResultsBeyondAPipeComeBackWholeFromTheWorkers) {
  const pid_t here = ::getpid();
  const auto bytes_of = [](std::size_t j) {
    std::string r(200000, '\0');
    for (std::size_t k = 0; k < r.size(); ++k)
      r[k] = static_cast<char>((j * 131 + k * 7) % 251);
    return r;
  };
  const auto job = [&](std::size_t j) {
    const pid_t maker = ::getpid();
    return std::string(reinterpret_cast<const char*>(&maker), sizeof maker) +
           bytes_of(j);
  };
  const std::size_t jobs = 20;
  const std::vector<std::string> results = combine::run_jobs(jobs, job, 4);
  ASSERT_EQ(results.size(), jobs);
  for (std::size_t j = 0; j < jobs; ++j) {
    ASSERT_EQ(results[j].size(), sizeof(pid_t) + 200000) << j;
    pid_t maker;
    std::memcpy(&maker, results[j].data(), sizeof maker);
    EXPECT_NE(maker, here) << "job " << j << " was done again here";
    EXPECT_TRUE(results[j].compare(sizeof(pid_t), std::string::npos,
                                   bytes_of(j)) == 0)
        << j;
  }
}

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

// ---------------------------------------------------------------------------
// The tables of a report or a result file.

struct Tables {
  std::vector<std::vector<std::string>> displacement, forces;
};

// The rows under the first displacement and end-force headings at or after
// `from` in `text`.
Tables tables_in(const std::string& text, std::size_t from = 0) {
  Tables t;
  std::istringstream in(text.substr(from));
  std::string line;
  std::vector<std::vector<std::string>>* into = nullptr;
  bool both = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string x; words >> x;) w.push_back(x);
    if (w.size() == 4 && w[0] == "I" && w[1] == "NX") {
      if (!t.displacement.empty()) break;
      into = &t.displacement;
      continue;
    }
    if (w.size() == 7 && w[0] == "I" && w[1] == "NI") {
      into = &t.forces;
      both = true;
      continue;
    }
    if (into == nullptr) continue;
    if (w.empty()) continue;
    const std::size_t n = into == &t.displacement ? 4 : 7;
    if (w.size() != n || w[0].find_first_not_of("0123456789") != std::string::npos) {
      if (both) break;
      into = nullptr;
      continue;
    }
    into->push_back(w);
  }
  return t;
}

// One unit of the last digit a printed value shows: .dddd E+ee, or three
// decimals.
double last_unit(const std::string& printed) {
  const std::size_t e = printed.find('E');
  if (e == std::string::npos) return 1e-3;
  return std::pow(10.0, std::stoi(printed.substr(e + 1)) - 4);
}

// pframe's own result file of `data` in `dir`, by its dialogue.
std::string pframe_result(const fs::path& dir, const std::string& data) {
  const Shell s = shell(dir, "printf '" + data + "\\r\\nRESULT.OUT\\r\\n' | " + kPframe);
  EXPECT_EQ(s.status, 0) << data << s.out;
  std::string text = slurp(dir / "RESULT.OUT");
  fs::remove(dir / "RESULT.OUT");
  return text;
}

struct Factored {
  double factor;
  std::string file;
};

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

// The portal of examples/ under G, Q, W and T, Q not patterned here: four
// combinations, the sum of factors from 2.5 to 3.9.
const char* kPortalPlan =
    "case G dead.dat\ncase Q imposed.dat\ncase W wind.dat\ncase T warming.dat\n"
    "combination ULS1 = 1.35 G + 1.5 Q\n"
    "combination ULS2 = 1.35 G + 1.5 W + 1.05 Q\n"
    "combination ULS3 = G - 1.5 W\n"
    "combination SLS = G + Q + 0.6 T\n";

const std::map<std::string, std::vector<Factored>> kPortalTerms = {
    {"ULS1", {{1.35, "dead.dat"}, {1.5, "imposed.dat"}}},
    {"ULS2", {{1.35, "dead.dat"}, {1.5, "wind.dat"}, {1.05, "imposed.dat"}}},
    {"ULS3", {{1, "dead.dat"}, {-1.5, "wind.dat"}}},
    {"SLS", {{1, "dead.dat"}, {1, "imposed.dat"}, {0.6, "warming.dat"}}},
};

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

namespace {

// ---------------------------------------------------------------------------
// Findings, each at the line and column counted by hand on its fixture (a
// column is the 1-based byte where the text it concerns starts). The data
// files are the portal's of examples/.

struct Expected {
  const char* file;  // whose place: the combination file or a case's
  int line, column;  // 0: the file as a whole
  const char* severity;
  const char* code;
  std::vector<const char*> words;
};

struct FindingFixture {
  const char* plan;
  int status;
  std::vector<Expected> findings;  // every one, in the order printed
};

// "FILE:LINE:COLUMN: SEVERITY: MESSAGE [CODE]".
struct Printed {
  std::string file;
  int line = 0, column = 0;
  std::string severity, message, code;
};

std::vector<Printed> printed_findings(const std::string& err) {
  std::vector<Printed> out;
  std::istringstream in(err);
  for (std::string line; std::getline(in, line);) {
    // The severity after the place, the code in brackets at the end.
    std::size_t sev = std::string::npos;
    std::string severity;
    for (const char* s : {": error: ", ": warning: ", ": note: "}) {
      const std::size_t at = line.find(s);
      if (at != std::string::npos && at < sev) sev = at, severity = s;
    }
    const std::size_t open = line.rfind(" [");
    if (sev == std::string::npos || open == std::string::npos || line.back() != ']' ||
        open < sev)
      continue;
    Printed p;
    p.severity = severity.substr(2, severity.size() - 4);
    p.message = line.substr(sev + severity.size(), open - sev - severity.size());
    p.code = line.substr(open + 2, line.size() - open - 3);
    // FILE, FILE:LINE or FILE:LINE:COLUMN.
    std::vector<std::string> parts;
    std::istringstream place(line.substr(0, sev));
    for (std::string part; std::getline(place, part, ':');) parts.push_back(part);
    if (parts.empty()) continue;
    p.file = parts[0];
    if (parts.size() > 1) p.line = std::stoi(parts[1]);
    if (parts.size() > 2) p.column = std::stoi(parts[2]);
    out.push_back(p);
  }
  return out;
}

// clang-format off
const FindingFixture kFindingFixtures[] = {
  {"case G dead.dat\ncombination C = 1.5 G + 2 X\n", 1,
   {{"f.combo", 2, 27, "error", "unknown-name", {"no case is named 'X'"}}}},
  {"case G dead.dat\ncombination C = G\nenvelope E = C D\n", 1,
   {{"f.combo", 3, 16, "error", "unknown-name", {"no combination is named 'D'"}}}},
  {"case G dead.dat\ncase G wind.dat\ncombination C = G\n", 1,
   {{"f.combo", 2, 6, "error", "repeated-name", {"'G' is named twice", "line 1"}}}},
  {"case G dead.dat\ncombination G = G\n", 1,
   {{"f.combo", 2, 13, "error", "repeated-name", {"'G' is named twice"}}}},
  {"case G dead.dat\ncombination C = 1.5x G\n", 1,
   {{"f.combo", 2, 17, "error", "not-a-number", {"'1.5x'", "REAL"}}}},
  {"case G dead.dat\ncombination C = 1,5 G\n", 1,
   {{"f.combo", 2, 17, "error", "not-a-number", {"'1,5'"}}}},
  // pframe's own code for a file it cannot open.
  {"case G nothere.dat\ncombination C = G\n", 1,
   {{"f.combo", 1, 8, "error", "1032", {"case G", "cannot open the data file"}}}},
  {"case G dead.dat\ncase W wind.dat\ncombination C = G\n", 0,
   {{"f.combo", 2, 6, "warning", "unused-case", {"case W is in no combination"}}}},
  {"case G dead.dat\ncombination C = G + G\n", 0,
   {{"f.combo", 2, 21, "warning", "repeated-term", {"case G stands twice", "factors add"}}}},
  {"case G dead.dat\ncombination C = G\nenvelope E = C C\n", 0,
   {{"f.combo", 3, 16, "warning", "repeated-term", {"combination C stands twice in envelope E"}}}},
  // "combination C = G +" is 19 bytes: the term it lacks would start at 20.
  {"case G dead.dat\ncombination C = G +\n", 1,
   {{"f.combo", 2, 20, "error", "statement", {"a term must follow '+'"}}}},
  {"case G dead.dat\nfrobnicate\ncombination C = G\n", 1,
   {{"f.combo", 2, 1, "error", "statement", {"'frobnicate' begins no statement"}}}},
  {"case G dead.dat\ncombination 2C = G\n", 1,
   {{"f.combo", 2, 13, "error", "name", {"'2C' is not a name"}}}},
  {"# no statement at all\n", 1,
   {{"f.combo", 0, 0, "error", "no-combination", {"no case"}}}},
  {"case G dead.dat\n", 1,
   {{"f.combo", 0, 0, "error", "no-combination", {"no combination"}}}},
  {"case G dead.dat\nunit S = 1 2\ncombination C = G\n", 1,
   {{"f.combo", 2, 1, "error", "unit", {"case G is not marked pattern"}}}},
  {"case Q imposed.dat pattern\nunit S = 2 9\ncombination C = Q\n", 1,
   {{"f.combo", 2, 12, "error", "unit", {"names member 9", "the frame has 4 members"}}}},
  {"case Q imposed.dat pattern\nunit S1 = 2\nunit S2 = 2\ncombination C = Q\n", 1,
   {{"f.combo", 3, 11, "error", "unit", {"member 2 is in unit S1 already (line 2)"}}}},
  // imposed.dat loads members 2 and 3 only.
  {"case Q imposed.dat pattern\nunit S = 1 2\ncombination C = Q\n", 0,
   {{"f.combo", 2, 10, "warning", "unloaded-unit", {"member 1 of unit S", "no member load in case Q"}}}},
  {"case G bare.dat pattern\ncombination C = G\n", 0,
   {{"f.combo", 1, 6, "warning", "unloaded-unit", {"case G is marked pattern but carries no load"}}}},
  // A case's own findings are pframe-check's, with the case's name:
  // "2 3 3 -12x" of line 6, the q at column 7.
  {"case G dead.dat\ncase H badq.dat\ncombination C = G + H\n", 1,
   {{"badq.dat", 6, 7, "error", "1236", {"case H", "'-12x' is not a number"}}}},
  // A value after the last of group 5 (line 5 of 34 bytes, a blank and 7)
  // is never read: a warning, and the run goes on.
  {"case G dead.dat\ncase H extra.dat\ncombination C = G + H\n", 0,
   {{"extra.dat", 5, 36, "warning", "dropped-value", {"case H", "'7'"}}}},
  // The slender member's case loses about a tenth of its fourth digit; G -
  // 0.9 H keeps a tenth of the values with 1.9 times the errors.
  {"case G slender.dat\ncase H slender.dat\ncombination C = G - 0.9 H\n", 0,
   {{"f.combo", 3, 13, "warning", "few-digits", {"combination C keeps only 2 significant digits"}}}},
};
// clang-format on

TEST_F(Folder, EveryFindingAtItsPlace) {
  examples();
  std::string dead = slurp(dir / "dead.dat");
  // No loads: PI PJ PN of 0 and nothing after group 5.
  std::string bare = dead.substr(0, dead.find("\n2 3 3 -12") + 1);
  bare.replace(0, 9, "4 5 0 0 0");
  spill(dir / "bare.dat", bare);
  std::string badq = dead;
  badq.replace(badq.find("2 3 3 -12") + 9, 0, "x");
  spill(dir / "badq.dat", badq);
  std::string extra = dead;
  const std::size_t line5 = extra.find("2E6 5E4  2E6 8E4  2E6 8E4  2E6 5E4");
  extra.replace(line5, extra.find('\n', line5) - line5,
                "2E6 5E4  2E6 8E4  2E6 8E4  2E6 5E4 7");
  spill(dir / "extra.dat", extra);
  // EI 3000 instead of 100: a member that keeps 3 digits on its own.
  std::string slender = slurp(kRoot / "plot" / "tests" / "data" / "slender.dat");
  slender.replace(slender.find("1E7 100"), 7, "1E7 3000");
  spill(dir / "slender.dat", slender);
  for (const FindingFixture& f : kFindingFixtures) {
    spill(dir / "f.combo", f.plan);
    const Shell run = shell(dir, kCombine + " f.combo");
    EXPECT_EQ(run.status, f.status) << f.plan << run.err;
    const std::vector<Printed> got = printed_findings(run.err);
    ASSERT_EQ(got.size(), f.findings.size()) << f.plan << run.err;
    for (std::size_t k = 0; k < got.size(); ++k) {
      const Expected& e = f.findings[k];
      const Printed& p = got[k];
      EXPECT_EQ(p.file, e.file) << f.plan << run.err;
      EXPECT_EQ(p.line, e.line) << f.plan << run.err;
      EXPECT_EQ(p.column, e.column) << f.plan << run.err;
      EXPECT_EQ(p.severity, e.severity) << f.plan << run.err;
      EXPECT_EQ(p.code, e.code) << f.plan << run.err;
      for (const char* w : e.words)
        EXPECT_NE(p.message.find(w), std::string::npos) << w << " in " << p.message;
    }
  }
}

// The value tokens of a line of a data file: each with its 1-based column,
// up to the first word that is no number (the comment).
std::vector<std::pair<int, std::string>> values_of(const std::string& line) {
  std::vector<std::pair<int, std::string>> out;
  std::size_t at = 0;
  while (true) {
    at = line.find_first_not_of(' ', at);
    if (at == std::string::npos) break;
    const std::size_t end = std::min(line.find(' ', at), line.size());
    const std::string word = line.substr(at, end - at);
    if (word.find_first_not_of("0123456789.E+-") != std::string::npos) break;
    out.emplace_back(static_cast<int>(at + 1), word);
    at = end;
  }
  return out;
}

TEST_F(Folder, AFrameThatDiffersInAnyOneValueIsCaught) {
  examples();
  const std::string dead = slurp(dir / "dead.dat");
  std::vector<std::string> lines;
  std::istringstream in(dead);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  // Each member end moved to another joint that keeps every free joint on
  // some member: the frame stays one that pframe solves.
  const char* kOtherEnd[] = {"5", "3", "1", "4", "2", "5", "1", "3"};
  struct Mutation {
    int line, column;
    std::string was, now;
    std::string file;  // the whole mutated file
  };
  std::vector<Mutation> mutations;
  for (int l = 2; l <= 5; ++l) {
    const auto values = values_of(lines[static_cast<std::size_t>(l - 1)]);
    for (std::size_t k = 0; k < values.size(); ++k) {
      const auto& [column, was] = values[k];
      std::string now;
      if (l == 2) now = was == "0" ? "1" : "0";       // a restraint code
      if (l == 3) now = kOtherEnd[k];                  // a member end
      if (l == 4) now = was + ".5";                    // a coordinate
      if (l == 5) now = was == "5E4" ? "6E4" : "3E6";  // EA or EI
      std::vector<std::string> changed = lines;
      changed[static_cast<std::size_t>(l - 1)].replace(
          static_cast<std::size_t>(column - 1), was.size(), now);
      std::string file;
      for (const std::string& c : changed) file += c + "\n";
      mutations.push_back({l, column, was, now, file});
    }
  }
  ASSERT_EQ(mutations.size(), 15u + 8u + 10u + 8u);
  // MI and MJ: a brace from joint 2 to joint 4 (a fifth member), a sixth
  // joint held in every direction and on no member.
  {
    std::vector<std::string> more = lines;
    more[0].replace(0, 1, "5");
    more[2].insert(values_of(more[2]).back().first + 1, "  2 4");
    more[4].insert(values_of(more[4]).back().first + 3, "  2E6 8E4");
    std::string file;
    for (const std::string& c : more) file += c + "\n";
    mutations.push_back({1, 1, "4", "5", file});
    more = lines;
    more[0].replace(2, 1, "6");
    more[1].insert(values_of(more[1]).back().first, "  0 0 0");
    more[3].insert(values_of(more[3]).back().first, "  9 0");
    file.clear();
    for (const std::string& c : more) file += c + "\n";
    mutations.push_back({1, 3, "5", "6", file});
  }
  spill(dir / "f.combo", "case G dead.dat\ncase H other.dat\ncombination C = G + H\n");
  for (const Mutation& m : mutations) {
    spill(dir / "other.dat", m.file);
    const Shell run = shell(dir, kCombine + " f.combo");
    const std::string what = std::to_string(m.line) + ":" + std::to_string(m.column) +
                             " " + m.was + " -> " + m.now + "\n" + m.file + run.err;
    EXPECT_EQ(run.status, 1) << what;
    const std::vector<Printed> got = printed_findings(run.err);
    const auto differs = std::find_if(got.begin(), got.end(), [](const Printed& p) {
      return p.code == "frame-differs";
    });
    ASSERT_NE(differs, got.end()) << what;
    EXPECT_EQ(differs->file, "other.dat") << what;
    EXPECT_EQ(differs->line, m.line) << what;
    EXPECT_EQ(differs->column, m.column) << what;
    EXPECT_EQ(differs->severity, "error") << what;
    // Both files at their places: the value here and the one in dead.dat.
    EXPECT_NE(differs->message.find("'" + m.now + "' here and '" + m.was + "' in dead.dat:" +
                                    std::to_string(m.line) + ":" + std::to_string(m.column)),
              std::string::npos)
        << what;
  }
  // The same values written otherwise are the same frame.
  std::string same = dead;
  same.replace(same.find("0 0  0 4  3 4"), 13, "0.0 0  0 4.0  3 4E0");
  same.replace(same.find("2E6 5E4"), 7, "2.0E6 50000");
  spill(dir / "other.dat", same);
  const Shell run = shell(dir, kCombine + " f.combo");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
}

}  // namespace

namespace {

// ---------------------------------------------------------------------------
// The command line: its statuses, and the files it will not replace.

TEST_F(Folder, ExitStatuses) {
  examples();
  fs::copy_file(kExamples / "portal.combo", dir / "portal.combo");
  std::string loose = slurp(dir / "dead.dat");
  // Both feet free in every direction: the frame floats.
  loose.replace(0, loose.find('\n') + 1, "4 5 2 0 2\n");
  loose.replace(loose.find("0 0 0  1 1 1  1 1 1  1 1 1  0 0 0"), 33,
                "1 1 1  1 1 1  1 1 1  1 1 1  1 1 1");
  spill(dir / "loose.dat", loose);
  spill(dir / "loose.combo", "case G loose.dat\ncombination C = G\n");
  spill(dir / "mine.txt", "my own notes\n");
  struct Row {
    const char* line;
    int status;
    const char* err;  // words of the standard error; "" for none at all
  } rows[] = {
      {"portal.combo", 0, ""},
      {"portal.combo --json --csv tables -o report.json", 0, ""},
      {"-- portal.combo", 0, ""},
      {"", 2, "no combination file"},
      {"--frobnicate portal.combo", 2, "unknown option --frobnicate"},
      {"portal.combo portal.combo", 2, "more than one combination file"},
      {"portal.combo -o", 2, "-o needs a name"},
      {"portal.combo -o a -o b", 2, "-o given twice"},
      {"portal.combo --jobs 0", 2, "--jobs needs a number"},
      {"portal.combo -o mine.txt", 2, "will not write mine.txt: it exists and was not written by pframe-combine"},
      {"portal.combo -o dead.dat", 2, "which this run reads"},
      {"portal.combo -o portal.combo", 2, "which this run reads"},
      {"portal.combo -o .", 2, "it is a folder"},
      {"portal.combo --csv mine.txt", 2, "it is not a folder"},
      {"portal.combo --svg mine.txt", 2, "was not written by pframe-combine"},
      {"portal.combo -o same.svg --svg same.svg", 2, "same.svg is named for two outputs"},
      {"portal.combo -o envelopes.txt --svg ./envelopes.txt", 2, "named for two outputs"},
      {"portal.combo --svg envelopes.svg -o envelopes.txt", 0, ""},
      {"portal.combo --svg envelopes.svg -o envelopes.txt", 0, ""},
      {"nothere.combo", 1, "cannot open the combination file"},
      {"loose.combo", 1, "loose.dat:"},
      {"portal.combo -o no/such/folder/report.txt", 1, "cannot write"},
      {"portal.combo -o /dev/full", 1, "/dev/full"},
  };
  for (const Row& r : rows) {
    const Shell run = shell(dir, kCombine + " " + r.line);
    EXPECT_EQ(run.status, r.status) << r.line << "\n" << run.err;
    if (*r.err == 0)
      EXPECT_EQ(run.err, "") << r.line;
    else
      EXPECT_NE(run.err.find(r.err), std::string::npos) << r.line << "\n" << run.err;
    // A refusal comes before anything is written.
    if (r.status == 2) {
      EXPECT_EQ(run.out, "") << r.line;
    }
  }
  EXPECT_EQ(slurp(dir / "mine.txt"), "my own notes\n");
  EXPECT_EQ(slurp(dir / "dead.dat"), slurp(kExamples / "dead.dat"));
  EXPECT_EQ(slurp(dir / "portal.combo"), slurp(kExamples / "portal.combo"));
}

TEST_F(Folder, ReplacesOnlyWhatItMade) {
  examples();
  fs::copy_file(kExamples / "portal.combo", dir / "portal.combo");
  // Its own report is replaced, and so are its own tables and data files.
  ASSERT_EQ(shell(dir, kCombine + " portal.combo -o report.txt --csv t --data d").status, 0);
  spill(dir / "report.txt", slurp(dir / "report.txt") + "stale\n");
  ASSERT_EQ(shell(dir, kCombine + " portal.combo -o report.txt --csv t --data d").status, 0);
  EXPECT_EQ(slurp(dir / "report.txt").find("stale"), std::string::npos);
  // A file in its place that it did not make: nothing at all is written,
  // not even the files it may replace.
  fs::path table;
  for (const auto& e : fs::directory_iterator(dir / "t")) table = e.path();
  ASSERT_FALSE(table.empty());
  spill(table, "a,b\n1,2\n");
  spill(dir / "report.txt", slurp(dir / "report.txt") + "stale\n");
  const Shell run = shell(dir, kCombine + " portal.combo -o report.txt --csv t");
  EXPECT_EQ(run.status, 2) << run.err;
  EXPECT_NE(run.err.find("will not write"), std::string::npos) << run.err;
  EXPECT_EQ(slurp(table), "a,b\n1,2\n");
  EXPECT_NE(slurp(dir / "report.txt").find("stale"), std::string::npos);
  // A hand-written data file where a combination's would go.
  spill(dir / "d" / "ULS3.DAT", "1 2 0 1 0\n");
  EXPECT_EQ(shell(dir, kCombine + " portal.combo --data d").status, 2);
  EXPECT_EQ(slurp(dir / "d" / "ULS3.DAT"), "1 2 0 1 0\n");
}

// What stands in a folder, hidden files too, sorted.
std::vector<std::string> listing(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A file that takes the report's place while the report is written (held
// between its write and its move by the run's hook) is kept, whether
// nothing stood there at the check or an earlier report did; the run ends
// with 1, an output that cannot be written, and leaves nothing hidden.
TEST_F(Folder, AFileThatAppearsWhileItIsWrittenIsKept) {
  examples();
  fs::copy_file(kExamples / "portal.combo", dir / "portal.combo");
  const std::vector<std::string> before = listing(dir);
  const fs::path out = dir / "race.txt";
  const std::string older = std::string(combine::kTextMark) + "older\n";
  const std::string theirs = "my own notes\n";
  enum class Before { kNothing, kReport };
  enum class During { kNothing, kTheirs, kReport, kRemoved };
  const struct Row {
    Before before;
    During during;
    int status;
    const char* reason;  // words of the standard error; "" for none
  } rows[] = {
      {Before::kNothing, During::kNothing, 0, ""},
      {Before::kNothing, During::kTheirs, 1, "a file appeared there"},
      // Even a report of its own: it was not there at the check.
      {Before::kNothing, During::kReport, 1, "a file appeared there"},
      {Before::kReport, During::kNothing, 0, ""},
      {Before::kReport, During::kTheirs, 1, "no longer a file of pframe-combine"},
      {Before::kReport, During::kReport, 0, ""},
      {Before::kReport, During::kRemoved, 0, ""},
  };
  for (const Row& r : rows) {
    const std::string what = std::to_string(int(r.before)) + "/" + std::to_string(int(r.during));
    fs::remove(out);
    if (r.before == Before::kReport) spill(out, older);
    std::string there;  // what stands at the output before the move
    int paused = 0;
    const auto pause = [&](const std::string& path) {
      ++paused;
      EXPECT_EQ(path, out.string()) << what;
      if (r.during == During::kRemoved) fs::remove(out);
      if (r.during == During::kTheirs || r.during == During::kReport) {
        there = r.during == During::kTheirs ? theirs : older + "again\n";
        std::ofstream(out, std::ios::binary | std::ios::trunc) << there;
      }
    };
    std::string stdout_text, err;
    const int status = combine::run(
        {(dir / "portal.combo").string(), "--jobs", "1", "-o", out.string()},
        stdout_text, err, pause);
    EXPECT_EQ(paused, 1) << what;
    EXPECT_EQ(status, r.status) << what << "\n" << err;
    const std::string now = slurp(out);
    if (r.status == 0) {
      EXPECT_EQ(err, "") << what;
      EXPECT_EQ(now.rfind(combine::kTextMark, 0), 0u) << what;
      EXPECT_EQ(now.find("older"), std::string::npos) << what;
    } else {
      EXPECT_EQ(now, there) << what;
      EXPECT_NE(err.find("will not write " + out.string() + ": "), std::string::npos) << err;
      EXPECT_NE(err.find(r.reason), std::string::npos) << what << ": " << err;
      EXPECT_NE(err.find("it is left as it is"), std::string::npos) << err;
    }
    std::vector<std::string> after = before;
    after.push_back("race.txt");
    std::sort(after.begin(), after.end());
    EXPECT_EQ(listing(dir), after) << what;
  }
}

// A case file's name in UTF-8 stays that name in the JSON document, as in
// pframe-check's: "Tr\u00C3\u00A4ger" would be another name.
TEST_F(Folder, JsonKeepsANameInUtf8) {
  const std::string name = "Tr\xC3\xA4ger.dat";  // a with an umlaut: C3 A4
  fs::copy_file(kExamples / "dead.dat", dir / name);
  spill(dir / "beam.combo", "case G " + name + "\ncombination C = G\n");
  const Shell run = shell(dir, kCombine + " beam.combo --json");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("\"" + name + "\""), std::string::npos) << run.out.substr(0, 400);
  EXPECT_EQ(run.out.find("\\u00"), std::string::npos);
}

// The system allows a name of 255 bytes; the file written beside an output
// has a short name of its own, so a long output name is no obstacle.
TEST_F(Folder, LongOutputNames) {
  examples();
  fs::copy_file(kExamples / "portal.combo", dir / "portal.combo");
  const std::string report = std::string(246, 'r') + ".txt";
  const std::string svg = std::string(246, 's') + ".svg";
  ASSERT_EQ(report.size(), 250u);
  for (int round = 0; round < 2; ++round) {  // written, then replaced
    const Shell run = shell(dir, kCombine + " portal.combo -o " + report + " --svg " + svg);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(slurp(dir / report).rfind(combine::kTextMark, 0), 0u);
    EXPECT_EQ(slurp(dir / svg).rfind(combine::kSvgMark, 0), 0u);
    for (const std::string& name : listing(dir)) EXPECT_NE(name[0], '.') << name;
  }
}

TEST_F(Folder, HelpAndVersion) {
  const Shell version = shell(dir, kCombine + " --version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "pframe-combine " PFRAME_VERSION "\n");
  const Shell help = shell(dir, kCombine + " --help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(help.out.rfind("Usage: pframe-combine COMBINATIONS", 0), 0u);
  for (const char* w : {"-o FILE", "--json", "--csv DIR", "--svg FILE", "--data DIR",
                        "--jobs N", "--help", "--version", "Exit status: 0"})
    EXPECT_NE(help.out.find(w), std::string::npos) << w;
  // Every rule of the combination file, with its severity.
  for (const char* r : {"statement (error)", "unknown-name (error)", "repeated-name (error)",
                        "not-a-number (error)", "cannot-open (error)", "frame-differs (error)",
                        "unused-case (warning)", "few-digits (warning)"})
    EXPECT_NE(help.out.find(r), std::string::npos) << r;
}

}  // namespace

namespace {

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

}  // namespace
