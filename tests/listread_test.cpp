// The free-format reader, driven from strings: separators, nulls, the slash,
// repeat counts, apostrophe and parenthesised values, the INTEGER and REAL
// conversions, records and the end of the file, and every error code.
//
// Expected values follow from the reading rules by hand; REAL expectations
// are float literals, i.e. the decimal value rounded to the nearest single,
// which is what decimal -> double -> single gives for every value used here
// (none lies within a double rounding of a halfway point between singles).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "harness.h"
#include "random_reals.h"
#include "recio/listread_reader.h"
#include "recio/recio.h"

namespace {

using recio::listread::ListReader;

struct ReadFault {
  int error_class;
  int code;
};

// A data file held in a string, with the unit's record rules: a record ends
// at CR LF or at a lone LF (a lone CR is a character of the record), the
// byte 1A ends the file, the physical end ends the last record.
// With a lend size above 0 it lends the reader up to that many bytes at a
// time, as a unit lends its buffer.
class StringInput final : public recio::listread::ListInput {
 public:
  explicit StringInput(std::string_view data, std::size_t lend_size = 0)
      : data_(data), lend_size_(lend_size) {}

  std::string_view lend() override {
    ++lends_;
    if (ended_) return {};
    return data_.substr(p_, lend_size_);
  }
  void take(std::size_t n) override {
    p_ += n;
    if (n > 0) on_record_ = true;
  }
  void take_record_end(std::size_t n) override {
    p_ += n;
    on_record_ = false;
  }
  std::size_t position() const { return p_; }

  // The characters read one by one, not lent.
  long chars_read() const { return chars_read_; }
  long lends() const { return lends_; }

  int next_char() override {
    ++chars_read_;
    if (ended_ || p_ == data_.size() || data_[p_] == '\x1a') {
      ended_ = true;
      if (on_record_) {
        on_record_ = false;
        return recio::detail::kEndOfRecord;
      }
      // A reader that keeps asking after the end would never stop.
      if (++reads_after_end_ > 4) throw ReadFault{-1, -1};
      return recio::detail::kEndOfFile;
    }
    const char c = data_[p_++];
    if (c == '\n' || (c == '\r' && p_ < data_.size() && data_[p_] == '\n')) {
      if (c == '\r') ++p_;
      on_record_ = false;
      return recio::detail::kEndOfRecord;
    }
    on_record_ = true;
    return static_cast<unsigned char>(c);
  }

  [[noreturn]] void fail(int error_class, int code) override {
    throw ReadFault{error_class, code};
  }

