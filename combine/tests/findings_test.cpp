// Every finding of a combination file and of its cases, each at the line
// and column counted by hand on its fixture.
#include <string>
#include <vector>

#include "combine/tests/support.h"

namespace {

using namespace combine_test;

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

}  // namespace
