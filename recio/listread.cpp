// Free-format input statements: values separated by blanks, commas or record
// ends, with nulls, the slash, repeat counts, apostrophe and parenthesised
// values, and the INTEGER and REAL conversions.
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "recio/fault.h"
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

namespace {

// 10^0 .. 10^22, each exact in double.
constexpr auto kExactPowers = [] {
  std::array<double, 23> table{};
  double p = 1.0;
  for (double& t : table) {
    t = p;
    p *= 10.0;
  }
  return table;
}();

// A REAL's sign and mantissa from p on: its digits as one integer (past 15
// of them the sum may wrap; such a text is refused by the caller), how many
// there are, the power of ten of the last, and where they end.
struct Mantissa {
  bool negative = false;
  std::uint64_t digits = 0;
  std::size_t count = 0;
  int scale = 0;
  std::size_t end = 0;
};

[[gnu::always_inline]] inline Mantissa scan_mantissa(const char* s, std::size_t n, std::size_t p) {
  Mantissa m;
  if (p < n && (s[p] == '+' || s[p] == '-')) m.negative = s[p++] == '-';
  const std::size_t whole = p;
  for (; p < n && is_digit(s[p]); ++p)
    m.digits = m.digits * 10 + static_cast<unsigned>(s[p] - '0');
  m.count = p - whole;
  if (p < n && s[p] == '.') {
    const std::size_t fraction = ++p;
    for (; p < n && is_digit(s[p]); ++p)
      m.digits = m.digits * 10 + static_cast<unsigned>(s[p] - '0');
    m.scale = -static_cast<int>(p - fraction);
    m.count += p - fraction;
  }
  m.end = p;
  return m;
}

// The value of the digits times 10^e, when it is exact enough: with at most
// 15 digits, leading zeros included, the integer is exact in double, and so
// is each power of ten up to 10^22; the product or quotient of two exact
// doubles is the correctly rounded value, as from_chars gives it.
[[gnu::always_inline]] inline bool compose(const Mantissa& m, int e, double& value) {
  if (e < -22 || e > 22) return false;
  const double d = static_cast<double>(m.digits);
  const double magnitude = e >= 0 ? d * kExactPowers[e] : d / kExactPowers[-e];
  if (magnitude > kRealLimit) return false;
  value = m.negative ? -magnitude : magnitude;
  return true;
}

}  // namespace

bool parse_real_plain(const char* text, std::size_t length, double& value) {
  const Mantissa mantissa = scan_mantissa(text, length, 0);
  std::size_t p = mantissa.end;
  if (mantissa.count == 0 || mantissa.count > 15) return false;
  int exponent = 0;
  if (p < length) {
    bool exponent_negative = false;
    const char c = text[p];
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
      ++p;
      if (p < length && (text[p] == '+' || text[p] == '-'))
        exponent_negative = text[p++] == '-';
    } else if (c == '-') {
      ++p;
      exponent_negative = true;
    } else {
      return false;
    }
    const std::size_t first = p;
    for (; p < length && is_digit(text[p]) && p - first < 3; ++p)
      exponent = exponent * 10 + (text[p] - '0');
    if (p == first || p != length) return false;
    if (exponent_negative) exponent = -exponent;
  }
  return compose(mantissa, mantissa.scale + exponent, value);
}

// ---------------------------------------------------------------------------
// Statements. A watch, where there is one, hears of each value; every test of
// watch_ is per value or per statement, never per character.

void ListReader::begin() {
  reset();
  if (watch_ != nullptr) watch_->statement_begins();
}

void ListReader::reset() {
  // A statement a fault left unfinished is not told of: its run is over,
  // and its unit may be gone.
  lent_ = {};
  untaken_ = 0;
  length_ = 0;
  separator_ = Separator::kComma;
  repeated_ = Value::kNull;
  repeats_owed_ = 0;
  repeat_to_end_ = false;
  at_record_end_ = false;
}