 private:
  std::string_view data_;
  std::size_t lend_size_;
  std::size_t p_ = 0;
  bool on_record_ = false;
  bool ended_ = false;
  int reads_after_end_ = 0;
  long chars_read_ = 0;
  long lends_ = 0;
};

// The error classes of the reader's codes.
int class_of(int code) {
  switch (code) {
    case 1274:
    case 1236:
      return recio::kDataFormat;
    case 1281:
    case 1282:
    case 1283:
      return recio::kListDirected;
    case 1298:
      return recio::kOperation;
  }
  return 0;
}

// An expected item: a value, or N for a null (the variable keeps its
// sentinel).
struct Expect {
  Expect(double v) : value(v) {}
  static Expect null() {
    Expect e(0);
    e.is_null = true;
    return e;
  }
  double value;
  bool is_null = false;
};
const Expect N = Expect::null();

constexpr std::int32_t kIntegerSentinel = -999;
constexpr float kRealSentinel = -999.0f;

struct Case {
  const char* what;
  std::string data;
  // One letter per item, I (INTEGER) or R (REAL); "|" ends a statement and
  // begins the next.
  const char* items;
  // The items read before the fault (all of them when there is none).
  std::vector<Expect> values;
  int code = 0;  // the fault at the next item; 0: none
};

std::string shown(char type, bool is_null, double value) {
  if (is_null) return "null";
  char text[64];
  if (type == 'I')
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
  else
    std::snprintf(text, sizeof text, "%a",
                  static_cast<double>(static_cast<float>(value)));
  return text;
}

// Runs the statements of `items` over `data`; returns the items as shown
// and the fault, if any.
std::vector<std::string> run_items(const std::string& data, const char* items,
                                   ReadFault& fault, std::size_t lend_size = 0) {
  StringInput input(data, lend_size);
  ListReader reader(input);
  std::vector<std::string> got;
  fault = ReadFault{0, 0};
  try {
    reader.begin();
    for (const char* t = items; *t != '\0'; ++t) {
      if (*t == '|') {
        reader.end();
        reader.begin();
      } else if (*t == 'I') {
        std::int32_t v = kIntegerSentinel;
        reader.read_integer(v);
        got.push_back(shown('I', v == kIntegerSentinel, v));
      } else {
        float v = kRealSentinel;
        reader.read_real(v);
        got.push_back(shown('R', v == kRealSentinel, v));
      }
    }
    reader.end();
  } catch (const ReadFault& f) {
    fault = f;
  }
  return got;
}

class Reader : public ::testing::TestWithParam<Case> {};

TEST_P(Reader, ValuesAndFault) {
  const Case& c = GetParam();
  std::vector<std::string> expected;
  const char* t = c.items;
  for (const Expect& e : c.values) {
    while (*t == '|') ++t;
    ASSERT_NE(*t, '\0') << "more values than items";
    expected.push_back(shown(*t++, e.is_null, e.value));
  }
  // Byte by byte, and over bytes lent a few or all at a time.
  for (const std::size_t lend_size : {0u, 1u, 3u, 1u << 16}) {
    ReadFault fault{};
    const std::vector<std::string> got = run_items(c.data, c.items, fault, lend_size);
    EXPECT_EQ(got, expected) << "lend " << lend_size;
    EXPECT_EQ(fault.code, c.code) << "lend " << lend_size;
    EXPECT_EQ(fault.error_class, class_of(c.code)) << "lend " << lend_size;
  }
}

// A test name from the case's description.
template <class T>
std::string name_of(const ::testing::TestParamInfo<T>& info) {
  std::string name;
  for (const char* p = info.param.what; *p != '\0'; ++p)
    name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
}

// clang-format off
const Case kSeparators[] = {
  {"blanks", "1 2 3\r\n", "III", {1, 2, 3}},
  {"commas", "1,2,3\r\n", "III", {1, 2, 3}},
  {"blank comma joins", "1 , 2 ,3\r\n", "III", {1, 2, 3}},
  {"tabs", "1\t2\t\t3\r\n", "III", {1, 2, 3}},
  {"two commas null", "1,,3\r\n", "III", {1, N, 3}},
  {"blank comma comma null", "1 ,, 3\r\n", "III", {1, N, 3}},
  {"comma blank comma null", "1, ,3\r\n", "III", {1, N, 3}},
  // The statement starts as if after a comma: blanks before it change nothing.
  {"leading comma", ",5\r\n", "II", {N, 5}},
  {"blanks then leading comma", "  ,5\r\n", "II", {N, 5}},
  {"trailing comma then slash", "1,/\r\n", "II", {1, N}},
};

const Case kRecords[] = {
  {"five items over two lines", "3 4\r\n5 6 7\r\n", "IIIII", {3, 4, 5, 6, 7}},
  {"comma at line end no null", "1,\r\n2\r\n", "II", {1, 2}},
  {"empty lines skipped", "\r\n\r\n1\r\n\r\n\r\n2\r\n", "II", {1, 2}},
  {"rest of line lost", "1 2 3\r\n4\r\n", "II|I", {1, 2, 4}},
  // The record end itself ended the value: the next statement reads line 2.
  {"value ended by line end", "1\r\n2\r\n", "I|I", {1, 2}},
  {"comma ended value skips rest", "1,\r\n2\r\n", "I|I", {1, 2}},
  {"lone LF ends a record", "1\n2 9\n3\n", "I|I|I", {1, 2, 3}},
  {"mixed line ends", "1\r\n2\n3", "III", {1, 2, 3}},
  // A lone CR stays in the record: "1<CR>2" is one value.
  {"lone CR in INTEGER", "1\r2\r\n", "I", {}, 1274},
  {"lone CR in REAL ignored", "1\r5\r\n", "R", {15.0f}},
  {"CR before CR LF in REAL", "1.5\r\r\n", "R", {1.5f}},
  {"last line without line end", "1 2\r\n7", "II|I", {1, 2, 7}},
  {"one item past the end", "1 2\r\n", "II|I", {1, 2}, 1298},
  {"past the end mid statement", "1 2", "III", {1, 2}, 1298},
  {"empty file", "", "I", {}, 1298},
  {"only empty lines", "\r\n\r\n", "I", {}, 1298},
  {"1A ends the file", "1 2\x1a" "3 4\r\n", "IIII", {1, 2}, 1298},
  {"1A at a line start", "1\r\n\x1a" "2\r\n", "I|I", {1}, 1298},
  {"1A after last line", "1\r\n2\r\n\x1a", "I|I", {1, 2}},
};

const Case kRepeats[] = {
  {"3*0", "3*0\r\n", "III", {0, 0, 0}},
  {"2* blank", "2* 5\r\n", "III", {N, N, 5}},
  {"2* line end", "2*\r\n5\r\n", "III", {N, N, 5}},
  {"2* comma", "2*,5\r\n", "III", {N, N, 5}},
  {"2*7 8", "2*7 8\r\n", "III", {7, 7, 8}},
  // The repeated text is converted by each item's own type.
  {"repeat across types", "2*4\r\n", "IR", {4, 4.0f}},
  {"radix count", "2#11*1 9\r\n", "IIII", {1, 1, 1, 9}},
  {"signed count", "+2*6 1\r\n", "III", {6, 6, 1}},
  // A count of 0 or less: the value serves every remaining item.
  {"0* serves all", "0*4 5\r\n9\r\n", "III|I", {4, 4, 4, 9}},
  {"-1* serves all", "-1*4\r\n", "III", {4, 4, 4}},
  {"0* null serves all", "0* 5\r\n", "III", {N, N, N}},
  // Owed repetitions die with the statement; "1" ended by the record end.
  {"repeat dropped at end", "3*1\r\n9\r\n", "I|I", {1, 9}},
  {"repeat dropped rest skipped", "3*1 5\r\n9\r\n", "I|I", {1, 9}},
  {"repeat of apostrophe value", "3*'7'\r\n", "III", {7, 7, 7}},
  {"repeat of parenthesised", "2*(5) 6\r\n", "III", {5, 5, 6}},
  {"2*/", "2*/ 9\r\n", "III", {N, N, N}},
  // A sign alone is a count of 0; nothing at all is no INTEGER, so an empty
  // count is malformed, whatever follows the asterisk.
  {"plus asterisk serves all", "+*5\r\n", "III", {5, 5, 5}},
  {"minus asterisk serves all", "-*5 9\r\n", "III", {5, 5, 5}},
  {"asterisk alone", "*5\r\n", "III", {}, 1283},
  {"asterisk after a value", "1 *5\r\n", "III", {1}, 1283},
  {"asterisk then blank", "* 5\r\n", "II", {}, 1283},
  {"asterisk between commas", "1,*,2\r\n", "III", {1}, 1283},
  {"asterisk then slash", "*/\r\n", "II", {}, 1283},
  {"asterisk at line end", "*\r\n5\r\n", "II", {}, 1283},
  {"two asterisks", "2*3*4\r\n", "II", {}, 1282},
  {"two asterisks adjacent", "2**4\r\n", "II", {}, 1282},
  {"asterisk in parentheses", "(2*3)\r\n", "I", {}, 1281},
  {"REAL count", "1.5*2\r\n", "II", {}, 1283},
  {"letter count", "x*2\r\n", "II", {}, 1283},
  {"count over INTEGER range", "2147483648*1\r\n", "I", {}, 1283},
  {"asterisk in apostrophes is text", "'2*3'\r\n", "I", {}, 1274},
};

const Case kSlash[] = {
  {"4 5 / 9", "4 5 / 9\r\n7\r\n", "IIII|I", {4, 5, N, N, 7}},
  {"slash ends a value", "4 5/\r\n", "IIII", {4, 5, N, N}},
  {"slash first", "/\r\n", "RR", {N, N}},
  {"slash after repeat", "2*3/\r\n", "IIII", {3, 3, N, N}},
};

const Case kEnclosed[] = {
  {"apostrophes", "'12' 3\r\n", "II", {12, 3}},
  {"apostrophe comma", "'12',3\r\n", "II", {12, 3}},
  // Two apostrophes are one character of the text, not the closing one.
  {"doubled apostrophe is text", "'12''3'\r\n", "I", {}, 1274},
  {"line end inside apostrophes", "'1\r\n2' 3\r\n", "II", {12, 3}},
  {"apostrophes for REAL", "'5'\r\n", "R", {}, 1283},
  {"file ends in apostrophes", "'12\r\n", "I", {}, 1298},
  // Empty apostrophes and empty parentheses are values, converted from the
  // empty text: never a null, whatever separator follows. The empty text is
  // no INTEGER; as a REAL it has no digit and reads 0 (apostrophes stay
  // refused for a REAL).
  {"empty apostrophes", "'' 5\r\n", "II", {}, 1274},
  {"empty apostrophes comma", "'',5\r\n", "II", {}, 1274},
  {"empty apostrophes slash", "''/\r\n", "II", {}, 1274},
  {"empty apostrophes REAL", "'' 5\r\n", "RR", {}, 1283},
  {"empty parentheses", "() 5\r\n", "II", {}, 1274},
  {"empty parentheses REAL", "() 5\r\n", "RR", {0.0f, 5.0f}},
  {"empty parentheses comma REAL", "(),5\r\n", "RR", {0.0f, 5.0f}},
  {"blank in parentheses REAL", "( ) 5\r\n", "RR", {0.0f, 5.0f}},
  {"empty parentheses slash REAL", "()/\r\n", "RR", {0.0f, N}},
  {"repeated empty parentheses", "2*() 5\r\n", "RRR", {0.0f, 0.0f, 5.0f}},
  {"parentheses", "(12) 3\r\n", "II", {12, 3}},
  // Blanks inside are dropped; ")" ends the value like a blank, so the
  // comma after it joins.
  {"blanks inside parentheses", "( 1 2 ),3\r\n", "II", {12, 3}},
  {"line end inside parentheses", "(1\r\n2)\r\n", "I", {12}},
  {"REAL in parentheses", "(1.5)\r\n", "R", {1.5f}},
  {"comma inside INTEGER", "(1,2)\r\n", "I", {}, 1274},
  {"comma inside REAL", "(1,2)\r\n", "R", {}, 1236},
  {"file ends in parentheses", "(12\r\n", "I", {}, 1298},
};

const Case kIntegers[] = {
  {"INTEGER forms", "12 -7 +0 16#FF\r\n", "IIII", {12, -7, 0, 255}},
  {"INTEGER range", "2147483647 -2147483647\r\n", "II", {2147483647, -2147483647}},
  {"over range", "2147483648\r\n", "I", {}, 1274},
  // The magnitude is checked before the sign applies.
  {"minus 2^31", "-2147483648\r\n", "I", {}, 1274},
  {"many digits", "99999999999999999999999\r\n", "I", {}, 1274},
  {"sign alone", "+ -\r\n", "II", {0, 0}},
  {"decimal point", "12.0\r\n", "I", {}, 1274},
  {"exponent", "1E2\r\n", "I", {}, 1274},
  {"letter", "12a\r\n", "I", {}, 1274},
  // Z = 35 in radix 36; 7FFFFFFF = 2^31 - 1.
  {"radix forms", "36#Z -16#ff 2#101 16#7FFFFFFF\r\n", "IIII", {35, -255, 5, 2147483647}},
  {"radix over range", "16#80000000\r\n", "I", {}, 1274},
  {"digit not below radix", "2#102\r\n", "I", {}, 1274},
  {"radix 37", "37#1\r\n", "I", {}, 1274},
  {"radix 1", "1#0\r\n", "I", {}, 1274},
  {"radix without digits", "16#\r\n", "I", {}, 1274},
  {"radix missing", "#5\r\n", "I", {}, 1274},
};

const Case kReals[] = {
  {"INTEGER form", "5\r\n", "R", {5.0f}},
  {"E and D exponents", "2.5E3 2.5d3 2.5e+3 2500D0\r\n", "RRRR", {2500.0f, 2500.0f, 2500.0f, 2500.0f}},
  {"minus starts an exponent", "2.5-3\r\n", "R", {0.0025f}},
  {"sign then minus exponent", "-5-3\r\n", "R", {-0.005f}},
  {"plus is not an exponent", "2.5+3\r\n", "R", {}, 1236},
  {"leading point", "-.5 .25\r\n", "RR", {-0.5f, 0.25f}},
  {"no digit reads 0", ". - +.\r\n", "RRR", {0.0f, 0.0f, 0.0f}},
  {"exponent letter without digits", "1.5E\r\n", "R", {}, 1236},
  {"minus exponent without digits", "5-\r\n", "R", {}, 1236},
  {"second point", "1.5.3\r\n", "R", {}, 1236},
  {"stray letter", "1.5x\r\n", "R", {}, 1236},
  {"minus after exponent", "1E5-3\r\n", "R", {}, 1236},
  {"1E39", "1E39\r\n", "R", {}, 1236},
  {"-3.5E38", "-3.5E38\r\n", "R", {}, 1236},
  // 3.4028235E38 rounds to the largest single; the limit itself still does.
  {"largest single", "3.4028235E38 3.4028235677973362E38\r\n", "RR", {FLT_MAX, FLT_MAX}},
  // The next double above the limit, the halfway point to 2^128.
  {"just above the limit", "3.4028235677973366E38\r\n", "R", {}, 1236},
  {"huge exponent", "1E99999999999999999999\r\n", "R", {}, 1236},
  {"denormal", "1.4E-45\r\n", "R", {std::numeric_limits<float>::denorm_min()}},
  {"below range reads 0", "1E-50 1E-99999999999999\r\n", "RR", {0.0f, 0.0f}},
  // Leading zeros are not significant digits: the 1 still counts.
  {"leading zeros", "0.000000000000000000000000000000000000000000000000000001E60\r\n", "R", {1.0e6f}},
  {"leading integer zeros", "000000000000000000000000001.5\r\n", "R", {1.5f}},
  // Digits beyond the 18th still count for the magnitude.
  {"digits beyond 18", "123456789012345678901234567890\r\n", "R", {1.23456789012345678e29f}},
  {"TAB in parentheses", "(1\t5)\r\n", "R", {15.0f}},
};

// 132 characters are kept; one more is a data format error of the item's
// type, raised at that character.
const Case kLengths[] = {
  {"132 characters", std::string(130, '0') + "12\r\n", "I", {12}},
  {"133 characters INTEGER", std::string(131, '0') + "12\r\n", "I", {}, 1274},
  {"133 characters REAL", std::string(131, '0') + "12\r\n", "R", {}, 1236},
  {"133 in apostrophes", "'" + std::string(131, '0') + "12'\r\n", "I", {}, 1274},
  {"132 character count", std::string(131, '0') + "2*5\r\n", "II", {5, 5}},
  // Refused at its 133rd character, before an asterisk could make it a count.
  {"133 character count", std::string(132, '0') + "2*5\r\n", "II", {}, 1274},
  {"133 after a count", "2*" + std::string(131, '0') + "12\r\n", "II", {}, 1274},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Separators, Reader, ::testing::ValuesIn(kSeparators),
                         name_of<Case>);
INSTANTIATE_TEST_SUITE_P(Records, Reader, ::testing::ValuesIn(kRecords),
                         name_of<Case>);
INSTANTIATE_TEST_SUITE_P(Repeats, Reader, ::testing::ValuesIn(kRepeats),
                         name_of<Case>);
INSTANTIATE_TEST_SUITE_P(Slash, Reader, ::testing::ValuesIn(kSlash),
                         name_of<Case>);
INSTANTIATE_TEST_SUITE_P(Enclosed, Reader, ::testing::ValuesIn(kEnclosed),
                         name_of<Case>);
INSTANTIATE_TEST_SUITE_P(Integers, Reader, ::testing::ValuesIn(kIntegers),
                         name_of<Case>);
INSTANTIATE_TEST_SUITE_P(Reals, Reader, ::testing::ValuesIn(kReals),
                         name_of<Case>);
INSTANTIATE_TEST_SUITE_P(Lengths, Reader, ::testing::ValuesIn(kLengths),
                         name_of<Case>);

// Only 18 significant digits form the double: 9007199254740993 = 2^53 + 1
// lies halfway between the doubles 2^53 and 2^53 + 2. With its 19th digit the
// value is above halfway (2^53 + 2); cut to 18 it is the halfway point
// itself, which rounds to the even 2^53.
TEST(ParseReal, EighteenSignificantDigits) {
  const std::string text = "9007199254740993.001";
  double value = 0;
  ASSERT_TRUE(recio::listread::parse_real(text.data(), text.size(), value));
  EXPECT_EQ(value, 9007199254740992.0);
}

// Any bytes at all: every statement ends, by its values or by a fault, and
// the file is used up in a bounded number of statements (each statement
// takes at least one character).
TEST(ReaderRobustness, AnyInputEnds) {
  const char alphabet[] = " \t,/*'()+-.#0123456789EeDdAzx\r\n\x1a";
  std::mt19937 random(20240401);
  for (int round = 0; round < 3000; ++round) {
    std::string data;
    const int length = static_cast<int>(random() % 40);
    for (int i = 0; i < length; ++i)
      data += alphabet[random() % (sizeof alphabet - 1)];
    StringInput input(data);
    ListReader reader(input);
    int statements = 0;
    try {
      for (;; ++statements) {
        ASSERT_LE(statements, length + 1) << "no progress on: " << data;
        reader.begin();
        std::int32_t i = 0;
        float r = 0;
        reader.read_integer(i);
        reader.read_real(r);
        reader.read_integer(i);
        reader.end();
      }
    } catch (const ReadFault& f) {
      EXPECT_NE(f.code, -1) << "read on after the end of: " << data;
      EXPECT_NE(class_of(f.code), 0) << f.code;
    }
  }
}

// The reader's two ways, over the bytes an input lends and byte by byte,
// held to each other on every data file of the repository and the fuzz
// corpora: the same items, the same place after each statement, the same
// fault at the same place, for statements of 1 to 8 items of several
// mixtures of types and for lends that end anywhere in a value.
namespace fs = std::filesystem;

std::vector<std::string> repository_inputs() {
  const fs::path root = fs::path(PFRAME_TEST_DATA).parent_path();
  std::vector<std::string> inputs;
  const auto add = [&](const fs::path& file, std::size_t skip) {
    std::ifstream in(file, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), {}};
    inputs.push_back(bytes.size() > skip ? bytes.substr(skip) : std::string());
  };
  for (auto it = fs::recursive_directory_iterator(root); it != fs::end(it); ++it) {
    const fs::path& path = it->path();
    const std::string name = path.filename().string();
    if (it->is_directory() && (name.rfind("build", 0) == 0 || name[0] == '.')) {
      it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file()) continue;
    std::string extension = path.extension().string();
    for (char& c : extension) c = static_cast<char>(std::tolower(c));
    const std::string parent = path.parent_path().string();
    if (extension == ".dat") add(path, 0);
    // A listread input starts with two bytes of its own.
    else if (parent.find("fuzz/corpus/listread") != std::string::npos) add(path, 2);
    else if (parent.find("fuzz/corpus/") != std::string::npos) add(path, 0);
  }
  return inputs;
}

