// The words of the documents that count or list the kinds of member load
// ("eight kinds", "types 1 to 6", "type 7 or 8") against the table of load
// kinds: a kind added to the table and not to the words, or words that list
// a set of kinds the table does not have, fail here. The phrases are looked
// for wherever they stand in the README, docs/, the manual pages and the
// package description, so a document moved or rewritten is still read.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "model/load_kinds.h"

namespace {

namespace fs = std::filesystem;
using pframe::Acts;
using pframe::Extra;
using pframe::LoadKindRow;
using pframe::Reach;

const fs::path kRoot = fs::path(PFRAME_TEST_DATA).parent_path();

// A document as running text: the manual pages' escapes and font requests
// dropped, every run of blanks and line ends one blank.
std::string running_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  std::string text = s.str();
  if (p.parent_path().filename() == "man") {
    text = std::regex_replace(text, std::regex(R"(\\f[BIRP])"), "");
    text = std::regex_replace(text, std::regex(R"(\\-)"), "-");
    text = std::regex_replace(text, std::regex(R"((^|\n)\.(B|I|BR|IR|RI|BI|IB) )"), "$1");
  }
  return std::regex_replace(text, std::regex(R"([ \t\r\n]+)"), " ");
}

std::vector<fs::path> documents() {
  std::vector<fs::path> out = {kRoot / "README.md", kRoot / "CMakeLists.txt"};
  for (const char* folder : {"docs", "man"})
    if (fs::is_directory(kRoot / folder))
      for (const auto& e : fs::recursive_directory_iterator(kRoot / folder)) {
        const std::string ext = e.path().extension().string();
        if (e.is_regular_file() && (ext == ".md" || ext == ".1")) out.push_back(e.path());
      }
  std::sort(out.begin(), out.end());
  return out;
}

// The sets of kinds the table groups, by the column that groups them.
struct KindSet {
  const char* name;
  bool (*in)(const LoadKindRow&);
};
const KindSet kSets[] = {
    {"every kind", [](const LoadKindRow&) { return true; }},
    {"a load at a place or over a stretch", [](const LoadKindRow& r) { return r.reach != Reach::kNowhere; }},
    {"a load at a place", [](const LoadKindRow& r) { return r.reach == Reach::kAt; }},
    {"a load over a stretch", [](const LoadKindRow& r) { return r.reach == Reach::kOver; }},
    {"a transverse load", [](const LoadKindRow& r) { return r.acts == Acts::kTransverse; }},
    {"an axial load", [](const LoadKindRow& r) { return r.acts == Acts::kAxial; }},
    {"a kind with an extra group", [](const LoadKindRow& r) { return r.extra != Extra::kNone; }},
};

std::set<int> members_of(const KindSet& set) {
  std::set<int> out;
  for (const LoadKindRow& row : pframe::kLoadKinds)
    if (set.in(row)) out.insert(pframe::type_number(row.kind));
  return out;
}

// "1, 3 and 4", "1 to 6", "7 or 8" as the type codes they name.
std::set<int> named_types(const std::string& list) {
  std::set<int> out;
  const std::regex number(R"(\d+)");
  std::vector<int> all;
  for (std::sregex_iterator it(list.begin(), list.end(), number), end; it != end; ++it)
    all.push_back(std::stoi(it->str()));
  if (list.find(" to ") != std::string::npos && all.size() == 2) {
    for (int t = all[0]; t <= all[1]; ++t) out.insert(t);
  } else {
    out.insert(all.begin(), all.end());
  }
  return out;
}

int number_word(std::string word) {
  static const char* const kWords[] = {"one", "two",   "three", "four",   "five",  "six",
                                       "seven", "eight", "nine", "ten", "eleven", "twelve"};
  std::transform(word.begin(), word.end(), word.begin(), ::tolower);
  for (int k = 0; k < 12; ++k)
    if (word == kWords[k]) return k + 1;
  return std::stoi(word);
}

// Counted: "member loads of eight kinds", "all eight types", "8 load types".
TEST(LoadKindWords, CountsAreTheTablesRows) {
  const std::regex counted(
      R"(\b(one|two|three|four|five|six|seven|eight|nine|ten|eleven|twelve|\d+) (?:load |member-load )?(kinds|types)\b)",
      std::regex::icase);
  int found = 0;
  for (const fs::path& p : documents()) {
    const std::string text = running_text(p);
    for (std::sregex_iterator it(text.begin(), text.end(), counted), end; it != end; ++it) {
      ++found;
      EXPECT_EQ(number_word((*it)[1]), static_cast<int>(pframe::kLoadKinds.size()))
          << p << ": '" << it->str() << "'";
    }
  }
  EXPECT_GE(found, 3) << "the documents no longer count the kinds: is this test reading them?";
}

// Listed: every list of two or more type codes is a set the table groups by
// one of its columns, and the ranges end at the table's first and last.
TEST(LoadKindWords, ListsAreSetsOfTheTable) {
  const std::regex listed(R"(\btypes? (?:outside )?(\d+(?:, \d+)*(?: (?:to|and|or) \d+)))");
  int found = 0;
  for (const fs::path& p : documents()) {
    const std::string text = running_text(p);
    for (std::sregex_iterator it(text.begin(), text.end(), listed), end; it != end; ++it) {
      ++found;
      const std::set<int> named = named_types((*it)[1]);
      const KindSet* match = nullptr;
      for (const KindSet& set : kSets)
        if (members_of(set) == named) match = &set;
      EXPECT_NE(match, nullptr) << p << ": '" << it->str()
                                << "' lists types that no column of the table of load kinds "
                                   "groups";
    }
  }
  EXPECT_GE(found, 5) << "the documents no longer list the kinds: is this test reading them?";
}

// The words the programs make from the table read as the documents write them
// today, so that a document and a program's --help agree.
TEST(LoadKindWords, TheTablesOwnWords) {
  EXPECT_EQ(pframe::load_types(kSets[0].in), "1 to 8");
  EXPECT_EQ(pframe::load_types(kSets[1].in), "1 to 6");
  EXPECT_EQ(pframe::load_types(kSets[4].in), "1, 3 and 4");
  EXPECT_EQ(pframe::load_types(kSets[5].in), "5 and 6");
  EXPECT_EQ(pframe::load_types(kSets[6].in), "7 and 8");
  EXPECT_EQ(pframe::load_types([](const LoadKindRow&) { return false; }), "");
  EXPECT_EQ(pframe::load_types([](const LoadKindRow& r) {
              return r.kind != pframe::LoadKind::kRising && r.kind != pframe::LoadKind::kImposed;
            }),
            "1 to 3, 5, 6 and 8");  // a run of three or more as a range
}

// A table of the types (| Type | Load | with one row a type), wherever a
// document has one, has a row for every kind, in order.
TEST(LoadKindWords, TablesOfTypesHaveARowAKind) {
  for (const fs::path& p : documents()) {
    std::ifstream in(p);
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind("| Type | Load |", 0) != 0) continue;
      std::getline(in, line);  // the rule under the heading
      int next = 1;
      while (std::getline(in, line) && line.rfind("| ", 0) == 0) {
        EXPECT_EQ(line.rfind("| " + std::to_string(next) + " |", 0), 0u) << p << ": " << line;
        ++next;
      }
      EXPECT_EQ(next - 1, static_cast<int>(pframe::kLoadKinds.size())) << p;
    }
  }
}

}  // namespace
