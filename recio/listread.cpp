// Free-format input statements: values separated by blanks, commas or record
// ends, with nulls, the slash, repeat counts, apostrophe and parenthesised
// values, and the INTEGER and REAL conversions.
#include <charconv>
#include <cstdint>

#include "recio/internal.h"
#include "recio/listread_reader.h"
#include "recio/recio.h"

namespace recio {
namespace listread {

namespace {

constexpr int kEndOfRecord = detail::kEndOfRecord;
constexpr int kEndOfFile = detail::kEndOfFile;
constexpr std::int64_t kIntegerMax = 2147483647;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// 0..35 for 0-9, A-Z, a-z; -1 for anything else.
int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  return -1;
}

// Accumulates digits of `radix` from text[p]; stops at the first character
// that is not such a digit. False once the magnitude passes the INTEGER
// range (checked per digit, so nothing overflows).
bool accumulate(const char* text, std::size_t length, std::size_t& p, int radix,
                std::int64_t& magnitude) {
  for (; p < length; ++p) {
    const int d = digit_value(text[p]);
    if (d < 0 || d >= radix) break;
    magnitude = magnitude * radix + d;
    if (magnitude > kIntegerMax) return false;
  }
  return true;
}

// The largest magnitude that still rounds to a finite single.
constexpr double kRealLimit = 3.4028235677973362E+38;

// Significant digits that form the value; later ones count only for its
// magnitude.
constexpr int kSignificantMax = 18;

}  // namespace

bool parse_integer(const char* text, std::size_t length, std::int32_t& value) {
  // An empty text has no digit and no sign: it is not an INTEGER.
  if (length == 0) return false;
  std::size_t p = 0;
  bool negative = false;
  if (p < length && (text[p] == '+' || text[p] == '-'))
    negative = text[p++] == '-';
  std::int64_t magnitude = 0;
  const std::size_t first = p;
  if (!accumulate(text, length, p, 10, magnitude)) return false;
  if (p < length && text[p] == '#') {
    if (p == first || magnitude < 2 || magnitude > 36) return false;
    const int radix = static_cast<int>(magnitude);
    magnitude = 0;
    const std::size_t digits = ++p;
    if (!accumulate(text, length, p, radix, magnitude) || p == digits)
      return false;
  }
  if (p != length) return false;
  value = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
  return true;
}

bool parse_real(const char* text, std::size_t length, double& value) {
  // Blanks, TABs, CR and LF inside the value are ignored.
  char s[kValueMax];
  std::size_t n = 0;
  for (std::size_t i = 0; i < length && n < kValueMax; ++i)
    if (text[i] != ' ' && text[i] != '\t' && text[i] != '\r' && text[i] != '\n')
      s[n++] = text[i];

  std::size_t p = 0;
  bool negative = false;
  if (p < n && (s[p] == '+' || s[p] == '-')) negative = s[p++] == '-';

  // The value is digits * 10^scale: leading zeros are not significant, and
  // integer-part digits beyond the 18th still raise the magnitude.
  char digits[kSignificantMax + 8];
  int used = 0;
  int scale = 0;
  bool any_digit = false, point = false;
  for (; p < n; ++p) {
    const char c = s[p];
    if (c == '.') {
      if (point) return false;
      point = true;
      continue;
    }
    if (!is_digit(c)) break;
    any_digit = true;
    if (used == 0 && c == '0') {
      if (point) --scale;
    } else if (used < kSignificantMax) {
      digits[used++] = c;
      if (point) --scale;
    } else if (!point) {
      ++scale;
    }
  }

  // An exponent: a letter E or D with an optional sign, or a minus sign that
  // stands after the first character with no letter before it (1.5-3). A
  // plus sign there fits nowhere.
  int exponent = 0;
  if (p < n) {
    bool exponent_negative = false;
    const char c = s[p];
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
      ++p;
      if (p < n && (s[p] == '+' || s[p] == '-'))
        exponent_negative = s[p++] == '-';
    } else if (c == '-') {
      ++p;
      exponent_negative = true;
    } else {
      return false;
    }
    const std::size_t first = p;
    for (; p < n && is_digit(s[p]); ++p) {
      // Saturates far beyond every range, so nothing overflows.
      if (exponent < 100000) exponent = exponent * 10 + (s[p] - '0');
    }
    if (p == first || p != n) return false;
    if (exponent_negative) exponent = -exponent;
  }