// Runs statements of `types` (I or R an item) over data until a fault or a
// bound; each item, the place after each statement and the fault shown.
std::string trace(const std::string& data, const std::string& types,
                  std::size_t lend_size) {
  StringInput input(data, lend_size);
  ListReader reader(input);
  std::string out;
  const long limit = std::count(data.begin(), data.end(), '\n') + 3;
  try {
    for (long statement = 0; statement < limit; ++statement) {
      reader.begin();
      for (const char type : types) {
        if (type == 'I') {
          std::int32_t v = kIntegerSentinel;
          reader.read_integer(v);
          out += shown('I', v == kIntegerSentinel, v);
        } else {
          float v = kRealSentinel;
          reader.read_real(v);
          std::uint32_t bits;
          std::memcpy(&bits, &v, sizeof bits);
          out += std::to_string(bits);
        }
        out += ' ';
      }
      reader.end();
      out += "@" + std::to_string(input.position()) + "\n";
    }
  } catch (const ReadFault& f) {
    out += "fault " + std::to_string(f.error_class) + " " + std::to_string(f.code) +
           " @" + std::to_string(input.position());
  }
  return out;
}

TEST(ReaderLent, SameAsByteByByteOnEveryDataFile) {
  const std::vector<std::string> inputs = repository_inputs();
  ASSERT_GT(inputs.size(), 150u);
  const std::vector<std::string> mixtures = {
      "R", "I", "RR", "IR", "RRR", "III", "IIRR", "IRIR", "IIIRR", "RRRRRR",
      "IIIIIII", "IRRRRRRR", "IIIIIIII"};
  long items = 0;
  for (const std::string& data : inputs) {
    for (const std::string& types : mixtures) {
      const std::string careful = trace(data, types, 0);
      items += std::count(careful.begin(), careful.end(), ' ');
      for (const std::size_t lend_size : {1u, 2u, 5u, 64u, 1u << 16})
        ASSERT_EQ(trace(data, types, lend_size), careful)
            << "lend " << lend_size << ", items " << types << ", data:\n" << data;
    }
  }
  EXPECT_GT(items, 100000);
}

