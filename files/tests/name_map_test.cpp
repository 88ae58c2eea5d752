// The map of names: what pframe-model writes is read back number for
// number, and every mistake is an error at the line and column of the word
// it concerns.
#include "files/name_map.h"

#include <gtest/gtest.h>

namespace {

using audit::MapError;
using audit::NameMap;

TEST(NameMap, ReadsWhatTheModellerWrites) {
  // CR LF ends, comments, a hinged joint and a cut member.
  const std::string text =
      "# written by pframe-model from office.frame\r\n"
      "units kN m   # the model's\r\n"
      "profile 225 listed 234\r\n"
      "joint A0 1\r\n"
      "joint B2 8 9\r\n"
      "\tjoint  B1_C1_1\t20\r\n"
      "member B1_C1 11 12 13\r\n"
      "case G office-G.dat\r\n";
  std::vector<MapError> errors;
  const NameMap map = NameMap::read(text, errors);
  ASSERT_TRUE(errors.empty()) << errors.front().message;
  EXPECT_EQ(map.units(), "kN m");
  EXPECT_EQ(map.joint(1), "A0");
  EXPECT_EQ(map.joint(9), "B2");  // the hinge's joint, by its place
  EXPECT_EQ(map.joint_label(8), "B2");
  EXPECT_EQ(map.joint_label(9), "");  // drawn where B2's name stands already
  EXPECT_EQ(map.joint(20), "B1_C1_1");
  EXPECT_EQ(map.joint(2), "");
  for (int piece : {11, 12, 13}) EXPECT_EQ(map.member(piece), "B1_C1");
  EXPECT_EQ(map.member(1), "");
  ASSERT_EQ(map.cases().size(), 1u);
  EXPECT_EQ(map.cases()[0].second, "office-G.dat");
  EXPECT_EQ(map.joints().at(9).line, 5);
  EXPECT_EQ(map.joints().at(9).column, 12);
  EXPECT_EQ(audit::with_name(9, map.joint(9)), "9 (B2)");
  EXPECT_EQ(audit::with_name(2, map.joint(2)), "2");
}

TEST(NameMap, EachMistakeAtItsLineAndColumn) {
  struct Case {
    const char* line;  // the map's second line, after "joint A 1"
    int column;
    const char* says;
  };
  const Case cases[] = {
      {"beam X 2", 1, "'beam' is no statement of a map"},
      {"joint 2B 2", 7, "'2B' is not a name"},
      {"joint", 6, "a joint without its name"},
      {"joint B", 8, "joint B without a number"},
      {"joint B 2 x", 11, "'x' is not a joint number"},
      {"joint B 0", 9, "'0' is not a joint number"},
      {"joint B -3", 9, "'-3' is not a joint number"},
      {"joint B 1", 9, "joint 1 is A on line 1 already"},
      {"joint B 4 4", 11, "joint 4 is given twice on the line"},
      {"joint A 5", 7, "joint A is named on line 1 already"},
      {"member A 1 1", 12, "member 1 is given twice"},
      {"case G", 7, "a case without its data file"},
      {"case G g.dat pattern", 14, "one word too many"},
      {"profile 225 of 234", 9, "a profile is 'profile N listed N'"},
      {"profile many listed 234", 9, "'many' is not a whole number"},
      {"units   # none", 6, "units without words"},
  };
  for (const Case& c : cases) {
    std::vector<MapError> errors;
    NameMap::read(std::string("joint A 1\n") + c.line + "\n", errors);
    ASSERT_EQ(errors.size(), 1u) << c.line;
    EXPECT_EQ(errors[0].line, 2) << c.line;
    EXPECT_EQ(errors[0].column, c.column) << c.line;
    EXPECT_NE(errors[0].message.find(c.says), std::string::npos)
        << c.line << ": " << errors[0].message;
  }
  // A member may share a joint's name and number: they are two sets.
  std::vector<MapError> errors;
  const NameMap map = NameMap::read("joint A 1\nmember A 1\n", errors);
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(map.member(1), "A");
}

}  // namespace