  if (!any_digit) {
    value = 0.0;
    return true;
  }
  // Magnitude 0.d1d2... * 10^leading: beyond 10^39 it is out of range, below
  // 10^-60 it is 0 in single whatever the digits.
  const int leading = used + scale + exponent;
  if (used == 0 || leading < -60) {
    value = negative ? -0.0 : 0.0;
    return true;
  }
  if (leading > 39) return false;
  int e = scale + exponent;
  digits[used] = 'e';
  std::size_t m = static_cast<std::size_t>(used) + 1;
  if (e < 0) {
    digits[m++] = '-';
    e = -e;
  }
  const auto [end, error] =
      std::to_chars(digits + m, digits + sizeof digits, e);
  double magnitude = 0.0;
  // Correctly rounded to double; the range guards above keep it finite and
  // away from the double underflow.
  const auto result = std::from_chars(digits, end, magnitude);
  if (error != std::errc() || result.ec != std::errc()) return false;
  if (magnitude > kRealLimit) return false;
  value = negative ? -magnitude : magnitude;
  return true;
}

// ---------------------------------------------------------------------------
// Statements.

void ListReader::begin() {
  length_ = 0;
  separator_ = Separator::kComma;
  repeated_ = Value::kNull;
  repeats_owed_ = 0;
  repeat_to_end_ = false;
  at_record_end_ = false;
}

// A value longer than 132 characters is refused as soon as it is, as a value
// of the item's type: a file that never ends a value must not be read on for
// ever.
void ListReader::keep(int c) {
  if (length_ == kValueMax) input_.fail(kDataFormat, long_value_code_);
  text_[length_++] = static_cast<char>(c);
}

// A repeat owed is used first; after a slash every item is null; otherwise
// the next value is read.
ListReader::Value ListReader::next_value() {
  if (repeat_to_end_) return repeated_;
  if (repeats_owed_ > 0) {
    --repeats_owed_;
    return repeated_;
  }
  if (separator_ == Separator::kSlash) return Value::kNull;
  return scan_value();
}

// Reads characters up to the separator that ends the next value, leaving its
// text in text_. A repeat count r* makes the value that follows it (or the
// null) serve this item and r - 1 more.
ListReader::Value ListReader::scan_value() {
  length_ = 0;
  bool repeat = false;
  std::int32_t count = 0;
  Value kind = Value::kPlain;
  for (;;) {
    const int c = input_.next_char();
    if (c == kEndOfFile) input_.fail(kOperation, kCodeEndOfFile);
    at_record_end_ = c == kEndOfRecord;
    if (c == kEndOfRecord || c == ' ' || c == '\t') {
      if (length_ == 0 && !repeat) continue;
      separator_ = Separator::kBlank;
      break;
    }
    if (c == ',') {
      // A blank and a comma after it are one separator.
      if (length_ == 0 && !repeat && separator_ == Separator::kBlank) {
        separator_ = Separator::kComma;
        continue;
      }
      separator_ = Separator::kComma;
      break;
    }
    if (c == '/') {
      separator_ = Separator::kSlash;
      break;
    }
    if (c == '*') {
      if (repeat) input_.fail(kListDirected, kCodeSecondStar);
      if (!parse_integer(text_, length_, count))
        input_.fail(kListDirected, kCodeBadRepeat);
      repeat = true;
      length_ = 0;
      continue;
    }
    if (length_ == 0 && c == '\'') {
      scan_quoted();
      kind = Value::kQuoted;
      break;
    }
    if (length_ == 0 && c == '(') {
      scan_parenthesised();
      kind = Value::kEnclosed;
      break;
    }
    keep(c);
  }
  // Only a separator that ends an empty value makes a null; empty
  // parentheses or apostrophes are an empty value, converted like any other.
  if (kind == Value::kPlain && length_ == 0) kind = Value::kNull;
  if (repeat) {
    repeated_ = kind;
    if (count <= 0)
      repeat_to_end_ = true;
    else
      repeats_owed_ = count - 1;
  }
  return kind;
}

