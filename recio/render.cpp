// Field rendering from exact decimal digits.
//
// A finite float is m * 2^e with m < 2^24 and -149 <= e <= 104, so its exact
// decimal expansion is an integer of at most 371 bits scaled by 10^-k: for
// e < 0, m * 2^e = (m * 5^-e) / 10^-e. The digits come from a small
// fixed-size natural number; the rounding rule is applied to them once.
#include "recio/render.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace recio::render {
namespace {

// Enough for (2^24 - 1) * 5^149, the largest product: about 2^370.
constexpr int kWords = 13;
// Decimal digits of that product: 371 bits give at most 112.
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

// The first kLeadingDigits significant digits, truncated, of
// mantissa * 2^binary_exponent (mantissa != 0), from one exact 128-bit
// product or quotient. False where the value lies beyond what 128 bits hold
// exactly; the natural number serves those. Nothing reads more than the
// first kRealDigits + 1 digits of a Decimal, so truncating the rest is exact.
constexpr int kLeadingDigits = 9;

bool leading_digits(std::uint32_t mantissa, int binary_exponent, Decimal& x) {
  using U128 = unsigned __int128;
  // floor(log2 v), and a decimal exponent that is never above the true one
  // (78913 / 2^18 is log10(2) from above; the shift rounds down).
  const int log2 = 31 - std::countl_zero(mantissa) + binary_exponent;
  int exponent = ((log2 * 78913) >> 18) + 1;
  const int scale = kLeadingDigits - exponent;  // q = floor(v * 10^scale)
  if (scale > 31 || scale < -31) return false;
  U128 power = 1;
  for (int i = 0; i < (scale < 0 ? -scale : scale); ++i) power *= 10;
  U128 q;
  if (binary_exponent >= 0) {
    if (binary_exponent > 96) return false;
    const U128 n = U128{mantissa} << binary_exponent;
    q = scale >= 0 ? n * power : n / power;
  } else {
    if (scale < 0 || -binary_exponent >= 128) return false;
    q = (U128{mantissa} * power) >> -binary_exponent;
  }
  constexpr std::uint64_t kLow = 100000000, kHigh = 1000000000;
  while (q >= kHigh) {  // the exponent was one or two too small
    q /= 10;
    ++exponent;
  }
  if (q < kLow) return false;
  std::uint64_t digits = static_cast<std::uint64_t>(q);
  for (int i = kLeadingDigits - 1; i >= 0; --i) {
    x.digit[i] = static_cast<char>('0' + digits % 10);
    digits /= 10;
  }
  x.count = kLeadingDigits;
  while (x.digit[x.count - 1] == '0') --x.count;
  x.exponent = exponent;
  return true;
}

Decimal exact_decimal(float value) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  Decimal x;
  x.negative = (bits >> 31) != 0;
  const std::uint32_t field = (bits >> 23) & 0xFFu;
  std::uint32_t mantissa = bits & 0x7FFFFFu;
  int binary_exponent = -149;  // denormals
  if (field != 0) {
    mantissa |= 0x800000u;
    binary_exponent = static_cast<int>(field) - 150;
  }
  if (mantissa == 0) return x;
  if (leading_digits(mantissa, binary_exponent, x)) return x;

  Natural n(mantissa);
  int fraction_digits = 0;
  if (binary_exponent >= 0) {
    n.multiply_power_of_two(binary_exponent);
  } else {
    n.multiply_power_of_five(-binary_exponent);
    fraction_digits = -binary_exponent;
  }
  char reversed[kExactDigits] = {};
  int total = 0;
  while (!n.is_zero() && total < kExactDigits) {
    reversed[total++] = static_cast<char>('0' + n.divide(10));
  }
  x.exponent = total - fraction_digits;
  int lowest = 0;
  while (reversed[lowest] == '0') ++lowest;  // mantissa != 0: a nonzero digit exists
  for (int i = total - 1; i >= lowest; --i) x.digit[x.count++] = reversed[i];
  return x;
}

// A value rounded to `count` significant digits: 0.digit[0..count) *
// 10^exponent. count 0 means it rounded to zero.
struct Rounded {
  int count = 0;
  int exponent = 0;
  char digit[kRealDigits] = {};
};