void ListReader::fail(int error_class, int code) {
  if (watch_ != nullptr) watch_->failed(code, integer_);
  input_.fail(error_class, code);
  std::abort();  // a ListInput whose fail returns is a defect
}

// A value longer than 132 characters is refused as soon as it is, as a value
// of the item's type: a file that never ends a value must not be read on for
// ever.
void ListReader::keep(int c) {
  if (length_ == kValueMax) fail(kDataFormat, long_value_code_);
  text_[length_++] = static_cast<char>(c);
}

// A repeat owed is used first; after a slash every item is null; otherwise
// the next value is read.
ListReader::Value ListReader::next_value() {
  from_repeat_ = true;
  if (repeat_to_end_) return repeated_;
  if (repeats_owed_ > 0) {
    --repeats_owed_;
    return repeated_;
  }
  from_repeat_ = false;
  if (separator_ == Separator::kSlash) return Value::kNull;
  return scan_value();
}

// Reads characters up to the separator that ends the next value, leaving its
// text in text_. A repeat count r* makes the value that follows it (or the
// null) serve this item and r - 1 more.
ListReader::Value ListReader::scan_value() {
  length_ = 0;
  bool repeat = false;
  bool started = false;  // a character of the value's text has been read
  std::int32_t count = 0;
  Value kind = Value::kPlain;
  // The text starts at the character just read, unless it has already.
  const auto start = [&] {
    if (started) return false;
    started = true;
    if (watch_ != nullptr) watch_->text_starts();
    return true;
  };
  bool with_last = false;
  for (;;) {
    if (watch_ == nullptr && scan_plain(repeat)) break;
    const int c = input_.next_char();
    if (c == kEndOfFile) fail(kOperation, kCodeEndOfFile);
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
      with_last = start();
      separator_ = Separator::kComma;
      break;
    }
    if (c == '/') {
      with_last = start();
      separator_ = Separator::kSlash;
      break;
    }
    start();
    if (c == '*') {
      if (repeat) fail(kListDirected, kCodeSecondStar);
      if (!parse_integer(text_, length_, count))
        fail(kListDirected, kCodeBadRepeat);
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
      with_last = true;
      break;
    }
    keep(c);
  }
  if (watch_ != nullptr) watch_->text_ends(with_last);
  // Only a separator that ends an empty value makes a null; empty
  // parentheses or apostrophes are an empty value, converted like any other.
  if (kind == Value::kPlain && length_ == 0) kind = Value::kNull;
  if (repeat) {
    from_repeat_ = true;
    repeated_ = kind;
    if (count <= 0)
      repeat_to_end_ = true;
    else
      repeats_owed_ = count - 1;
  }
  return kind;
}

namespace {

// What a byte is to scan_plain: part of a value, a blank, a comma, LF or CR,
// or a byte it leaves to the byte-by-byte loop (a slash, a star, an
// apostrophe or parenthesis, which mean something at the start of a value,
// and 1A, which ends the file).
enum : unsigned char { kPlainByte, kBlankByte, kCommaByte, kLineByte, kOtherByte };

constexpr auto kByteClass = [] {
  std::array<unsigned char, 256> table{};
  for (const unsigned char c : {'/', '*', '\'', '(', '\x1a'}) table[c] = kOtherByte;
  table[' '] = table['\t'] = kBlankByte;
  table[','] = kCommaByte;
  table['\n'] = table['\r'] = kLineByte;
  return table;
}();

// The bytes of the record end that starts at run[i]: 1 for LF, 2 for CR LF;
// 0 for a CR that is a byte of the record or whose next byte is not lent.
std::size_t record_end_at(std::string_view run, std::size_t i) {
  if (run[i] == '\n') return 1;
  return i + 1 < run.size() && run[i + 1] == '\n' ? 2 : 0;
}

}  // namespace

