// Records of the data file as the units deliver them to the free-format
// reader: CR LF and a lone LF end a record, a lone CR is an ordinary
// character, the byte 1A ends the file. The reader's own table runs on a
// stand-in for the units; these cases run through the real ones.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "harness.h"
#include "recio/recio.h"

namespace pframe_test {
namespace {

// Statements to read: each string is one statement, 'I' an INTEGER item.
std::vector<std::string> statements;
std::vector<std::int32_t> values;  // what the items hold afterwards (-1: null)

void read_statements() {
  recio::open(20, "D.DAT", 5, 0, recio::kStatusOld, 1, 1);
  for (const std::string& items : statements) {
    recio::read_begin(20);
    for (char kind : items) {
      (void)kind;
      std::int32_t v = -1;
      recio::read_integer(v);
      values.push_back(v);
    }
    recio::read_end();
  }
}

struct Case {
  const char* what;
  std::string data;
  std::vector<std::string> statements;
  std::vector<std::int32_t> values;  // read before the end of the run
  int code;                          // the report's code, 0 for none
};

class Records : public ::testing::TestWithParam<Case> {};

TEST_P(Records, AsTheUnitsDeliverThem) {
  const Case& c = GetParam();
  statements = c.statements;
  values.clear();
  const Outcome out = run_body(read_statements, {{"D.DAT", c.data}});
  EXPECT_EQ(values, c.values) << c.what;
  if (c.code == 0) {
    EXPECT_EQ(out.status, 0) << c.what << out.console;
  } else {
    EXPECT_NE(out.console.find("  Error Code " + std::to_string(c.code)),
              std::string::npos)
        << c.what << out.console;
  }
}

// A CR LF whose CR is the last byte of one 64 KiB read and whose LF the
// first of the next is still one record end.
std::string split_line_end() { return std::string(65535, ' ') + "\r\n7\r\n"; }

INSTANTIATE_TEST_SUITE_P(
    Cases, Records,
    ::testing::Values(
        Case{"CR LF across the read buffer", split_line_end(), {"I"}, {7}, 0},
        Case{"a lone LF ends a record", "1 2\n3\n", {"I", "I"}, {1, 3}, 0},
        // The CR is a character of the value, which is then no INTEGER.
        Case{"a lone CR is ordinary", "1\r2\r\n", {"I"}, {}, 1274},
        Case{"a CR before 1A stays a character", "5\r\x1A", {"I"}, {}, 1274},
        Case{"1A ends the file", "4\x1A 5\r\n", {"I", "I"}, {4}, 1298},
        Case{"1A inside apostrophes", "'12\x1A'\r\n", {"I"}, {}, 1298},
        Case{"the physical end ends the last record", "8", {"I"}, {8}, 0},
        // The second statement starts on the next record, which begins with
        // a comma: a null first.
        Case{"a comma opening a statement", "1\r\n,5\r\n", {"I", "II"},
             {1, -1, 5}, 0},
        Case{"a slash then the next statement", "1/\r\n2\r\n", {"II", "I"},
             {1, -1, 2}, 0}));

}  // namespace
}  // namespace pframe_test