// parse_real_plain, where it reads a text, gives parse_real's double to the
// bit: on every token of the repository's inputs and on random texts of
// every shape it takes and of the shapes beside them.
TEST(ParseRealPlain, SameAsParseReal) {
  std::vector<std::string> texts;
  for (const std::string& data : repository_inputs()) {
    std::string token;
    for (const char c : data + " ") {
      if (std::strchr(" \t,/\r\n*'()", c) != nullptr) {
        if (!token.empty()) texts.push_back(token);
        token.clear();
      } else {
        token += c;
      }
    }
  }
  std::mt19937 random(35);
  const auto pick = [&](const char* from) { return from[random() % std::strlen(from)]; };
  for (int i = 0; i < 300000; ++i) {
    std::string t;
    if (random() % 3 == 0) t += pick("+-");
    const int digits = static_cast<int>(random() % 19);
    const int point = static_cast<int>(random() % (digits + 2)) - 1;
    for (int d = 0; d < digits; ++d) {
      if (d == point) t += '.';
      t += random() % 4 == 0 ? '0' : pick("0123456789");
    }
    if (point == digits || random() % 50 == 0) t += '.';
    if (random() % 2 == 0) {
      t += pick("EeDd-+x");
      if (random() % 2 == 0) t += pick("+-");
      const int exponent_digits = static_cast<int>(random() % 5);
      for (int d = 0; d < exponent_digits; ++d)
        t += random() % 3 == 0 ? '0' : pick("0123456789");
    }
    texts.push_back(t);
  }
  for (const char* t : {"9007199254740993", "999999999999999", "999999999999999e22",
                        "340282356779733623e21", "34028235677973362e22", "1e-22",
                        "0.000000000000000000001", "1e23", "-0", "-0.0e-5", "."})
    texts.push_back(t);
  long plain = 0;
  for (const std::string& t : texts) {
    double fast = 0.0;
    if (!recio::listread::parse_real_plain(t.data(), t.size(), fast)) continue;
    ++plain;
    double careful = 0.0;
    ASSERT_TRUE(recio::listread::parse_real(t.data(), t.size(), careful)) << t;
    std::uint64_t a, b;
    std::memcpy(&a, &fast, sizeof a);
    std::memcpy(&b, &careful, sizeof b);
    ASSERT_EQ(a, b) << t;
  }
  EXPECT_GT(plain, 100000);
}

