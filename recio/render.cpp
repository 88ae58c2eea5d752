// Field rendering from exact decimal digits.
//
// A finite float is m * 2^e with m < 2^24 and -149 <= e <= 104, so its exact
// decimal expansion is an integer of at most 371 bits scaled by 10^-k: for
// e < 0, m * 2^e = (m * 5^-e) / 10^-e. A field needs only its first eight
// digits, truncated: one 128-bit product or quotient gives them exactly for
// all but the tiniest values, which a small fixed-size natural number
// serves. The rounding rule is applied to those digits once.
#include "recio/render.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace recio::render {
namespace {

// Enough for (2^24 - 1) * 5^149, the largest product: about 2^370.
constexpr int kWords = 13;
// Decimal digits of that product: 371 bits give at most 112, in at most 13
// chunks of nine.
constexpr int kExactDigits = 128;

class Natural {
 public:
  explicit Natural(std::uint32_t value) {
    if (value != 0) word_[size_++] = value;
  }

  bool is_zero() const { return size_ == 0; }

  // The bound above keeps size_ within kWords for every float.
  void multiply(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (int i = 0; i < size_; ++i) {
      const std::uint64_t product = std::uint64_t{word_[i]} * factor + carry;
      word_[i] = static_cast<std::uint32_t>(product);
      carry = product >> 32;
    }
    if (carry != 0 && size_ < kWords) word_[size_++] = static_cast<std::uint32_t>(carry);
  }

  void multiply_power_of_two(int power) {
    for (; power > 0; power -= 31) multiply(std::uint32_t{1} << std::min(power, 31));
  }

  void multiply_power_of_five(int power) {
    constexpr std::uint32_t kFiveTo13 = 1220703125;  // the largest power below 2^32
    for (; power >= 13; power -= 13) multiply(kFiveTo13);
    for (; power > 0; --power) multiply(5);
  }

  // Divides in place; returns the remainder.
  std::uint32_t divide(std::uint32_t divisor) {
    std::uint64_t remainder = 0;
    for (int i = size_ - 1; i >= 0; --i) {
      const std::uint64_t current = (remainder << 32) | word_[i];
      word_[i] = static_cast<std::uint32_t>(current / divisor);
      remainder = current % divisor;
    }
    while (size_ > 0 && word_[size_ - 1] == 0) --size_;
    return static_cast<std::uint32_t>(remainder);
  }