// scan_value's loop over the bytes the input lends, with no call a byte:
// the same steps for blanks, commas, record ends and the bytes kept. True
// when the value has ended; false at a byte the loop must read itself, the
// one after those taken.
bool ListReader::scan_plain(bool repeat) {
  const std::string_view run = input_.lend();
  std::size_t from = 0, i = 0;  // run[from..i) read and not yet taken
  bool ended = false;
  while (i < run.size()) {
    const unsigned char c = static_cast<unsigned char>(run[i]);
    const unsigned char kind = kByteClass[c];
    if (kind == kPlainByte) {
      if (length_ == kValueMax) break;  // keep() refuses it
      text_[length_++] = static_cast<char>(c);
      at_record_end_ = false;
      ++i;
      continue;
    }
    if (kind == kOtherByte) break;
    const bool empty = length_ == 0 && !repeat;
    if (kind == kLineByte) {
      const std::size_t n = record_end_at(run, i);
      if (n == 0) break;
      if (i > from) input_.take(i - from);
      input_.take_record_end(n);
      i += n;
      from = i;
      at_record_end_ = true;
      if (empty) continue;
      separator_ = Separator::kBlank;
      ended = true;
      break;
    }
    at_record_end_ = false;
    ++i;
    if (kind == kBlankByte) {
      if (empty) continue;
      separator_ = Separator::kBlank;
    } else {
      const bool after_blank = separator_ == Separator::kBlank;
      separator_ = Separator::kComma;
      if (empty && after_blank) continue;
    }
    ended = true;
    break;
  }
  if (i > from) input_.take(i - from);
  return ended;
}

// end()'s skip over the bytes the input lends: true when it has taken the
// record's end; false at a byte the loop must read itself.
bool ListReader::skip_plain() {
  const std::string_view run = input_.lend();
  std::size_t i = 0;
  for (; i < run.size(); ++i) {
    const char c = run[i];
    if (c == '\x1a') break;
    if (c != '\n' && c != '\r') continue;
    const std::size_t n = record_end_at(run, i);
    if (n == 0) {
      if (i + 1 < run.size()) continue;  // a CR of the record
      break;
    }
    if (i > 0) input_.take(i);
    input_.take_record_end(n);
    return true;
  }
  if (i > 0) input_.take(i);
  return false;
}

// After the opening apostrophe: the text up to the closing one, two
// apostrophes standing for one. Record ends inside are skipped; whatever
// follows the closing apostrophe ends the value.
void ListReader::scan_quoted() {
  for (;;) {
    int c = input_.next_char();
    if (c == kEndOfFile) fail(kOperation, kCodeEndOfFile);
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
    if (c == kEndOfFile) fail(kOperation, kCodeEndOfFile);
    if (c == ')') break;
    if (c == '*') fail(kListDirected, kCodeStarInParens);
    if (c == kEndOfRecord || c == ' ' || c == '\t') continue;
    keep(c);
  }
  at_record_end_ = false;
  separator_ = Separator::kBlank;
}

void ListReader::tell(ListWatch::Item kind, bool integer, double value) {
  // A null that no text of its own gave came from the slash before it.
  const bool after_slash = kind == ListWatch::Item::kNull &&
                           separator_ == Separator::kSlash && !from_repeat_;
  if (from_repeat_) kind = ListWatch::Item::kRepeat;
  watch_->item(kind, repeated_ == Value::kNull, integer, value, after_slash);
}

// A value the lent bytes hold whole, in the common forms: read in the one
// pass that finds its end, with no copy. It leaves the reader as scan_value
// and the conversion would; anything else it leaves to them, untaken.
bool ListReader::lent_ahead() const {
  return watch_ == nullptr && !repeat_to_end_ && repeats_owed_ == 0 &&
         separator_ != Separator::kSlash;
}