// The value read whole from the lent bytes, against the byte loop (which
// holds the reader's rules; the lend size 0 reads by it alone): the same
// bits, null, place and fault, for the texts at the edges of the plain forms
// in every context of separators, and whether the one-pass read takes the
// text (one lend for the value) or leaves it to the byte loop.
struct LentCase {
  const char* text;
  char type;   // I or R
  bool whole;  // read in one pass
};

const LentCase kLentCases[] = {
    // Signs of zero and the shortest texts.
    {"0", 'R', true}, {"-0", 'R', true}, {"+0", 'R', true}, {"-0.0e-5", 'R', true},
    {"-.0", 'R', true}, {".5", 'R', true}, {"12.", 'R', true}, {".", 'R', false},
    {"-", 'R', false}, {"+", 'R', false}, {"-.", 'R', false},
    // The longest mantissas: 15 digits, leading zeros counted, and one more.
    {"123456789012345", 'R', true}, {"1234567890123456", 'R', false},
    {"0.00000000000001", 'R', true}, {"0.000000000000001", 'R', false},
    {"-99999999999999.9", 'R', true}, {"9007199254740993", 'R', false},
    // Powers of ten at the ends of the exact ones, and past them.
    {"999999999999999e22", 'R', true}, {"1e22", 'R', true}, {"1e23", 'R', false},
    {"1e-22", 'R', true}, {"1e-23", 'R', false}, {"0.1e-21", 'R', true},
    {"0.1e-22", 'R', false}, {"1234.5e23", 'R', true}, {"1234.5e24", 'R', false},
    // The ends of the single range, subnormals and underflow: the byte loop's.
    {"3.4028235e38", 'R', false}, {"3.40282357e38", 'R', false},
    {"3.4028236e38", 'R', false}, {"1.17549435e-38", 'R', false},
    {"1.4e-45", 'R', false}, {"7e-46", 'R', false}, {"1e-60", 'R', false},
    {"-1e39", 'R', false},
    // Ties between singles: 2^24 + 1 and 2^25 + 3 go to the even neighbour;
    // 0.1 and 1/3 round once in double, once to single.
    {"16777217", 'R', true}, {"33554435", 'R', true}, {"-16777219", 'R', true},
    {"0.1", 'R', true}, {".333333333333333", 'R', true}, {"0.333333333333333", 'R', false},
    {"1.00000005960464", 'R', true}, {"1.000000059604645", 'R', false},
    // Exponents in every form.
    {"1.5-3", 'R', true}, {"1.5+3", 'R', false}, {"1D2", 'R', true},
    {"1d+2", 'R', true}, {"1E-02", 'R', true}, {"2.5e-3", 'R', true},
    {"1e001", 'R', true}, {"1e0001", 'R', false}, {"1e", 'R', false},
    {"1e+", 'R', false}, {"-1-", 'R', false}, {"-.5E1", 'R', true},
    // Not numbers of the plain forms.
    {"1x", 'R', false}, {"1.2.3", 'R', false}, {"0x10", 'R', false},
    {"(1.5)", 'R', false}, {"'1'", 'R', false}, {"3*1.5", 'R', false},
    {"2*", 'R', false}, {"1(", 'R', false}, {"1)", 'R', false}, {"1'", 'R', false},
    // INTEGERs: nine digits whole, more by the byte loop.
    {"0", 'I', true}, {"-0", 'I', true}, {"+7", 'I', true}, {"007", 'I', true},
    {"123456789", 'I', true}, {"-999999999", 'I', true}, {"1234567890", 'I', false},
    {"2147483647", 'I', false}, {"-2147483647", 'I', false},
    {"2147483648", 'I', false}, {"+", 'I', false}, {"-", 'I', false},
    {"16#FF", 'I', false}, {"1.0", 'I', false}, {"1e2", 'I', false},
    {"3*4", 'I', false},
};

