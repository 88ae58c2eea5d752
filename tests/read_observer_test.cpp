// Watching the free-format statements of a unit: every item with its record,
// column, text and kind, the skipped rest of a record, the text a statement
// fails on; and a watched statement reads what an unwatched one reads.
//
// Expected places are counted by hand on the data: records end at CR LF or
// LF, a column is the 1-based byte of its record.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "harness.h"
#include "recio/recio.h"

namespace {

// Every event as one line: "I 2:5 V '7' 7" (type, record:column, kind,
// text, value), "skip 1:9 'abc'", "fail 1274 1:1 'x'".
class Log final : public recio::ReadObserver {
 public:
  std::vector<std::string> lines;
  void item(const recio::ReadItem& it) override {
    const char* kind = it.kind == recio::ReadKind::kValue  ? "V"
                       : it.kind == recio::ReadKind::kNull ? "N"
                       : it.repeated_null                  ? "RN"
                                                           : "R";
    char value[32];
    std::snprintf(value, sizeof value, "%g", it.value);
    lines.push_back(
        std::string(it.integer ? "I " : "R ") + place(it.record, it.column) +
        " " + kind + " '" + std::string(it.text) + "' " + value + " s" +
        std::to_string(it.statement) + "." + std::to_string(it.index));
  }
  void skipped(const recio::ReadSkip& s) override {
    lines.push_back("skip " + place(s.record, s.column) + " '" +
                    std::string(s.text) + "'");
  }
  void failed(const recio::ReadItem& it, int code) override {
    lines.push_back("fail " + std::to_string(code) + " " +
                    place(it.record, it.column) + " '" + std::string(it.text) +
                    "' s" + std::to_string(it.statement) + "." +
                    std::to_string(it.index));
  }

 private:
  static std::string place(int record, int column) {
    return std::to_string(record) + ":" + std::to_string(column);
  }
};

struct Case {
  const char* what;
  std::string data;
  const char* items;  // I or R per item, "|" between statements
  std::vector<std::string> events;
};

Log* log_in_use = nullptr;
const Case* case_in_use = nullptr;

void body() {
  recio::open(20, "D.DAT", 5, 0, recio::kStatusOld, recio::kAccessSequential,
              recio::kFormFormatted);
  recio::observe_reads(20, log_in_use);
  recio::read_begin(20);
  for (const char* t = case_in_use->items; *t != '\0'; ++t) {
    if (*t == '|') {
      recio::read_end();
      recio::read_begin(20);
    } else if (*t == 'I') {
      std::int32_t v = -9;
      recio::read_integer(v);
    } else {
      float v = -9;
      recio::read_real(v);
    }
  }
  recio::read_end();
  recio::observe_reads(20, nullptr);
}

class Observed : public ::testing::TestWithParam<Case> {};

TEST_P(Observed, Events) {
  const Case& c = GetParam();
  Log log;
  log_in_use = &log;
  case_in_use = &c;
  pframe_test::run_body(body, {{"D.DAT", c.data}});
  recio::observe_reads(20, nullptr);
  EXPECT_EQ(log.lines, c.events);
}

// clang-format off
const Case kCases[] = {
  {"values and skipped rest", "1 2 3\r\n  44,5 x y\r\n", "II|II",
   {"I 1:1 V '1' 1 s1.1", "I 1:3 V '2' 2 s1.2", "skip 1:5 '3'",
    "I 2:3 V '44' 44 s2.1", "I 2:6 V '5' 5 s2.2", "skip 2:8 'x y'"}},
  // A null points at the comma that made it; after a slash at the slash.
  {"nulls", "1,,3 / 9\r\n", "IIIII",
   {"I 1:1 V '1' 1 s1.1", "I 1:3 N ',' -9 s1.2", "I 1:4 V '3' 3 s1.3",
    "I 1:6 N '/' -9 s1.4", "I 1:6 N '/' -9 s1.5", "skip 1:7 ' 9'"}},
  {"leading comma", ",5\r\n", "II", {"I 1:1 N ',' -9 s1.1", "I 1:2 V '5' 5 s1.2"}},
  // Every item of a repeat points at the count.
  {"repeats", "  3*1.5 2* 7\r\n", "RRRRRR",
   {"R 1:3 R '3*1.5' 1.5 s1.1", "R 1:3 R '3*1.5' 1.5 s1.2", "R 1:3 R '3*1.5' 1.5 s1.3",
    "R 1:9 RN '2*' -9 s1.4", "R 1:9 RN '2*' -9 s1.5", "R 1:12 V '7' 7 s1.6"}},
  // A value that runs over a record end inside parentheses keeps its place.
  {"enclosed", "'12' (3\r\n4) 5\r\n", "III",
   {"I 1:1 V ''12'' 12 s1.1", "I 1:6 V '(34)' 34 s1.2", "I 2:4 V '5' 5 s1.3"}},
  // LF alone ends a record; a lone CR is a byte of it.
  {"line ends", "1\n2\r3\r\n4\r\n", "I|R|I",
   {"I 1:1 V '1' 1 s1.1", "R 2:1 V '2\r3' 23 s2.1", "I 3:1 V '4' 4 s3.1"}},
  {"bad value", "1 x2\r\n", "II", {"I 1:1 V '1' 1 s1.1", "fail 1274 1:3 'x2' s1.2"}},
  {"bad repeat count", "\r\n *5\r\n", "II", {"fail 1283 2:2 '*' s1.1"}},
  // At the end of the file: the last byte read, no text.
  {"end of file", "1 2\r\n", "II|I", {"I 1:1 V '1' 1 s1.1", "I 1:3 V '2' 2 s1.2", "fail 1298 1:3 '' s2.1"}},
  {"empty file", "", "I", {"fail 1298 0:0 '' s1.1"}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Reader, Observed, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           std::string name;
                           for (const char* p = info.param.what; *p != '\0';
                                ++p)
                             name +=
                                 std::isalnum(static_cast<unsigned char>(*p))
                                     ? *p
                                     : '_';
                           return name;
                         });

// Watching changes nothing a run prints: the golden portal, watched from its
// first statement, gives the golden result file byte for byte.
TEST(Observed, GoldenPortalUnchanged) {
  pframe_test::Golden g = pframe_test::load_golden("portal");
  Log log;
  recio::observe_reads(20, &log);
  const pframe_test::Outcome out =
      pframe_test::run_frame(g.before, g.typed, g.words);
  recio::observe_reads(20, nullptr);
  EXPECT_EQ(out.files.at("PORTAL.OUT"), g.after.at("PORTAL.OUT"));
  EXPECT_EQ(out.console, g.console);
  // Groups 1 to 7 and the two group 8 reads: 9 statements, 5 + 12 + 6 + 8 +
  // 6 + 8 + 36 + 6 + 3 items.
  ASSERT_FALSE(log.lines.empty());
  int items = 0;
  for (const std::string& l : log.lines) items += l[0] == 'I' || l[0] == 'R';
  EXPECT_EQ(items, 5 + 12 + 6 + 8 + 6 + 8 + 36 + 6 + 3);
}

}  // namespace