 private:
  std::uint32_t word_[kWords] = {};  // least significant first
  int size_ = 0;
};

// The exact value of a float: 0.digit[0]digit[1]... * 10^exponent.
struct Decimal {
  bool negative = false;
  int count = 0;     // significant digits, trailing zeros dropped; 0 for zero
  int exponent = 0;  // 0 for zero
  char digit[kExactDigits] = {};
};

bool is_finite(float value) {
  return ((std::bit_cast<std::uint32_t>(value) >> 23) & 0xFFu) != 0xFFu;
}

// All the digits, from the natural number: slow, and used only where the
// 128-bit arithmetic below cannot hold the value exactly (below about
// 1e-37, denormals included).
[[gnu::cold, gnu::noinline]] Decimal exact_decimal(std::uint32_t mantissa, int binary_exponent) {
  Decimal x;
  Natural n(mantissa);
  int fraction_digits = 0;
  if (binary_exponent >= 0) {
    n.multiply_power_of_two(binary_exponent);
  } else {
    n.multiply_power_of_five(-binary_exponent);
    fraction_digits = -binary_exponent;
  }
  // Nine digits a division; the zeros the last one leaves above the
  // leading digit are dropped.
  char reversed[kExactDigits] = {};
  int total = 0;
  while (!n.is_zero()) {
    std::uint32_t chunk = n.divide(1000000000);
    for (int k = 0; k < 9 && total < kExactDigits; ++k) {
      reversed[total++] = static_cast<char>('0' + chunk % 10);
      chunk /= 10;
    }
  }
  while (reversed[total - 1] == '0') --total;  // mantissa != 0
  x.exponent = total - fraction_digits;
  int lowest = 0;
  while (reversed[lowest] == '0') ++lowest;  // mantissa != 0: a nonzero digit exists
  for (int i = total - 1; i >= lowest; --i) x.digit[x.count++] = reversed[i];
  return x;
}

// Nothing reads more than the kept digits and the first one dropped, and
// that one alone decides the rounding, so the first kRealDigits + 1 digits,
// truncated, are all a field needs of the exact value.
constexpr int kLeadingDigits = kRealDigits + 1;

using U128 = unsigned __int128;

constexpr std::uint32_t kPowersOfTen[] = {1,      10,      100,      1000,      10000,
                                          100000, 1000000, 10000000, 100000000, 1000000000};

struct PowersOfTen64 {
  std::uint64_t p[20];
  constexpr PowersOfTen64() : p() {
    p[0] = 1;
    for (int i = 1; i < 20; ++i) p[i] = p[i - 1] * 10;
  }
};
constexpr PowersOfTen64 kPowersOfTen64Table;
constexpr const std::uint64_t* kPowersOfTen64 = kPowersOfTen64Table.p;

// 5^0 .. 5^55, the largest power below 2^128.
constexpr int kMaxPowerOfFive = 55;
struct PowersOfFive {
  U128 p[kMaxPowerOfFive + 1];
  constexpr PowersOfFive() : p() {
    p[0] = 1;
    for (int i = 1; i <= kMaxPowerOfFive; ++i) p[i] = p[i - 1] * 5;
  }
};
constexpr PowersOfFive kFive;

// |value| = 0.D... * 10^exponent, D the first kLeadingDigits digits,
// truncated (10^7 <= digits < 10^8); digits 0 for zero.
struct Leading {
  bool negative = false;
  std::uint32_t digits = 0;
  int exponent = 0;
};

// q = floor(m * 2^e * 10^scale), exactly, where 128 bits hold it on the way;
// false where they do not.
[[gnu::always_inline]] inline bool scaled(std::uint32_t m, int e, int scale,
                                           std::uint64_t& q) {
  if (scale >= 0 && scale <= 17) {  // m * 5^scale below 2^64: the common case
    const std::uint64_t n = m * static_cast<std::uint64_t>(kFive.p[scale]);
    const int shift = scale + e;
    if (shift >= 0 && shift < 64) {
      q = n << shift;
      return true;
    }
    if (shift < 0 && shift > -64) {
      q = n >> -shift;
      return true;
    }
  }
  if (scale >= 0) {  // m * 5^scale * 2^(scale + e)
    if (scale > 44) return false;  // m * 5^scale must stay below 2^128
    const U128 n = U128{m} * kFive.p[scale];
    const int shift = scale + e;
    if (shift >= 64 || shift <= -128) return false;
    q = static_cast<std::uint64_t>(shift >= 0 ? n << shift : n >> -shift);
    return true;
  }
  const int t = -scale;  // m * 2^(e - t) / 5^t
  const int shift = e - t;
  if (shift < 0 || shift > 103 || t > kMaxPowerOfFive) return false;
  if (shift <= 39 && t <= 27) {  // the common case in 64 bits
    q = (std::uint64_t{m} << shift) / static_cast<std::uint64_t>(kFive.p[t]);
  } else {
    q = static_cast<std::uint64_t>((U128{m} << shift) / kFive.p[t]);
  }
  return true;
}

[[gnu::always_inline]] inline Leading leading_digits(float value) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  Leading x;
  x.negative = (bits >> 31) != 0;
  const std::uint32_t field = (bits >> 23) & 0xFFu;
  std::uint32_t mantissa = bits & 0x7FFFFFu;
  int binary_exponent = -149;  // denormals
  if (field != 0) {
    mantissa |= 0x800000u;
    binary_exponent = static_cast<int>(field) - 150;
  }
  if (mantissa == 0) return x;