// Where a value can stand: T is its text.
const char* const kLentContexts[] = {
    "T\n", "T\r\n", "T", "T,", "T ,", " T\t", ",T\n", ",,T\n", "\n\n T\n",
    "T\r5\n", "T\r", "T/", "T/\n", "T*2\n", " , T 9\n", "T,,\n", "T\x1a",
    "T T T\r\nT\n", "T,T, T ,T\n", "1,T\n", "T 1\n", "2*T\n", "T 2*\n"};

TEST(ReaderLent, EdgeTextsAsTheByteLoopReadsThem) {
  for (const LentCase& c : kLentCases) {
    {
      // The place of the text decides, not the lend: one value, one record.
      const std::string data = std::string(c.text) + "\n";
      StringInput input(data, 1u << 16);
      ListReader reader(input);
      std::int32_t i = 0;
      float r = 0;
      try {
        reader.begin();
        if (c.type == 'I') reader.read_integer(i);
        else reader.read_real(r);
        reader.end();
      } catch (const ReadFault&) {
      }
      EXPECT_EQ(input.lends() == 1, c.whole) << c.text;
    }
    for (const char* context : kLentContexts) {
      std::string data;
      for (const char* k = context; *k != '\0'; ++k)
        data += *k == 'T' ? std::string(c.text) : std::string(1, *k);
      for (const std::string& types :
           {std::string(1, c.type), std::string(2, c.type), std::string("IR"),
            std::string("RI"), std::string(5, c.type)}) {
        const std::string careful = trace(data, types, 0);
        for (const std::size_t lend_size : {1u, 2u, 3u, 7u, 1u << 16})
          ASSERT_EQ(trace(data, types, lend_size), careful)
              << "lend " << lend_size << ", items " << types << ", data: " << data;
      }
    }
  }
}

