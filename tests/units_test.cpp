// The console's treatment of records: the control character, the line end
// written before the next record, free-format output split at 80 characters,
// and the end of run. Records are produced by formatted statements whose
// literals carry the control character, so what reaches the screen follows
// from the console rules alone.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "harness.h"
#include "recio/recio.h"

namespace pframe_test {
namespace {

std::vector<std::string> formats;  // one statement each, in order
std::string free_text;             // a free-format console statement, if any

void write_statements() {
  for (const std::string& f : formats) {
    recio::write_begin(0, f.c_str());
    recio::write_end();
  }
  if (!free_text.empty()) {
    recio::print_begin(0);
    recio::print_text(free_text.data(), free_text.size());
    recio::print_end();
  }
}

std::string screen_of(const std::vector<std::string>& statements,
                      const std::string& text = "") {
  formats = statements;
  free_text = text;
  const Outcome out = run_body(write_statements);
  EXPECT_EQ(out.status, 0);
  return out.console;
}

struct Case {
  std::vector<std::string> statements;
  std::string screen;
};

class ConsoleRecords : public ::testing::TestWithParam<Case> {};

TEST_P(ConsoleRecords, Screen) {
  EXPECT_EQ(screen_of(GetParam().statements), GetParam().screen);
}

INSTANTIATE_TEST_SUITE_P(
    ControlCharacters, ConsoleRecords,
    ::testing::Values(
        // Nothing written yet: a blank writes nothing before the record, and
        // the line end owed at the end of the run follows it.
        Case{{"(' abc')"}, "abc\r\n"},
        Case{{"('0abc')"}, "\r\nabc\r\n"},
        Case{{"('+abc')"}, "\rabc\r\n"},
        Case{{"('1abc')"}, std::string("\r\n\f\b \rabc\r\n")},
        Case{{"('Aabc')"}, "\r\nabc\r\n"},
        // A record pending: its line end comes from the next control character.
        Case{{"(' one')", "(' two')"}, "one\r\ntwo\r\n"},
        Case{{"(' one')", "('0two')"}, "one\r\n\ntwo\r\n"},
        Case{{"(' one')", "('+two')"}, "one\rtwo\r\n"},
        Case{{"(' one')", "('1two')"}, std::string("one\r\n\f\b \rtwo\r\n")},
        // An empty record is a single blank: an empty line.
        Case{{"(' one')", "()"}, "one\r\n\r\n"}));

TEST(FreeFormatConsole, ItemsSplitAtEightyCharacters) {
  // A record holds 80 characters, its leading blank included.
  const std::string text(100, 'x');
  EXPECT_EQ(screen_of({}, text),
            std::string(79, 'x') + "\r\n" + std::string(21, 'x') + "\r\n");
}

}  // namespace
}  // namespace pframe_test