// After the opening apostrophe: the text up to the closing one, two
// apostrophes standing for one. Record ends inside are skipped; whatever
// follows the closing apostrophe ends the value.
void ListReader::scan_quoted() {
  for (;;) {
    int c = input_.next_char();
    if (c == kEndOfFile) input_.fail(kOperation, kCodeEndOfFile);
    if (c == kEndOfRecord) continue;
    if (c == '\'') {
      c = input_.next_char();
      if (c == '\'') {
        keep(c);
        continue;
      }
      // An end of file cannot follow a character of the same record; were it
      // to come, no character is needed here, so it ends the value quietly.
      at_record_end_ = c == kEndOfRecord || c == kEndOfFile;
      separator_ = c == ','   ? Separator::kComma
                   : c == '/' ? Separator::kSlash
                              : Separator::kBlank;
      return;
    }
    keep(c);
  }
}

// After the opening parenthesis: the text up to the closing one, which ends
// the value like a blank. Blanks (and TABs and record ends, which read as
// blanks) are dropped; commas stay and fail the conversion.
void ListReader::scan_parenthesised() {
  for (;;) {
    const int c = input_.next_char();
    if (c == kEndOfFile) input_.fail(kOperation, kCodeEndOfFile);
    if (c == ')') break;
    if (c == '*') input_.fail(kListDirected, kCodeStarInParens);
    if (c == kEndOfRecord || c == ' ' || c == '\t') continue;
    keep(c);
  }
  at_record_end_ = false;
  separator_ = Separator::kBlank;
}

void ListReader::read_integer(std::int32_t& variable) {
  long_value_code_ = kCodeBadInteger;
  const Value value = next_value();
  if (value == Value::kNull) return;
  std::int32_t result = 0;
  if (!parse_integer(text_, length_, result))
    input_.fail(kDataFormat, kCodeBadInteger);
  variable = result;
}

void ListReader::read_real(float& variable) {
  long_value_code_ = kCodeBadReal;
  const Value value = next_value();
  if (value == Value::kNull) return;
  if (value == Value::kQuoted) input_.fail(kListDirected, kCodeBadRepeat);
  double result = 0.0;
  if (!parse_real(text_, length_, result))
    input_.fail(kDataFormat, kCodeBadReal);
  // Formed in double, then rounded to the nearest single; the range check
  // leaves only underflow, which passes as a denormal or 0.
  variable = static_cast<float>(result);
}

void ListReader::end() {
  if (!at_record_end_) {
    for (;;) {
      const int c = input_.next_char();
      if (c == kEndOfRecord || c == kEndOfFile) break;
    }
  }
  begin();
}

}  // namespace listread

// ---------------------------------------------------------------------------
// The statements on a unit.

namespace {

class UnitInput final : public listread::ListInput {
 public:
  int unit = 0;
  int next_char() override { return detail::next_char(unit); }
  [[noreturn]] void fail(int error_class, int code) override {
    fail_io(error_class, code, unit);
  }
};

UnitInput unit_input;
listread::ListReader reader(unit_input);

}  // namespace

void read_begin(int unit) {
  detail::note_statement(unit, detail::kOperationRead);
  unit_input.unit = unit;
  reader.begin();
}

void read_integer(std::int32_t& variable) {
  reader.read_integer(variable);
}

void read_real(float& variable) {
  reader.read_real(variable);
}

void read_end() { reader.end(); }

}  // namespace recio