// Random files of values of the plain forms and beside them, between random
// separators, and of floats written by the C++ library at every precision
// (the texts the companions write and people type): the same bits, place
// and fault over every lend as byte by byte.
TEST(ReaderLent, RandomTextsAsTheByteLoopReadsThem) {
  std::mt19937 random(2027);
  const auto pick = [&](const char* from) { return from[random() % std::strlen(from)]; };
  const char* const separators[] = {" ", ",", "\n", "\r\n", "  ", " , ", "\t", ",\n",
                                    ",,", "/", "\r", " 2*", "3*"};
  long values = 0;
  for (int file = 0; file < 6000; ++file) {
    std::string data;
    const int count = 1 + static_cast<int>(random() % 24);
    for (int v = 0; v < count; ++v) {
      std::string t;
      if (random() % 4 == 0) {
        // Near the midpoint between a float and the next, where the one
        // rounding to double and the second to single decide.
        const float x = pframe_test::random_real(random, static_cast<int>(random() % 2));
        const double middle =
            (static_cast<double>(x) + std::nextafter(x, HUGE_VALF)) / 2;
        char buffer[64];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, middle,
                                          std::chars_format::general,
                                          13 + static_cast<int>(random() % 5));
        t.assign(buffer, result.ptr);
      } else if (random() % 3 == 0) {
        const float x = pframe_test::random_real(random, static_cast<int>(random() % 3));
        char buffer[64];
        const int precision = static_cast<int>(random() % 12);
        const auto result =
            precision == 0 ? std::to_chars(buffer, buffer + sizeof buffer, x)
            : precision < 10
                ? std::to_chars(buffer, buffer + sizeof buffer, x,
                                std::chars_format::general, precision)
                : std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(x),
                                std::chars_format::fixed, 3 * (precision - 9));
        t.assign(buffer, result.ptr);
      } else {
        if (random() % 3 == 0) t += pick("+-");
        const int digits = static_cast<int>(random() % 18);
        const int point = static_cast<int>(random() % (digits + 2)) - 1;
        for (int d = 0; d < digits; ++d) {
          if (d == point) t += '.';
          t += random() % 4 == 0 ? '0' : pick("0123456789");
        }
        if (random() % 2 == 0) {
          t += pick("EeDd-+x");
          if (random() % 2 == 0) t += pick("+-");
          const int exponent_digits = static_cast<int>(random() % 4);
          for (int d = 0; d < exponent_digits; ++d) t += pick("0123456789");
        }
      }
      data += t;
      data += random() % 4 == 0 ? separators[random() % std::size(separators)] : " ";
    }
    ++values;
    for (const char* types : {"RRRR", "IRRR", "IIII", "RRRRRRRRRRRR"}) {
      const std::string careful = trace(data, types, 0);
      for (const std::size_t lend_size : {3u, 1u << 16})
        ASSERT_EQ(trace(data, types, lend_size), careful)
            << "lend " << lend_size << ", items " << types << ", data: " << data;
    }
  }
  EXPECT_EQ(values, 6000);
}

// Whole runs: a bad value in the data file ends the run with the report
// naming the data file, after both prompts (the file is read only once both
// are answered), with exit status 1.
struct RunCase {
  const char* what;
  std::string data;
  std::string report;  // message line and code line
};

class ReaderRun : public ::testing::TestWithParam<RunCase> {};

TEST_P(ReaderRun, ReportNamesTheDataFile) {
  const RunCase& c = GetParam();
  const pframe_test::Outcome out =
      pframe_test::run_frame({{"BAD.DAT", c.data}}, "BAD.DAT\r\nOUT.TXT\r\n");
  EXPECT_EQ(
      pframe_test::without_locator(out.console),
      "Please input data file name:\r\nPlease input result file name:\r\n" +
          pframe_test::crlf("\n" + c.report + "PC = *\n"));
  EXPECT_EQ(out.status, 1);
}