  // floor(log2 v), and a decimal exponent that is the true one or one less
  // (78913 / 2^18 is log10(2) from above; the shift rounds down).
  const int log2 = 31 - std::countl_zero(mantissa) + binary_exponent;
  int exponent = ((log2 * 78913) >> 18) + 1;
  std::uint64_t q = 0;
  if (scaled(mantissa, binary_exponent, kLeadingDigits - exponent, q)) {
    if (q >= kPowersOfTen[kLeadingDigits]) {  // the exponent was one too small
      q /= 10;
      ++exponent;
    }
    if (q >= kPowersOfTen[kLeadingDigits - 1] && q < kPowersOfTen[kLeadingDigits]) {
      x.digits = static_cast<std::uint32_t>(q);
      x.exponent = exponent;
      return x;
    }
  }
  const Decimal d = exact_decimal(mantissa, binary_exponent);
  for (int i = 0; i < kLeadingDigits; ++i)
    x.digits = x.digits * 10 + static_cast<std::uint32_t>(i < d.count ? d.digit[i] - '0' : 0);
  x.exponent = d.exponent;
  return x;
}

// floor(n / 10^k) for n < 2^27 and k <= 7, by a multiplication: with
// m = ceil(2^51 / 10^k), n * m / 2^51 exceeds n / 10^k by less than
// 2^27 / 2^51 = 2^-24, less than the 1 / 10^k that separates it from the
// next integer.
struct Reciprocals {
  std::uint64_t m[kLeadingDigits];
  constexpr Reciprocals() : m() {
    for (int k = 0; k < kLeadingDigits; ++k)
      m[k] = ((std::uint64_t{1} << 51) + kPowersOfTen[k] - 1) / kPowersOfTen[k];
  }
};
constexpr Reciprocals kReciprocals;

inline std::uint32_t divide_by_power_of_ten(std::uint32_t n, int k) {
  return static_cast<std::uint32_t>((U128{n} * kReciprocals.m[k]) >> 51);
}

// A value rounded to `count` significant digits: 0.[the count digits of
// digits] * 10^exponent, 10^(count-1) <= digits < 10^count. count 0 means
// it rounded to zero.
struct Rounded {
  std::uint32_t digits = 0;
  int count = 0;
  int exponent = 0;
};

// Keeps the first `keep` significant digits (keep <= kRealDigits, possibly 0
// or negative when the field shows none of them). Only the first digit
// dropped decides: halfway and above go away from zero.
[[gnu::always_inline]] inline Rounded round_to(const Leading& x, int keep) {
  Rounded r;
  if (x.digits == 0 || keep < 0) return r;
  const std::uint32_t head = divide_by_power_of_ten(x.digits, kLeadingDigits - 1 - keep);
  const bool up = head % 10 >= 5;
  if (keep == 0) {
    if (up) r = {1, 1, x.exponent + 1};  // one unit of the next place
    return r;
  }
  r = {head / 10 + (up ? 1 : 0), keep, x.exponent};
  if (r.digits == kPowersOfTen[keep]) {  // 99..9 became 100..0: one more integer digit
    r.digits = kPowersOfTen[keep - 1];
    ++r.exponent;
  }
  return r;
}

// "00" "01" .. "99".
struct TwoDigits {
  char text[200];
  constexpr TwoDigits() : text() {
    for (int n = 0; n < 100; ++n) {
      text[2 * n] = static_cast<char>('0' + n / 10);
      text[2 * n + 1] = static_cast<char>('0' + n % 10);
    }
  }
};
constexpr TwoDigits kTwoDigitTable;
constexpr const char* kTwoDigits = kTwoDigitTable.text;

// The blanks before a value that takes `length` of the field's `width`
// characters; returns where the value starts.
inline char* blanks_before(char* field, int width, int length) {
  std::memset(field, ' ', static_cast<std::size_t>(width - length));
  return field + (width - length);
}

inline void stars(char* field, int width) {
  std::memset(field, '*', static_cast<std::size_t>(width));
}

// An INTEGER's magnitude (-2^31 included), its sign and the characters it
// takes with its sign.
struct Integer {
  std::uint32_t magnitude;
  bool negative;
  int length;
};

inline Integer integer_of(std::int32_t value) {
  Integer n{static_cast<std::uint32_t>(value), value < 0, value < 0 ? 1 : 0};
  if (n.negative) n.magnitude = 0u - n.magnitude;
  for (std::uint32_t rest = n.magnitude; ++n.length, rest >= 10;) rest /= 10;
  return n;
}

}  // namespace