// scan(run, i) reads the value whose text starts at run[i] and gives the
// index just past it, or 0 for a text it does not take. kRefused: nothing
// after the separators that went before the value has been taken, and the
// byte loop reads on from there.
template <class Scan>
[[gnu::always_inline]] inline ListReader::Lent ListReader::read_lent(Scan scan) {
  if (lent_.empty()) {
    settle();
    lent_ = input_.lend();
  }
  const std::string_view run = lent_;
  const std::size_t size = run.size();
  std::size_t i = 0, taken = 0;  // run[taken..i) read and not yet counted
  // Reads up to run[to] and tells the input of the record end there.
  const auto record_end = [&](std::size_t to, std::size_t n) {
    if (untaken_ + to - taken > 0) input_.take(untaken_ + to - taken);
    untaken_ = 0;
    input_.take_record_end(n);
    taken = to + n;
  };
  while (i < size) {
    const unsigned char kind = kByteClass[static_cast<unsigned char>(run[i])];
    if (kind == kBlankByte) {
      at_record_end_ = false;
      ++i;
      continue;
    }
    if (kind == kLineByte) {
      const std::size_t n = record_end_at(run, i);
      if (n == 0) break;
      record_end(i, n);
      i += n;
      at_record_end_ = true;
      continue;
    }
    if (kind == kCommaByte) {
      at_record_end_ = false;
      ++i;
      const bool after_blank = separator_ == Separator::kBlank;
      separator_ = Separator::kComma;
      if (after_blank) continue;
      untaken_ += i - taken;
      lent_.remove_prefix(i);
      from_repeat_ = false;
      return Lent::kNull;
    }
    if (kind == kOtherByte) break;
    const std::size_t end = scan(run, i);
    if (end == 0 || end == size) break;
    const unsigned char after = kByteClass[static_cast<unsigned char>(run[end])];
    std::size_t next = end + 1;
    if (after == kBlankByte || after == kCommaByte) {
      separator_ = after == kBlankByte ? Separator::kBlank : Separator::kComma;
      at_record_end_ = false;
      untaken_ += next - taken;
    } else if (after == kLineByte) {
      const std::size_t n = record_end_at(run, end);
      if (n == 0) break;
      record_end(end, n);
      next = end + n;
      separator_ = Separator::kBlank;
      at_record_end_ = true;
    } else {
      break;
    }
    lent_.remove_prefix(next);
    from_repeat_ = false;
    return Lent::kValue;
  }
  untaken_ += i - taken;
  settle();
  return Lent::kRefused;
}

// Tells the input of the bytes read and not yet taken, before it is read
// by any other way.
void ListReader::settle() {
  if (untaken_ > 0) input_.take(untaken_);
  untaken_ = 0;
  lent_ = {};
}

namespace {

// The INTEGERs of up to nine digits, optionally signed: parse_integer's
// value, for which no check of the range is needed.
std::size_t scan_integer(std::string_view run, std::size_t p, std::int32_t& value) {
  const char* const s = run.data();
  const std::size_t n = run.size();
  bool negative = false;
  if (s[p] == '+' || s[p] == '-') negative = s[p++] == '-';
  const std::size_t first = p;
  std::int32_t magnitude = 0;
  for (; p < n && is_digit(s[p]) && p - first < 9; ++p)
    magnitude = magnitude * 10 + (s[p] - '0');
  if (p == first) return 0;
  value = negative ? -magnitude : magnitude;
  return p;
}

// The texts parse_real_plain takes, by its very steps, up to the rounding to
// single that read_real makes; the byte that ends the text is the caller's.
std::size_t scan_real(std::string_view run, std::size_t p, float& value) {
  const char* const s = run.data();
  const std::size_t n = run.size();
  const Mantissa mantissa = scan_mantissa(s, n, p);
  p = mantissa.end;
  if (mantissa.count == 0 || mantissa.count > 15) return 0;
  int exponent = 0;
  if (p < n) {
    bool exponent_negative = false;
    const char c = s[p];
    bool letter = c == 'E' || c == 'e' || c == 'D' || c == 'd';
    if (letter) {
      ++p;
      if (p < n && (s[p] == '+' || s[p] == '-')) exponent_negative = s[p++] == '-';
    } else if (c == '-') {
      ++p;
      exponent_negative = true;
      letter = true;
    }
    if (letter) {
      const std::size_t first = p;
      for (; p < n && is_digit(s[p]) && p - first < 3; ++p)
        exponent = exponent * 10 + (s[p] - '0');
      if (p == first) return 0;
      if (exponent_negative) exponent = -exponent;
    }
  }
  double wide = 0;
  if (!compose(mantissa, mantissa.scale + exponent, wide)) return 0;
  value = static_cast<float>(wide);
  return p;
}

}  // namespace

