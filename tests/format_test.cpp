// The format writer through a recording sink: one row per statement (format,
// items, the records it must hand on), grouped by what it shows. Expected
// records come from the rules for literals, slashes, groups, reversion and the
// end of a statement, worked through by hand, or from lines of the golden
// runs (marked "golden").
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "harness.h"
#include "recio/format_writer.h"
#include "recio/recio.h"

namespace {

using recio::format::FormatWriter;
using recio::kCodeBadFormat;
using recio::kCodeNoDescriptor;
using recio::kCodeRecordTooLong;

using Item = std::variant<std::int32_t, float, std::string>;
using Items = std::vector<Item>;
using Records = std::vector<std::string>;

struct Fault {
  int code;
};

class RecordingSink final : public recio::format::RecordSink {
 public:
  // A windowed sink lends a window for most records, as a unit's buffer
  // does: of a room that varies from record to record, some too small for
  // the writer to take, filled with marks that no record holds.
  explicit RecordingSink(bool windowed = false) : windowed_(windowed) {}
  Records records;
  void put_record(const char* text, std::size_t length) override {
    records.emplace_back(text, length);
  }
  char* window(std::size_t& room) override {
    if (!windowed_ || ++windows_ % 7 == 0) return nullptr;
    room = 200 + (windows_ * 37) % 400;
    std::fill(std::begin(buffer_), std::end(buffer_), '#');
    return buffer_ + 3;
  }
  char* put_window(std::size_t length, std::size_t& room) override {
    records.emplace_back(buffer_ + 3, length);
    return window(room);
  }
  [[noreturn]] void fail(int code) override { throw Fault{code}; }

 private:
  bool windowed_;
  int windows_ = 0;
  char buffer_[640];
};

// One statement on `writer`; `code` is 0, or the fault that ended it.
void run_on(FormatWriter& writer, std::string_view format, const Items& items, int& code) {
  code = 0;
  try {
    writer.begin(format);
    for (const Item& item : items) {
      if (const auto* i = std::get_if<std::int32_t>(&item)) writer.write_integer(*i);
      if (const auto* r = std::get_if<float>(&item)) writer.write_real(*r);
      if (const auto* t = std::get_if<std::string>(&item)) writer.write_text(t->data(), t->size());
    }
    writer.end();
  } catch (const Fault& fault) {
    code = fault.code;
  }
}

// Runs one statement, scanned afresh.
Records run(const std::string& format, const Items& items, int& code, bool windowed = false) {
  RecordingSink sink(windowed);
  FormatWriter writer(sink);
  run_on(writer, format, items, code);
  return sink.records;
}

// A writer on a cache of its own, as the program's statements run.
struct CachedWriter {
  explicit CachedWriter(bool windowed = false) : sink(windowed) {}
  RecordingSink sink;
  std::unique_ptr<recio::format::FormatCache> cache =
      std::make_unique<recio::format::FormatCache>();
  FormatWriter writer{sink, cache.get()};

