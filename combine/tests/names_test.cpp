// The office example through the whole route with names: pframe-model
// writes the data files, the combination file and the map; pframe-combine
// labels what it reports by the model's names, which the map alone says
// (the numbers are looked up there, never assumed).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>

#include "combine/cli.h"
#include "combine/tests/support.h"

namespace combine_test {
namespace {

const std::string kModel = std::string("'") + MODEL_BINARY + "'";

class Office : public Folder {
 protected:
  void SetUp() override {
    Folder::SetUp();
    fs::copy_file(kExamples / "office.frame", dir / "office.frame");
    const Shell s = shell(dir, kModel + " office.frame");
    ASSERT_EQ(s.status, 0) << s.err;
    // The map's own numbers, its first a name.
    std::istringstream in(slurp(dir / "office.map"));
    for (std::string line; std::getline(in, line);) {
      std::istringstream words(line);
      std::string what, name;
      int n = 0;
      if (words >> what >> name >> n) (what == "joint" ? joint : member)[name] = n;
    }
  }
  // pframe-combine on the office's combination file, the report's text.
  std::string combine(std::vector<std::string> more, int expect = 0) {
    std::vector<std::string> words{(dir / "office.combo").string()};
    words.insert(words.end(), more.begin(), more.end());
    std::string out;
    err.clear();
    EXPECT_EQ(combine::run(words, out, err), expect) << err;
    return out;
  }
  std::string n(const std::string& name) {
    const auto& in = joint.count(name) ? joint : member;
    EXPECT_TRUE(in.count(name)) << name;
    return std::to_string(in.count(name) ? in.at(name) : -1);
  }
  std::map<std::string, int> joint, member;
  std::string err;
};

TEST_F(Office, MembersAndSupportsCarryTheirModelNames) {
  // The combination file names its map: nothing more to say.
  EXPECT_NE(slurp(dir / "office.combo").find("\nmap office.map\n"), std::string::npos);
  const std::string text = combine({"--csv", (dir / "csv").string(), "--svg",
                                    (dir / "env.svg").string()});
  // The first floor's beam, from A1 to B1 as the grid makes it.
  EXPECT_NE(text.find("\nMember " + n("A1_B1") + " (A1_B1), joints " + n("A1") +
                      " (A1) to " + n("B1") + " (B1), length 6.000\n"),
            std::string::npos)
      << text;
  // A reaction row of the envelope: the foot of axis B, its name beside
  // the number, the direction after it.
  EXPECT_TRUE(std::regex_search(text, std::regex("\n +" + n("B0") + "  B0    x +-?[0-9]")))
      << text;
  const std::string extremes = slurp(dir / "csv" / "envelope_extremes.csv");
  EXPECT_NE(extremes.find("envelope,member,name,quantity,"), std::string::npos);
  EXPECT_NE(extremes.find("\nULS," + n("A1_B1") + ",A1_B1,M,largest,"), std::string::npos)
      << extremes;
  const std::string reactions = slurp(dir / "csv" / "envelope_reactions.csv");
  for (const char* foot : {"A0", "B0", "C0"})
    EXPECT_NE(reactions.find("\nULS," + n(foot) + "," + foot + ",y,"), std::string::npos)
        << foot << "\n" << reactions;
  const std::string svg = slurp(dir / "env.svg");
  EXPECT_NE(svg.find("class=\"memberno\">A1_B1<"), std::string::npos);
  EXPECT_NE(svg.find("class=\"jointno\">B0<"), std::string::npos);

  const std::string json = combine({"--json"});
  EXPECT_NE(json.find("{\"member\": " + n("A1_B1") + ", \"name\": \"A1_B1\", \"length\""),
            std::string::npos);
  EXPECT_NE(json.find("{\"joint\": " + n("C0") + ", \"name\": \"C0\", \"direction\": \"x\""),
            std::string::npos);
}

TEST_F(Office, WithoutTheMapTheNumbersAlone) {
  std::string combo = slurp(dir / "office.combo");
  combo.erase(combo.find("map office.map\n"), 15);
  spill(dir / "office.combo", combo);
  const std::string text = combine({"--csv", (dir / "csv").string()});
  EXPECT_NE(text.find("\nMember " + n("A1_B1") + ", joints " + n("A1") + " to " + n("B1") +
                      ", length 6.000\n"),
            std::string::npos);
  EXPECT_EQ(text.find("(B0)"), std::string::npos);
  EXPECT_EQ(slurp(dir / "csv" / "reactions.csv").find(",name,"), std::string::npos);
  // --map gives it back.
  EXPECT_NE(combine({"--map", (dir / "office.map").string()}).find(" (A1_B1), joints "),
            std::string::npos);
}

TEST_F(Office, ABadMapIsAnErrorAtItsLineAndColumnAndNothingIsWritten) {
  std::string map = slurp(dir / "office.map");
  const std::size_t at = map.find("joint B1 ");
  ASSERT_NE(at, std::string::npos);
  const int line = 1 + static_cast<int>(std::count(map.begin(), map.begin() + at, '\n'));
  map.replace(at, 9, "joint B1 x");
  map += "member Z 99\n";
  const int last = 1 + static_cast<int>(std::count(map.begin(), map.end(), '\n')) - 1;
  spill(dir / "office.map", map);
  combine({"-o", (dir / "report.txt").string()}, 1);
  const std::vector<Printed> found = printed_findings(err);
  ASSERT_EQ(found.size(), 2u) << err;
  EXPECT_EQ(found[0].file, (dir / "office.map").string());
  EXPECT_EQ(found[0].line, line);
  EXPECT_EQ(found[0].column, 10);
  EXPECT_EQ(found[0].code, "map");
  // The office has 15 members: a map of another frame.
  EXPECT_EQ(found[1].line, last);
  EXPECT_EQ(found[1].column, 10);
  EXPECT_NE(found[1].message.find("member 99 (Z) is not in the frame"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "report.txt"));

  // A map statement whose file is missing: at the statement's file name.
  fs::remove(dir / "office.map");
  combine({}, 1);
  const std::vector<Printed> missing = printed_findings(err);
  ASSERT_EQ(missing.size(), 1u) << err;
  EXPECT_EQ(missing[0].file, (dir / "office.combo").string());
  EXPECT_EQ(missing[0].line, 3);
  EXPECT_EQ(missing[0].column, 5);
  EXPECT_NE(missing[0].message.find("cannot open the map"), std::string::npos);
}

}  // namespace
}  // namespace combine_test