void ListReader::read_integer(std::int32_t& variable) {
  if (lent_ahead()) {
    std::int32_t result = 0;
    const Lent lent = read_lent([&](std::string_view run, std::size_t i) {
      return scan_integer(run, i, result);
    });
    if (lent == Lent::kValue) variable = result;
    if (lent != Lent::kRefused) return;
  }
  read_integer_slowly(variable);
}

// Apart, so that the value read whole saves no registers for it.
void ListReader::read_integer_slowly(std::int32_t& variable) {
  settle();
  long_value_code_ = kCodeBadInteger;
  integer_ = true;
  const Value value = next_value();
  if (value != Value::kNull) {
    std::int32_t result = 0;
    if (!parse_integer(text_, length_, result))
      fail(kDataFormat, kCodeBadInteger);
    variable = result;
  }
  if (watch_ != nullptr)
    tell(value == Value::kNull ? ListWatch::Item::kNull
                               : ListWatch::Item::kValue,
         true, variable);
}

void ListReader::read_real(float& variable) {
  if (lent_ahead()) {
    float result = 0.0f;
    const Lent lent = read_lent([&](std::string_view run, std::size_t i) {
      return scan_real(run, i, result);
    });
    if (lent == Lent::kValue) variable = result;
    if (lent != Lent::kRefused) return;
  }
  read_real_slowly(variable);
}

void ListReader::read_real_slowly(float& variable) {
  settle();
  long_value_code_ = kCodeBadReal;
  integer_ = false;
  const Value value = next_value();
  if (value != Value::kNull) {
    if (value == Value::kQuoted) fail(kListDirected, kCodeBadRepeat);
    double result = 0.0;
    if (!parse_real_plain(text_, length_, result) &&
        !parse_real(text_, length_, result))
      fail(kDataFormat, kCodeBadReal);
    // Formed in double, then rounded to the nearest single; the range check
    // leaves only underflow, which passes as a denormal or 0.
    variable = static_cast<float>(result);
  }
  if (watch_ != nullptr)
    tell(value == Value::kNull ? ListWatch::Item::kNull
                               : ListWatch::Item::kValue,
         false, variable);
}

void ListReader::end() {
  settle();
  if (!at_record_end_) {
    if (watch_ != nullptr) watch_->skip_starts();
    for (;;) {
      if (watch_ == nullptr && skip_plain()) break;
      const int c = input_.next_char();
      if (c == kEndOfRecord || c == kEndOfFile) break;
    }
    if (watch_ != nullptr) watch_->skip_ends();
  }
  reset();
}

}  // namespace listread

// ---------------------------------------------------------------------------
// The statements on a unit.