  Records run(std::string_view format, const Items& items, int& code) {
    sink.records.clear();
    run_on(writer, format, items, code);
    return sink.records;
  }
};

Items integers(int from, int to) {
  Items items;
  for (int i = from; i <= to; ++i) items.emplace_back(std::int32_t{i});
  return items;
}

// The pairs c, c(c+1)/2 of an address listing.
Items pairs(int count) {
  Items items;
  for (int c = 1; c <= count; ++c) {
    items.emplace_back(std::int32_t{c});
    items.emplace_back(std::int32_t{c * (c + 1) / 2});
  }
  return items;
}

struct Case {
  const char* what;
  std::string format;
  Items items;
  Records records;
};

const std::string kNumbers1to12 =
    "      1     2     3     4     5     6     7     8     9    10    11    12";
const std::string kNumbers13to24 =
    "     13    14    15    16    17    18    19    20    21    22    23    24";

// One echo row of F4.1,3E13.3 for the items 1.0, 0.5, 0.0, -10.0:
// " 1.0", then ".500E+00", ".000E+00", "-.100E+02" right-justified in 13.
const std::string kRow = "  1.0     .500E+00     .000E+00    -.100E+02";
Items rows(int count) {
  Items items;
  for (int i = 0; i < count; ++i) {
    for (float v : {1.0f, 0.5f, 0.0f, -10.0f}) items.emplace_back(v);
  }
  return items;
}
Records p2_records() {
  Records r = {" P2(i,j)=", " "};
  for (int i = 0; i < 50; ++i) r.push_back(kRow);
  for (const char* tail : {" ", kRow.c_str(), " "}) r.push_back(tail);
  return r;
}

const Case kCases[] = {
    // Literals, X, A, and formats without data descriptors.
    {"program-name line: no descriptor, no slash", "(1X,'Program name: PFRAME---2004.4.2')", {},
     {" Program name: PFRAME---2004.4.2"}},
    {"A places the whole variable (golden)", "(1X,'Data file name: ',A)", {std::string("PORTAL.DAT  ")},
     {" Data file name: PORTAL.DAT  "}},
    {"heading with a trailing slash (golden)", "(7X,'I',7X,'NX',13X,'NY',13X,'NF'/)", {},
     {"       I       NX             NY             NF", " "}},
    {"heading with a run of blanks in the format (golden)",
     "(3X,'I',6X,'NI',10X,'QI',10X,'MI',                                 "
     "11X,'NJ',10X,'QJ',10X,'MJ'/)",
     {},
     {"   I      NI          QI          MI           NJ          QJ          MJ", " "}},
    {"doubled apostrophes stand for one", "(1X,'it''s',I2,'''')", {std::int32_t{5}}, {" it's 5'"}},
    {"lower case, blanks inside numbers, leading blanks", "  ( 1x , 2 i 3 , f 7 . 3 )",
     {std::int32_t{1}, std::int32_t{2}, 0.5f}, {"   1  2   .500"}},
    {"Aw cuts or pads", "(A,A3,A8)",
     {std::string("ab"), std::string("abcdef"), std::string("xy")}, {"ababc      xy"}},
    {"empty records are one blank", "(/)", {}, {" ", " "}},
    {"empty format", "()", {}, {" "}},
    {"a long record goes out whole", "(1X,'abc',200X,'z')", {},
     {" abc" + std::string(200, ' ') + "z"}},

    // Rows of the golden runs.
    {"counts (golden)", "(1X,'MI=',I3,'  MJ=',I3,'  PI=',I3,'  PJ=',I3,'  PN=',I3)",
     {std::int32_t{3}, std::int32_t{4}, std::int32_t{4}, std::int32_t{2}, std::int32_t{9}},
     {" MI=  3  MJ=  4  PI=  4  PJ=  2  PN=  9"}},
    {"member end forces (golden)", "(1X,I2,6F12.3)",
     {std::int32_t{1}, -28.339f, -7.652f, 19.107f, -33.339f, -13.652f, 27.502f},
     {"  1     -28.339      -7.652      19.107     -33.339     -13.652      27.502"}},
    {"displacements (golden)", "(2X,I6,3E13.4)",
     {std::int32_t{2}, -0.001171f, -0.00006418f, -0.00005582f},
     {"       2   -.1171E-02   -.6418E-04   -.5582E-04"}},
    {"temperatures (golden)", "(1X,'T1=',F7.2,'    T2=',F7.2,'    T0=',F7.2)",
     {20.0f, -10.0f, 5.0f}, {" T1=  20.00    T2= -10.00    T0=   5.00"}},
    {"joint loads (golden)", "(1X,F4.1,3F10.4)", {2.0f, 5.0f, 0.0f, 0.0f, 3.0f, 0.0f, -3.0f, 1.5f},
     {"  2.0    5.0000     .0000     .0000", "  3.0     .0000   -3.0000    1.5000"}},
    {"P1 echo, two rows (golden)", "(1X,'P1(i,j)='/1X,50(/1X,F4.1,3E13.3))",
     {2.0f, 5.0f, 0.0f, 0.0f, 3.0f, 0.0f, -3.0f, 1.5f},
     {" P1(i,j)=", " ", "  2.0     .500E+01     .000E+00     .000E+00",
      "  3.0     .000E+00    -.300E+01     .150E+01", " "}},
    {"reversion to the outer start (golden)", "(1X,6E12.4)",
     {9375.0f, 0.0f, -18750.0f, -9375.0f, 0.0f, -18750.0f, 500000.0f},
     {"    .9375E+04   .0000E+00  -.1875E+05  -.9375E+04   .0000E+00  -.1875E+05",
      "    .5000E+06"}},

    // End of statement: stop at once with repetitions left, else carry out
    // what precedes the next data descriptor or the outer ")".
    {"R echo, 12 items (golden)", "(1X,'R(i,j)='/8X,50(/1X,12I6))",
     {std::int32_t{0}, std::int32_t{0}, std::int32_t{0}, std::int32_t{1}, std::int32_t{1},
      std::int32_t{1}, std::int32_t{1}, std::int32_t{1}, std::int32_t{1}, std::int32_t{0},
      std::int32_t{0}, std::int32_t{0}},
     {" R(i,j)=", "        ",
      "      0     0     0     1     1     1     1     1     1     0     0     0", " "}},
    {"R echo, 24 items: the group's slash and 1X make a last record",
     "(1X,'R(i,j)='/8X,50(/1X,12I6))", integers(1, 24),
     {" R(i,j)=", "        ", kNumbers1to12, kNumbers13to24, " "}},
    {"R echo, 23 items: 12I6 has a repetition left", "(1X,'R(i,j)='/8X,50(/1X,12I6))",
     integers(1, 23),
     {" R(i,j)=", "        ", kNumbers1to12, kNumbers13to24.substr(0, 67)}},
    {"X-Y echo: a record of one blank before the numbers (golden)",
     "(1X,'X(i)--Y(i)='/1X,50(/1X,10F7.3))",
     {0.0f, 0.0f, 0.0f, 4.0f, 6.0f, 4.0f, 6.0f, 0.0f},
     {" X(i)--Y(i)=", " ", "    .000   .000   .000  4.000  6.000  4.000  6.000   .000"}},
    {"literals, X and slash after the last item", "(1X,I3,'abc'/'def',2X,I3,'ghi')",
     {std::int32_t{1}}, {"   1abc", "def  "}},
    {"no literal after a descriptor with repetitions left", "(1X,2I3,'abc')", {std::int32_t{1}},
     {"   1"}},

    // The address listing: reversion into the level-2 group.
    {"A( listing, no items", "(1X,4('A(',I3,')=',I3,2X))", {}, {" A("}},
    {"A( listing, 8 items", "(1X,4('A(',I3,')=',I3,2X))", pairs(4),
     {" A(  1)=  1  A(  2)=  3  A(  3)=  6  A(  4)= 10  "}},
    {"A( listing, 10 items", "(1X,4('A(',I3,')=',I3,2X))", pairs(5),
     {" A(  1)=  1  A(  2)=  3  A(  3)=  6  A(  4)= 10  ", "A(  5)= 15  A("}},
    {"A( listing, 12 items (golden)", "(1X,4('A(',I3,')=',I3,2X))", pairs(6),
     {" A(  1)=  1  A(  2)=  3  A(  3)=  6  A(  4)= 10  ", "A(  5)= 15  A(  6)= 21  A("}},
    {"A( listing, 20 items", "(1X,4('A(',I3,')=',I3,2X))", pairs(10),
     {" A(  1)=  1  A(  2)=  3  A(  3)=  6  A(  4)= 10  ",
      "A(  5)= 15  A(  6)= 21  A(  7)= 28  A(  8)= 36  ", "A(  9)= 45  A( 10)= 55  A("}},
    {"P2 echo, 51 rows: one-blank records after row 50 and at the end",
     "(1X,'P2(i,j)='/1X,50(/1X,F4.1,3E13.3))", rows(51), p2_records()},

    // Groups: nesting, and reversion to the last level-2 group with data.
    {"nested groups", "(1X,2(I1,2(I1)))", integers(1, 7), {" 123456", "7"}},
    {"reversion to the last data group, re-entered at the end",
     "(1X,I1,2(I1),'-',3(I1),'+')", integers(1, 7), {" 123-456+", "7"}},
    {"reversion to the last data group, used up at the end",
     "(1X,I1,2(I1),'-',3(I1),'+')", integers(1, 9), {" 123-456+", "789+"}},
    {"a later group without data is no reversion point", "(1X,2(I1),2('x'))", integers(1, 3),
     {" 12xx", "3"}},
    {"eight levels", "((((((((I1))))))))", {std::int32_t{5}}, {"5"}},
};

TEST(FormatWriter, Records) {
  for (const Case& c : kCases) {
    int code = 0;
    const Records records = run(c.format, c.items, code);
    EXPECT_EQ(code, 0) << c.what;
    EXPECT_EQ(records, c.records) << c.what;
  }
}

struct FaultCase {
  const char* format;
  Items items;
  int code;
};

const FaultCase kFaults[] = {
    // Malformed format texts.
    {"1X,I3)", {}, kCodeBadFormat},
    {"", {}, kCodeBadFormat},
    {"(0X)", {}, kCodeBadFormat},
    {"(1X,0I3)", {std::int32_t{1}}, kCodeBadFormat},
    {"(0(I3))", {std::int32_t{1}}, kCodeBadFormat},
    {"(1X,I0)", {std::int32_t{1}}, kCodeBadFormat},
    {"(1X,I)", {std::int32_t{1}}, kCodeBadFormat},
    {"(1X,F7)", {1.0f}, kCodeBadFormat},
    {"(1X,F7.)", {1.0f}, kCodeBadFormat},
    {"(1X,E12)", {1.0f}, kCodeBadFormat},
    {"(1X,E12.0)", {1.0f}, kCodeBadFormat},
    {"(1X,E12.3E0)", {1.0f}, kCodeBadFormat},
    {"(1X,A0)", {std::string("a")}, kCodeBadFormat},
    {"(((((((((I1)))))))))", {std::int32_t{1}}, kCodeBadFormat},  // nine levels
    {"(1X,Q)", {}, kCodeBadFormat},
    {"(1X,H)", {}, kCodeBadFormat},
    {"(1X,'abc)", {}, kCodeBadFormat},
    {"(1X,2'a')", {}, kCodeBadFormat},
    {"(1X,2/)", {}, kCodeBadFormat},
    {"(1X,3)", {}, kCodeBadFormat},
    {"(1X,99999X)", {}, kCodeBadFormat},
    {"(1X", {}, kCodeBadFormat},                                    // found at the end
    {"(1X,I3", {std::int32_t{1}, std::int32_t{2}}, kCodeBadFormat},  // found by item 2
    {"(1X,(I3)", {std::int32_t{1}}, kCodeBadFormat},
    // Items that meet a descriptor of another kind, or none at all.
    {"(1X,I3)", {1.0f}, kCodeNoDescriptor},
    {"(1X,F7.3)", {std::int32_t{1}}, kCodeNoDescriptor},
    {"(1X,E12.3)", {std::string("a")}, kCodeNoDescriptor},
    {"(1X,A)", {std::int32_t{1}}, kCodeNoDescriptor},
    {"(1X,2I3)", {std::int32_t{1}, 2.0f}, kCodeNoDescriptor},
    {"(1X,'abc')", {std::int32_t{1}}, kCodeNoDescriptor},
    {"(1X,2(/))", {std::int32_t{1}}, kCodeNoDescriptor},
    // A record the counts multiply beyond the limit (32767 * 32767 blanks).
    {"(1X,32767(32767X))", {}, kCodeRecordTooLong},
};

TEST(FormatWriter, Faults) {
  for (const FaultCase& c : kFaults) {
    int code = 0;
    run(c.format, c.items, code);
    EXPECT_EQ(code, c.code) << c.format;
  }
}

// A text of `length` characters passed with its length is read no further,
// even where it runs on.
TEST(FormatWriter, BoundedText) {
  RecordingSink sink;
  FormatWriter writer(sink);
  const char text[] = "(1X,I2)(garbage";
  writer.begin(std::string_view(text, 7));
  writer.write_integer(7);
  writer.end();
  EXPECT_EQ(sink.records, Records{"  7"});
  int code = 0;
  run(std::string("(1X,I2") /* cut before ")" */, {std::int32_t{7}}, code);
  EXPECT_EQ(code, kCodeBadFormat);
}

// The public statement on a unit: records reach the console, and a fault is
// the "Data format" report naming the unit's file.
void write_then_fail() {
  recio::write_begin(0, "(1X,I3)");
  recio::write_integer(5);
  recio::write_end();
  recio::write_begin(0, "(1X,Q)");
  recio::write_end();  // the scan meets Q
}

TEST(FormatStatement, OnTheConsole) {
  const std::string console = pframe_test::run_body(write_then_fail).console;
  // The control blank is not shown; the report follows the pending line.
  EXPECT_EQ(console.substr(0, 3), "  5");
  EXPECT_NE(console.find("\r\n? Error: Data format error in file USER\r\n"
                         "  Error Code 1276, Status  000E\r\n"),
            std::string::npos)
      << testing::PrintToString(console);
}

// ---------------------------------------------------------------------------
// The cache of what the scanner did: the same records and faults as a fresh
// scan, statement after statement.

// The hand-checked rows and faults above, each three times on one cache:
// the first statement on a text is scanned alone, in the second the scanner
// walks and the cache records, the third replays.
// Again with the records built in the sink's window.
TEST(FormatCache, HandCheckedCasesThrice) {
  for (const bool windowed : {false, true}) {
    CachedWriter cached(windowed);
    for (const Case& c : kCases) {
      for (int round = 0; round < 3; ++round) {
        int code = 0;
        EXPECT_EQ(cached.run(c.format, c.items, code), c.records)
            << c.what << ", round " << round << (windowed ? ", windowed" : "");
        EXPECT_EQ(code, 0) << c.what;
      }
    }
    for (const FaultCase& c : kFaults) {
      for (int round = 0; round < 3; ++round) {
        int code = 0;
        cached.run(c.format, c.items, code);
        EXPECT_EQ(code, c.code) << c.format << ", round " << round;
      }
    }
  }
}

// Every format text the program writes with, and the kinds of its items in
// list order (repeated as long as items go on): I an INTEGER, R a REAL, A a
// text. Taken from the write statements of driver/, members/, reports/,
// equations/ and the title block.
struct ProgramFormat {
  const char* text;
  const char* kinds;
  int most_items;
};
const ProgramFormat kProgramFormats[] = {
    {"(1X,'Program name: PFRAME---2004.4.2')", "", 2},
    {"(1X,'Data file name: ',A)", "A", 3},
    {"(1X,'Result file name: ',A)", "A", 3},
    {"(1X,'MI=',I3,'  MJ=',I3,'  PI=',I3,'  PJ=',I3,'  PN=',I3)", "I", 12},
    {"(1X,'R(i,j)='/8X,50(/1X,12I6))", "I", 130},
    {"(1X,'MN(i,j)='/8X,50(/1X,10I6))", "I", 90},
    {"(1X,'X(i)--Y(i)='/1X,50(/1X,10F7.3))", "R", 90},
    {"(1X,'EA(i)--EI(i)='/1X,50(/1X,6E12.3))", "R", 90},
    {"(1X,'P1(i,j)='/1X,50(/1X,F4.1,3E13.3))", "R", 210},
    {"(1X,'P2(i,j)='/1X,50(/1X,F4.1,3E13.3))", "R", 210},
    {"(1X,20(/1X,6E12.3))", "R", 130},
    {"(1X,'R(',I3,',',I3,')=',I3)", "I", 8},
    {"(1X,'N=',I3)", "I", 3},
    {"(1X,4('A(',I3,')=',I3,2X))", "I", 40},
    {"(4X,'MAX=',I3)", "I", 3},
    {"(4X,'KM(I,J)=(',I3,')')", "I", 3},
    {"(1X,6E12.4)", "R", 40},
    {"(1X,5E12.4)", "R", 40},
    {"(1X,F4.1,3F10.4)", "R", 12},
    {"(1X,'CN(',I3,')=')", "I", 3},
    {"(1X,'T1=',F7.2,'    T2=',F7.2,'    T0=',F7.2)", "R", 8},
    {"(7X,'I',7X,'NX',13X,'NY',13X,'NF'/)", "", 2},
    {"(2X,I6,3E13.4)", "IRRR", 12},
    {"(3X,'I',6X,'NI',10X,'QI',10X,'MI',                                 "
     "11X,'NJ',10X,'QJ',10X,'MJ'/)", "", 2},
    {"(1X,I2,6F12.3)", "IRRRRRR", 20},
};

// `count` items of the format's kinds, values varied so that fields differ.
Items items_of(const std::string& kinds, int count) {
  Items items;
  for (int n = 0; n < count; ++n) {
    const char kind = kinds.empty() ? 'I' : kinds[static_cast<std::size_t>(n) % kinds.size()];
    if (kind == 'I') items.emplace_back(std::int32_t{n * 37 - 100});
    if (kind == 'R') items.emplace_back(static_cast<float>(n % 7 - 3) * 1234.5f / static_cast<float>(n + 1));
    if (kind == 'A') items.emplace_back(std::string("FILE") + std::to_string(n) + ".DAT   ");
  }
  return items;
}

// Records built in the sink's window are the records built in the writer.
TEST(FormatCache, EveryProgramFormatAsAFreshScan) {
  for (const bool windowed : {false, true}) {
  CachedWriter cached(windowed);
  // Each round walks every format at every item count, so that the cache
  // replays steps recorded by statements of other lengths; a last item of a
  // kind the format does not serve ends a statement with the fault.
  for (int round = 0; round < 2; ++round) {
    for (const ProgramFormat& f : kProgramFormats) {
      for (int count = 0; count <= f.most_items; ++count) {
        for (const bool wrong_kind : {false, true}) {
          Items items = items_of(f.kinds, count);
          if (wrong_kind) items.emplace_back(std::string("TEXT"));
          int fresh_code = 0, cached_code = 0;
          const Records fresh = run(f.text, items, fresh_code);
          const Records replayed = cached.run(f.text, items, cached_code);
          EXPECT_EQ(replayed, fresh) << f.text << " with " << items.size() << " items"
                                     << (windowed ? ", windowed" : "");
          EXPECT_EQ(cached_code, fresh_code) << f.text << " with " << items.size() << " items";
          if (windowed) {
            int code = 0;
            EXPECT_EQ(run(f.text, items, code, true), fresh) << f.text << ", windowed fresh";
            EXPECT_EQ(code, fresh_code) << f.text << ", windowed fresh";
          }
        }
      }
    }
  }
  }
}

// A text's first statement is scanned alone only for its first items: a
// long one goes on from the cache midway, at any item count, and fails
// where the scanner would.
TEST(FormatCache, LongFirstStatementAsAFreshScan) {
  for (const ProgramFormat& f : kProgramFormats) {
    for (int count : {8, 9, 13, 3 * f.most_items}) {
      for (const bool wrong_kind : {false, true}) {
        for (const bool windowed : {false, true}) {
        CachedWriter cached(windowed);  // the text's first statement
        Items items = items_of(f.kinds, count);
        if (wrong_kind) items.emplace_back(std::string("TEXT"));
        int fresh_code = 0, cached_code = 0;
        const Records fresh = run(f.text, items, fresh_code);
        EXPECT_EQ(cached.run(f.text, items, cached_code), fresh) << f.text << " with " << count;
        EXPECT_EQ(cached_code, fresh_code) << f.text << " with " << count;
        }
      }
    }
  }
}

// A record longer than the window it started in (or than the writer's own
// record) goes on whole, and the next record starts in a window again. The
// cache cuts a long run of characters into many pieces, and replays a step
// of more than it has room for action by action.
TEST(FormatCache, RecordsOutgrowingTheWindow) {
  const struct {
    const char* format;
    int items;
  } cases[] = {{"(1X,100I5)", 100}, {"(1X,60I5/1X,I5)", 122}, {"(300X,'A',I3)", 3},
               {"(1X,40(/1X,50I5))", 400}, {"(1X,'X'/1X,120I6/1X,'Y')", 240},
               {"(1X,'A literal of forty-one characters, no less',2(/1X,I3,'''',2X))", 6},
               {"(1X,20000X,I3/3X,I2)", 4}};
  for (const auto& c : cases) {
    const Items items = items_of("I", c.items);
    int fresh_code = 0;
    const Records fresh = run(c.format, items, fresh_code);
    for (const bool windowed : {false, true}) {
      CachedWriter cached(windowed);
      for (int round = 0; round < 3; ++round) {
        int code = 0;
        EXPECT_EQ(cached.run(c.format, items, code), fresh)
            << c.format << ", round " << round << (windowed ? ", windowed" : "");
        EXPECT_EQ(code, fresh_code) << c.format;
      }
    }
    int code = 0;
    EXPECT_EQ(run(c.format, items, code, true), fresh) << c.format << ", windowed fresh";
  }
}

// Fields copied from the memo are the fields rendered: many more distinct
// values than it has entries (so that they evict each other), each written
// again in a field of another width, digits or kind, and a field wider than
// the memo keeps.
TEST(FieldMemo, FieldsAsRendered) {
  Items items;
  std::uint32_t bits = 12345;
  for (int n = 0; n < 6000; ++n) {
    bits = bits * 1664525u + 1013904223u;
    const float v = n % 3 == 0 ? 0.0f : static_cast<float>(static_cast<std::int32_t>(bits >> 8) % 200001 - 100000) / static_cast<float>(1 << (bits % 17));
    items.emplace_back(v);
    if (n % 5 == 0) items.emplace_back(-v);
  }
  for (const char* format : {"(1X,6E12.4)", "(1X,F4.1,F10.4,F10.2,E12.4,E12.5,E12.4E3,F12.4)",
                             "(1X,E16.8,F16.7,F9.0,E20.12)"}) {
    // Alone, and with a cache: the descriptors it replays carry their key.
    for (const bool cached : {false, true}) {
      auto memo = std::make_unique<recio::format::FieldMemo>();
      auto cache = std::make_unique<recio::format::FormatCache>();
      RecordingSink sink;
      FormatWriter writer(sink, cached ? cache.get() : nullptr, memo.get());
      for (int round = 0; round < 3; ++round) {
        sink.records.clear();
        int memo_code = 0, fresh_code = 0;
        run_on(writer, format, items, memo_code);
        EXPECT_EQ(sink.records, run(format, items, fresh_code))
            << format << ", round " << round << (cached ? ", cached" : "");
        EXPECT_EQ(memo_code, fresh_code);
      }
    }
  }
}

// The cache knows a text by its contents: a buffer written again with other
// text, more texts than it keeps (it empties and fills again), and a text
// too long to keep all give what a fresh scan gives.
TEST(FormatCache, TextsByTheirContents) {
  CachedWriter cached;
  auto expect_fresh = [&](std::string_view text, const Items& items) {
    int fresh_code = 0, cached_code = 0;
    const Records fresh = run(std::string(text), items, fresh_code);
    EXPECT_EQ(cached.run(text, items, cached_code), fresh) << text;
    EXPECT_EQ(cached_code, fresh_code) << text;
  };
  char buffer[64];
  for (const char* text : {"(1X,I3,'a')", "(1X,I3,'a')", "(1X,I4,'b')", "(1X,I3,'a')",
                           "(2X,'c',I2)", "(1X,I4,'b')", "(1X,I4,'b')"}) {
    std::snprintf(buffer, sizeof buffer, "%s", text);
    expect_fresh(std::string_view(buffer), integers(1, 3));
  }
  std::vector<std::string> many;
  for (int n = 0; n < 3 * recio::format::FormatCache::kTexts; ++n)
    many.push_back("(1X,'" + std::to_string(n) + "',I" + std::to_string(n % 9 + 1) + ")");
  for (int round = 0; round < 3; ++round)
    for (const std::string& text : many) expect_fresh(text, integers(1, 2));
  const std::string long_text =
      "(1X,'" + std::string(recio::format::FormatCache::kTextMax, 'x') + "',2I3)";
  for (int round = 0; round < 3; ++round) expect_fresh(long_text, integers(1, 5));
}

}  // namespace