// Keeps the first `keep` significant digits (keep <= kRealDigits, possibly 0
// or negative when the field shows none of them). Only the first digit
// dropped decides: halfway and above go away from zero.
Rounded round_to(const Decimal& x, int keep) {
  Rounded r;
  if (x.count == 0 || keep < 0) return r;
  const char next = keep < x.count ? x.digit[keep] : '0';
  if (keep == 0) {
    if (next >= '5') {  // rounds up to one unit of the next place
      r.count = 1;
      r.digit[0] = '1';
      r.exponent = x.exponent + 1;
    }
    return r;
  }
  r.count = keep;
  r.exponent = x.exponent;
  for (int i = 0; i < keep; ++i) r.digit[i] = i < x.count ? x.digit[i] : '0';
  if (next >= '5') {
    int i = keep - 1;
    for (; i >= 0 && r.digit[i] == '9'; --i) r.digit[i] = '0';
    if (i >= 0) {
      ++r.digit[i];
    } else {  // 99..9 became 100..0: one more integer digit
      r.digit[0] = '1';
      ++r.exponent;
    }
  }
  return r;
}

// The digit of place 10^place; places beyond the kept digits show "0".
char digit_at(const Rounded& r, int place) {
  const int index = r.exponent - 1 - place;
  return index >= 0 && index < r.count ? r.digit[index] : '0';
}

void fill(std::string& out, int count, char c) {
  if (count > 0) out.append(static_cast<std::size_t>(count), c);
}

}  // namespace

void render_integer(std::int32_t value, int width, std::string& out) {
  std::int64_t magnitude = value;  // -2^31 has no 32-bit magnitude
  const bool negative = magnitude < 0;
  if (negative) magnitude = -magnitude;
  char reversed[10];
  int count = 0;
  do {
    reversed[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  const int length = count + (negative ? 1 : 0);
  if (length > width) return fill(out, width, '*');
  fill(out, width - length, ' ');
  if (negative) out += '-';
  while (count > 0) out += reversed[--count];
}

// A REAL that is not finite (storing one is a fault, so none reaches a record
// in a run) is a value that fits no field.
void render_fixed(float value, int width, int digits, std::string& out) {
  if (!is_finite(value)) return fill(out, width, '*');
  const Decimal x = exact_decimal(value);
  // Places down to 10^-digits, but never more than 7 significant digits.
  const Rounded r = round_to(x, std::min(x.exponent + digits, kRealDigits));
  const bool negative = x.negative && r.count > 0;
  const int integer_digits = r.count > 0 ? std::max(r.exponent, 0) : 0;
  const int length = (negative ? 1 : 0) + integer_digits + 1 + digits;
  if (length > width) return fill(out, width, '*');
  fill(out, width - length, ' ');
  if (negative) out += '-';
  for (int place = integer_digits - 1; place >= 0; --place) out += digit_at(r, place);
  out += '.';
  for (int place = -1; place >= -digits; --place) out += digit_at(r, place);
}

void render_exponent(float value, int width, int digits, int exponent_digits,
                     std::string& out) {
  if (!is_finite(value)) return fill(out, width, '*');
  const Decimal x = exact_decimal(value);
  const Rounded r = round_to(x, std::min(digits, kRealDigits));
  const bool negative = x.negative && r.count > 0;
  const int exponent = r.count > 0 ? r.exponent : 0;  // zero shows E+00

  int magnitude = exponent < 0 ? -exponent : exponent;
  char reversed[8];
  int needed = 0;
  do {
    reversed[needed++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  bool letter = true;
  if (needed > exponent_digits) {
    if (exponent_digits != 2 || needed != 3) return fill(out, width, '*');
    letter = false;  // the third digit takes the place of the "E"
  }
  const int shown = std::max(needed, exponent_digits);
  const int length = (negative ? 1 : 0) + 1 + digits + (letter ? 1 : 0) + 1 + shown;
  if (length > width) return fill(out, width, '*');

  fill(out, width - length, ' ');
  if (negative) out += '-';
  out += '.';
  for (int i = 0; i < digits; ++i) out += i < r.count ? r.digit[i] : '0';
  if (letter) out += 'E';
  out += exponent < 0 ? '-' : '+';
  fill(out, shown - needed, '0');
  while (needed > 0) out += reversed[--needed];
}

void render_text(const char* text, std::size_t length, int width, std::string& out) {
  if (width <= 0) {
    out.append(text, length);
  } else if (static_cast<std::size_t>(width) <= length) {
    out.append(text, static_cast<std::size_t>(width));
  } else {
    fill(out, width - static_cast<int>(length), ' ');
    out.append(text, length);
  }
}

}  // namespace recio::render