void render_integer_to(std::int32_t value, int width, char* field) {
  const Integer n = integer_of(value);
  if (n.length > width) return stars(field, width);
  std::uint32_t magnitude = n.magnitude;
  const bool negative = n.negative;
  blanks_before(field, width, n.length);
  char* p = field + width;
  do {
    *--p = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (negative) *--p = '-';
}

void render_integer_in_slack(std::int32_t value, int width, char* field) {
  const Integer n = integer_of(value);
  if (n.length > width) return stars(field, width);
  std::uint32_t magnitude = n.magnitude;
  const bool negative = n.negative;
  std::memcpy(field, "                ", kSlackField);
  char* p = field + width;
  for (; magnitude >= 100; magnitude /= 100) {
    p -= 2;
    std::memcpy(p, kTwoDigits + 2 * (magnitude % 100), 2);
  }
  if (magnitude >= 10) {
    p -= 2;
    std::memcpy(p, kTwoDigits + 2 * magnitude, 2);
  } else {
    *--p = static_cast<char>('0' + magnitude);
  }
  if (negative) *--p = '-';
}

// A REAL that is not finite (storing one is a fault, so none reaches a record
// in a run) is a value that fits no field.
//
// The field shows the rounded value in units of 10^-digits: its kept digits
// followed by `zeros` zeros, the point `digits` places from the right.
void render_fixed_to(float value, int width, int digits, char* field) {
  if (!is_finite(value)) return stars(field, width);
  const Leading x = leading_digits(value);
  // Places down to 10^-digits, but never more than 7 significant digits.
  const Rounded r = round_to(x, std::min(x.exponent + digits, kRealDigits));
  const bool negative = x.negative && r.count > 0;
  const int integer_digits = r.count > 0 ? std::max(r.exponent, 0) : 0;
  const int length = (negative ? 1 : 0) + integer_digits + 1 + digits;
  if (length > width) return stars(field, width);
  // count <= exponent + digits, so zeros >= 0.
  const int zeros = r.count > 0 ? r.exponent - r.count + digits : 0;
  blanks_before(field, width, length);
  char* p = field + width;
  if (r.count + zeros <= 19) {  // the shown number in 64 bits: two digits a step
    std::uint64_t rest = r.digits * kPowersOfTen64[zeros];
    int k = digits;
    for (; k >= 2; k -= 2) {
      p -= 2;
      std::memcpy(p, kTwoDigits + 2 * (rest % 100), 2);
      rest /= 100;
    }
    if (k == 1) {
      *--p = static_cast<char>('0' + rest % 10);
      rest /= 10;
    }
    *--p = '.';
    for (k = integer_digits; k >= 2; k -= 2) {
      p -= 2;
      std::memcpy(p, kTwoDigits + 2 * (rest % 100), 2);
      rest /= 100;
    }
    if (k == 1) *--p = static_cast<char>('0' + rest % 10);
    if (negative) *--p = '-';
    return;
  }
  std::uint32_t rest = r.digits;
  int left = r.count;
  const int places = integer_digits + digits;
  for (int k = 0; k < places; ++k) {
    if (k == digits) *--p = '.';
    char c = '0';
    if (k >= zeros && left > 0) {
      c = static_cast<char>('0' + rest % 10);
      rest /= 10;
      --left;
    }
    *--p = c;
  }
  if (integer_digits == 0) *--p = '.';
  if (negative) *--p = '-';
}

void render_exponent_to(float value, int width, int digits, int exponent_digits,
                        char* field) {
  if (!is_finite(value)) return stars(field, width);
  const Leading x = leading_digits(value);
  const Rounded r = round_to(x, std::min(digits, kRealDigits));
  const bool negative = x.negative && r.count > 0;
  const int exponent = r.count > 0 ? r.exponent : 0;  // zero shows E+00

  const int magnitude = exponent < 0 ? -exponent : exponent;
  const int needed = magnitude >= 100 ? 3 : magnitude >= 10 ? 2 : 1;
  bool letter = true;
  if (needed > exponent_digits) {
    if (exponent_digits != 2 || needed != 3) return stars(field, width);
    letter = false;  // the third digit takes the place of the "E"
  }
  const int shown = std::max(needed, exponent_digits);
  const int length = (negative ? 1 : 0) + 1 + digits + (letter ? 1 : 0) + 1 + shown;
  if (length > width) return stars(field, width);

  char* p = blanks_before(field, width, length);
  if (negative) *p++ = '-';
  *p++ = '.';
  // The kept digits and the zeros after them, as one number of `digits`
  // digits where it fits in 32 bits (count <= 7, and zero has none).
  if (digits <= 9) {
    std::uint32_t rest = r.digits * kPowersOfTen[digits - r.count];
    int i = digits;
    for (; i >= 2; i -= 2) {
      std::memcpy(p + i - 2, kTwoDigits + 2 * (rest % 100), 2);
      rest /= 100;
    }
    if (i == 1) p[0] = static_cast<char>('0' + rest);
  } else {
    std::uint32_t rest = r.digits;
    for (int i = r.count - 1; i >= 0; --i) {
      p[i] = static_cast<char>('0' + rest % 10);
      rest /= 10;
    }
    for (int i = r.count; i < digits; ++i) p[i] = '0';
  }
  p += digits;
  if (letter) *p++ = 'E';
  *p++ = exponent < 0 ? '-' : '+';
  if (shown == 2) {  // every exponent of a REAL in the usual two digits
    std::memcpy(p, kTwoDigits + 2 * magnitude, 2);
    return;
  }
  for (int i = needed; i < shown; ++i) *p++ = '0';
  for (int i = needed - 1, rest_exponent = magnitude; i >= 0; --i) {
    p[i] = static_cast<char>('0' + rest_exponent % 10);
    rest_exponent /= 10;
  }
}

int exact_digits(float value, char* digits, int& exponent) {
  static_assert(kExactDigitsMax == kExactDigits);
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  const std::uint32_t field = (bits >> 23) & 0xFFu;
  std::uint32_t mantissa = bits & 0x7FFFFFu;
  int binary_exponent = -149;
  if (field != 0) {
    mantissa |= 0x800000u;
    binary_exponent = static_cast<int>(field) - 150;
  }
  exponent = 0;
  if (mantissa == 0) return 0;
  const Decimal d = exact_decimal(mantissa, binary_exponent);
  std::memcpy(digits, d.digit, static_cast<std::size_t>(d.count));
  exponent = d.exponent;
  return d.count;
}

void render_text_to(const char* text, std::size_t length, int width, char* field) {
  if (width <= 0) {
    std::memcpy(field, text, length);
  } else if (static_cast<std::size_t>(width) <= length) {
    std::memcpy(field, text, static_cast<std::size_t>(width));
  } else {
    const std::size_t blanks = static_cast<std::size_t>(width) - length;
    std::memset(field, ' ', blanks);
    std::memcpy(field + blanks, text, length);
  }
}

// The appending forms: one field at the end of `out`; a width below 1
// appends nothing.
namespace {
char* field_at_end(std::string& out, int width) {
  const std::size_t at = out.size();
  out.resize(at + static_cast<std::size_t>(width));
  return out.data() + at;
}
}  // namespace

void render_integer(std::int32_t value, int width, std::string& out) {
  if (width > 0) render_integer_to(value, width, field_at_end(out, width));
}

void render_fixed(float value, int width, int digits, std::string& out) {
  if (width > 0) render_fixed_to(value, width, digits, field_at_end(out, width));
}

void render_exponent(float value, int width, int digits, int exponent_digits,
                     std::string& out) {
  if (width > 0)
    render_exponent_to(value, width, digits, exponent_digits, field_at_end(out, width));
}

void render_text(const char* text, std::size_t length, int width, std::string& out) {
  const std::size_t size = width <= 0 ? length : static_cast<std::size_t>(width);
  const std::size_t at = out.size();
  out.resize(at + size);
  render_text_to(text, length, width, out.data() + at);
}

}  // namespace recio::render
