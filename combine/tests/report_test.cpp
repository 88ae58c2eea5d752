// The report's forms: a factor written as pframe reads it back, and a
// finding as the checker writes it. The factor of bits 0x15ae43fd (typed
// 7.0385307E-26) has the shortest text 7.038531E-26, which pframe's reader
// takes for its neighbour (the double nearest to it is their midpoint
// exactly, and the tie goes to the even neighbour); one digit more reads
// back.
#include <string>

#include "combine/cli.h"
#include "combine/tests/support.h"

namespace {

using namespace combine_test;

TEST_F(Folder, AFactorIsWrittenAsItReadsBack) {
  examples();
  spill(dir / "tiny.combo", "case G dead.dat\ncombination C = 7.0385307e-26 G\n");
  const std::string plan = (dir / "tiny.combo").string();
  std::string out, err;
  ASSERT_EQ(combine::run({plan, "--csv", (dir / "csv").string()}, out, err), 0) << err;
  EXPECT_NE(out.find("\nCombination C = 7.0385307e-26 G\n"), std::string::npos) << out;
  EXPECT_NE(slurp(dir / "csv" / "combinations.csv").find("\nC,7.0385307e-26 G,no,"),
            std::string::npos);
  out.clear();
  ASSERT_EQ(combine::run({plan, "--json"}, out, err), 0) << err;
  EXPECT_NE(out.find("{\"factor\": 7.0385307e-26, \"case\": \"G\"}"), std::string::npos)
      << out.substr(0, 600);
  EXPECT_EQ(out.find("7.038531e-26"), std::string::npos);
}

// A finding in the JSON document is the object pframe-check writes a line
// of: the same fields in the same form. Case W of line 2 starts at column
// 6 ("case W ...").
TEST_F(Folder, AFindingInTheDocumentIsTheCheckersObject) {
  examples();
  spill(dir / "w.combo", "case G dead.dat\ncase W wind.dat\ncombination C = G\n");
  const std::string plan = (dir / "w.combo").string();
  std::string out, err;
  ASSERT_EQ(combine::run({plan, "--json"}, out, err), 0) << err;
  EXPECT_NE(out.find("\"findings\": [\n  {\"file\":\"" + plan +
                     "\",\"line\":2,\"column\":6,\"severity\":\"warning\","
                     "\"code\":\"unused-case\",\"message\":\"case W is in no "
                     "combination\"}]}\n"),
            std::string::npos)
      << out;
}

}  // namespace
