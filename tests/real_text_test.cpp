// A REAL's text that pframe's own reader reads back (recio/real_text.h):
// the one float whose shortest text does not, values whose shortest text is
// known, and a sweep over every exponent. tests/real_text_sweep.cpp takes
// every positive float (ctest -C long -L long).
#include "recio/real_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace {

float from_bits(std::uint32_t bits) { return std::bit_cast<float>(bits); }

std::string shortest(float value) {
  char buffer[48];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, r.ptr);
}

// Bits 0x15ae43fd are 7.0385306918512091...E-26, its upper neighbour
// 0x15ae43fe 7.0385313081487913...E-26: their midpoint is
// 7.0385310000000002228...E-26, and that is exactly the double nearest to
// 7.038531E-26, the float's shortest text. pframe's reader forms that
// double, and its rounding to single breaks the tie to the even neighbour.
// One digit more, 7.0385307E-26 (the value rounded to 8 digits), is on the
// float's side of the midpoint.
TEST(RealText, TheFloatWhoseShortestTextReadsAsItsNeighbour) {
  for (const float sign : {1.0f, -1.0f}) {
    const float value = sign * from_bits(0x15ae43fd);
    const std::string minus = sign < 0 ? "-" : "";
    EXPECT_EQ(shortest(value), minus + "7.038531e-26");
    EXPECT_FALSE(recio::reads_back(shortest(value), value));
    EXPECT_TRUE(recio::reads_back(shortest(value), sign * from_bits(0x15ae43fe)));
    EXPECT_EQ(recio::real_text(value), minus + "7.0385307e-26");
    EXPECT_TRUE(recio::reads_back(recio::real_text(value), value));
  }
}

// Shortest texts known from the values themselves: exact binary fractions,
// the C library's FLT_MAX, FLT_MIN and FLT_TRUE_MIN (3.40282347E+38,
// 1.17549435E-38, 1.40129846E-45) at their fewest digits, and 0.1 and 3.7,
// whose floats are nearer to those decimals than to any shorter one.
TEST(RealText, KnownValues) {
  const struct {
    float value;
    const char* text;
  } rows[] = {
      {0.0f, "0"},
      {-0.0f, "-0"},
      {1.0f, "1"},
      {-1.5f, "-1.5"},
      {0.1f, "0.1"},
      {3.7f, "3.7"},
      {1e10f, "1e+10"},
      {std::numeric_limits<float>::max(), "3.4028235e+38"},
      {std::numeric_limits<float>::min(), "1.1754944e-38"},
      {std::numeric_limits<float>::denorm_min(), "1e-45"},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(recio::real_text(r.value), r.text);
    EXPECT_TRUE(recio::reads_back(r.text, r.value)) << r.text;
  }
  // -0 and 0 are two texts, and each reads back as itself only.
  EXPECT_FALSE(recio::reads_back("0", -0.0f));
  EXPECT_FALSE(recio::reads_back("-0", 0.0f));
  EXPECT_EQ(recio::real_text(std::numeric_limits<float>::infinity()), "inf");
  EXPECT_FALSE(recio::reads_back("inf", std::numeric_limits<float>::infinity()));
}

// About 4.2 million floats, every 509th bit pattern from 0 to the largest
// finite one (509 is prime, so the low bits take every value), both signs:
// each text reads back, and is the shortest form wherever that one reads
// back.
TEST(RealText, ASweepOverEveryExponentReadsBack) {
  long checked = 0, lengthened = 0;
  for (std::uint32_t bits = 0; bits <= 0x7f7fffff; bits += 509) {
    for (const std::uint32_t sign : {0u, 0x80000000u}) {
      const float value = from_bits(bits | sign);
      const std::string text = recio::real_text(value);
      ASSERT_TRUE(recio::reads_back(text, value)) << std::hex << bits << " " << text;
      if (text != shortest(value)) {
        ASSERT_FALSE(recio::reads_back(shortest(value), value)) << text;
        int digits = 0;
        for (const char c : text.substr(0, text.find('e')))
          if (c >= '0' && c <= '9' && (digits > 0 || c != '0')) ++digits;
        ASSERT_LE(digits, 9) << text;
        ++lengthened;
      }
      ++checked;
    }
  }
  EXPECT_GT(checked, 8000000);
  // The one float of the first test is not on the sweep's path.
  EXPECT_EQ(lengthened, 0);
}

}  // namespace