// clang-format off
const RunCase kRuns[] = {
  {"INTEGER count written 1.5", "1.5 2 0 1 0\r\n",
   "? Error: Data format error in file BAD.DAT\n  Error Code 1274, Status  000E\n"},
  {"bad repeat count", "x*1 2 0 1 0\r\n",
   "? Error: List directed error in file BAD.DAT\n  Error Code 1283, Status  0011\n"},
  {"empty repeat count", "1 *5\r\n",
   "? Error: List directed error in file BAD.DAT\n  Error Code 1283, Status  0011\n"},
  {"INTEGER count in apostrophes empty", "'' 2 0 1 0\r\n",
   "? Error: Data format error in file BAD.DAT\n  Error Code 1274, Status  000E\n"},
  // One member, two joints; the fourth coordinate is beyond the single range.
  {"coordinate 1E39", "1 2 0 0 0\r\n0 0 0 1 1 1\r\n1 2\r\n0 0 4 1E39\r\n",
   "? Error: Data format error in file BAD.DAT\n  Error Code 1236, Status  000E\n"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Runs, ReaderRun, ::testing::ValuesIn(kRuns),
                         name_of<RunCase>);

// Group 3 written "1 *5": the empty repeat count ends the run after the echo
// of groups 1 and 2, which the result file keeps. The echo lines follow from
// the echo formats by hand: I3 counts, then the label, the 8X spacing record
// and six codes in I6 (a record that is not full ends the echo).
TEST(ReaderWholeRun, EmptyRepeatCountEndsAfterTheEchoOfGroup2) {
  const pframe_test::Outcome out = pframe_test::run_frame(
      {{"BAD.DAT", "1 2 0 0 0\r\n0 0 0 1 1 1\r\n1 *5\r\n0 0 4 0\r\n1 1\r\n"}},
      "BAD.DAT\r\nOUT.TXT\r\n");
  EXPECT_EQ(out.status, 1);
  EXPECT_NE(out.console.find("Error Code 1283, Status  0011"), std::string::npos);
  ASSERT_EQ(out.files.count("OUT.TXT"), 1u);
  EXPECT_EQ(out.files.at("OUT.TXT"),
            pframe_test::crlf(" Program name: PFRAME---2004.4.2\n"
                              " Data file name: BAD.DAT     \n"
                              " Result file name: OUT.TXT     \n"
                              " MI=  1  MJ=  2  PI=  0  PJ=  0  PN=  0\n"
                              " R(i,j)=\n"
                              "        \n"
                              "      0     0     0     1     1     1\n"));
}

// Empty parentheses in a group 8 are 0.0, not the value the previous type-7
// group left. Bar 1-2-3 along x, 1 m members, EA = EI = 1000, joints 1 and 3
// fixed, joint 2 free in x only (one equation). Member 1 has imposed end
// displacements (.001, 0, 0, 0, 0, 0), member 2 "() 0 0 0 0 0", all zero.
// By hand: member 1's fixed-end forces are KM D = (EA d/L, 0, 0, -EA d/L, 0,
// 0) = (1, 0, 0, -1, 0, 0) (1000 times the single nearest .001 rounds to 1);
// its end j, joint 2, receives +1 in x; member 2 adds nothing. The
// stiffness in x at joint 2 is EA/L + EA/L = 2000, so u2 = 1/2000 = .0005.
// End forces KM d + FF: member 1 (-.5 + 1, 0, 0, .5 - 1, 0, 0), member 2
// (.5, 0, 0, -.5, 0, 0); printed with NI, MI, QJ, MJ negated: -.500 and
// -.500 for both (the bar is compressed). Had the () kept .001, member 2
// would give -1 at joint 2 and u2 = 0.
TEST(ReaderWholeRun, EmptyParenthesesInGroup8ReadZero) {
  const std::string data =
      "2 3 2 0 2\r\n0 0 0  1 0 0  0 0 0\r\n1 2  2 3\r\n0 0  1 0  2 0\r\n"
      "1000 1000  1000 1000\r\n1 7 0 0\r\n2 7 0 0\r\n"
      ".001 0 0 0 0 0\r\n() 0 0 0 0 0\r\n";
  const pframe_test::Outcome out =
      pframe_test::run_frame({{"BAR.DAT", data}}, "BAR.DAT\r\nOUT.TXT\r\n");
  EXPECT_EQ(out.status, 0);
  ASSERT_EQ(out.files.count("OUT.TXT"), 1u);
  const std::string zero6 =
      "     .000E+00    .000E+00    .000E+00    .000E+00    .000E+00    .000E+00\n";
  EXPECT_EQ(
      out.files.at("OUT.TXT"),
      pframe_test::crlf(
          " Program name: PFRAME---2004.4.2\n"
          " Data file name: BAR.DAT     \n"
          " Result file name: OUT.TXT     \n"
          " MI=  2  MJ=  3  PI=  2  PJ=  0  PN=  2\n"
          " R(i,j)=\n"
          "        \n"
          "      0     0     0     1     0     0     0     0     0\n"
          " MN(i,j)=\n"
          "        \n"
          "      1     2     2     3\n"
          " X(i)--Y(i)=\n"
          " \n"
          "    .000   .000  1.000   .000  2.000   .000\n"
          " EA(i)--EI(i)=\n"
          " \n"
          "     .100E+04    .100E+04    .100E+04    .100E+04\n"
          " P2(i,j)=\n"
          " \n"
          "  1.0     .700E+01     .000E+00     .000E+00\n"
          "  2.0     .700E+01     .000E+00     .000E+00\n"
          " \n"
          " CN(  1)=\n"
          " \n"
          "     .100E-02    .000E+00    .000E+00    .000E+00    .000E+00    .000E+00\n"
          " \n"
          " CN(  2)=\n"
          " \n" + zero6 +
          " \n"
          "       I       NX             NY             NF\n"
          " \n"
          "       1    .0000E+00    .0000E+00    .0000E+00\n"
          "       2    .5000E-03    .0000E+00    .0000E+00\n"
          "       3    .0000E+00    .0000E+00    .0000E+00\n"
          "   I      NI          QI          MI           NJ          QJ          MJ\n"
          " \n"
          "  1       -.500        .000        .000       -.500        .000        .000\n"
          "  2       -.500        .000        .000       -.500        .000        .000\n"));
}

// This platform's text files end their lines with LF alone: the cantilever
// data file with its CR LF turned into LF must read the same values, so the
// result file's title block and echo (everything the values of the data file
// decide on their own) are the golden ones. The analysis after it is the
// same computation on the same values.
TEST(ReaderWholeRun, LineFeedDataFileReadsAsCrLf) {
  pframe_test::Golden g = pframe_test::load_golden("cantilever");
  std::string& data = g.before.at("CANT.DAT");
  for (std::size_t at; (at = data.find("\r\n")) != std::string::npos;)
    data.erase(at, 1);
  ASSERT_EQ(data.find('\r'), std::string::npos);
  const pframe_test::Outcome out =
      pframe_test::run_frame(g.before, g.typed, g.words);
  const std::string& golden = g.after.at("CANT.OUT");
  const std::size_t echo_end = golden.find("       I       NX");
  ASSERT_NE(echo_end, std::string::npos);
  ASSERT_EQ(out.files.count("CANT.OUT"), 1u);
  EXPECT_EQ(out.files.at("CANT.OUT").substr(0, echo_end),
            golden.substr(0, echo_end));
}

}  // namespace
