// One frame in every case: a case whose frame differs in any one value of
// MI, MJ and groups 2 to 5 is caught at that value, in both files; the same
// values written otherwise are the same frame.
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "combine/tests/support.h"

namespace {

using namespace combine_test;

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