namespace {

class UnitInput final : public listread::ListInput {
 public:
  int unit = 0;
  int next_char() override { return detail::next_char(unit); }
  std::string_view lend() override { return detail::lend(unit); }
  void take(std::size_t n) override { detail::take(unit, n); }
  void take_record_end(std::size_t n) override { detail::take_record_end(unit, n); }
  [[noreturn]] void fail(int error_class, int code) override {
    fail_io(error_class, code, unit);
  }
};

// The unit as a watched statement reads it: the place of every byte, the
// bytes of each value's text and of the skipped rest of a record.
class WatchedInput final : public listread::ListInput,
                           public listread::ListWatch {
 public:
  int unit = -1;
  ReadObserver* observer = nullptr;
  int statement = 0;

  int next_char() override {
    const int c = detail::next_char(unit);
    last_byte_ = c >= 0;
    if (c == detail::kEndOfRecord) {
      ++next_record_;
      column_ = 0;
    } else if (c >= 0) {
      last_record_ = next_record_;
      last_column_ = ++column_;
      last_char_ = static_cast<char>(c);
      if (capturing_) append(text_);
      if (skipping_) {
        if (skip_.empty())
          skip_record_ = last_record_, skip_column_ = last_column_;
        skip_.push_back(last_char_);
      }
    }
    appended_ = capturing_ && last_byte_;
    return c;
  }
  [[noreturn]] void fail(int error_class, int code) override {
    fail_io(error_class, code, unit);
  }

  void statement_begins() override {
    ++statement;
    index_ = 0;
    // A statement starts at the beginning of a record.
    next_record_ = detail::unit_record(unit) + 1;
    column_ = 0;
    capturing_ = skipping_ = false;
    text_.clear();
  }
  void text_starts() override {
    text_.clear();
    text_record_ = last_record_;
    text_column_ = last_column_;
    append(text_);
    capturing_ = true;
  }
  void text_ends(bool with_last) override {
    capturing_ = false;
    if (!with_last && appended_ && !text_.empty()) text_.pop_back();
    if (last_byte_) end_record_ = last_record_, end_column_ = last_column_;
  }
  void item(Item kind, bool repeated_null, bool integer, double value,
            bool after_slash) override {
    ReadItem it = make_item(integer);
    it.kind = kind == Item::kValue  ? ReadKind::kValue
              : kind == Item::kNull ? ReadKind::kNull
                                    : ReadKind::kRepeat;
    it.repeated_null = kind == Item::kRepeat && repeated_null;
    it.value = value;
    if (after_slash) {
      it.record = end_record_;
      it.column = end_column_;
      it.text = "/";
    }
    ++index_;
    observer->item(it);
  }
  void skip_starts() override {
    skip_.clear();
    skipping_ = true;
  }
  void skip_ends() override {
    skipping_ = false;
    if (skip_.empty()) return;
    ReadSkip skip;
    skip.statement = statement;
    skip.record = skip_record_;
    skip.column = skip_column_;
    skip.text = skip_;
    observer->skipped(skip);
  }
  void failed(int code, bool integer) override {
    ReadItem it = make_item(integer);
    // At the end of the file outside a value nothing of a text was read.
    if (code == kCodeEndOfFile && !capturing_) {
      it.text = {};
      it.record = last_record_;
      it.column = last_column_;
    }
    observer->failed(it, code);
  }

 private:
  static constexpr std::size_t kTextMax = 256;
  void append(std::string& to) {
    if (to.size() < kTextMax) to.push_back(last_char_);
  }
  ReadItem make_item(bool integer) const {
    ReadItem it;
    it.statement = statement;
    it.index = index_ + 1;
    it.integer = integer;
    it.record = text_record_;
    it.column = text_column_;
    it.text = text_;
    return it;
  }

  int next_record_ = 1, column_ = 0;
  int last_record_ = 0, last_column_ = 0;
  char last_char_ = 0;
  bool last_byte_ = false, appended_ = false;
  bool capturing_ = false, skipping_ = false;
  std::string text_, skip_;
  int text_record_ = 0, text_column_ = 0;
  int end_record_ = 0, end_column_ = 0;
  int skip_record_ = 0, skip_column_ = 0;
  int index_ = 0;
};

UnitInput unit_input;
listread::ListReader reader(unit_input);
WatchedInput watched_input;
listread::ListReader watched_reader(watched_input, &watched_input);
listread::ListReader* current = &reader;

}  // namespace

void observe_reads(int unit, ReadObserver* observer) {
  watched_input = WatchedInput();
  watched_input.unit = unit;
  watched_input.observer = observer;
}

void read_begin(int unit) {
  detail::note_statement(unit, detail::kOperationRead);
  unit_input.unit = unit;
  current = watched_input.observer != nullptr && unit == watched_input.unit
                ? &watched_reader
                : &reader;
  current->begin();
}

void read_integer(std::int32_t& variable) { current->read_integer(variable); }

void read_real(float& variable) { current->read_real(variable); }

void read_end() { current->end(); }

}  // namespace recio
