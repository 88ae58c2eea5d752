// Field rendering on its own: one row per field, expected text worked out by
// hand from the exact binary value of the float (noted where it matters), and
// a cross-check of every REAL field against exact digits from a slow,
// independent source.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "recio/render.h"
#include "render_reference.h"

namespace {

using namespace render_reference;
using recio::render::render_exponent;
using recio::render::render_fixed;
using recio::render::render_integer;
using recio::render::render_text;

struct IntegerCase {
  std::int32_t value;
  int width;
  const char* field;
};

TEST(RenderInteger, Fields) {
  const IntegerCase cases[] = {
      {0, 6, "     0"},
      {123, 6, "   123"},
      {-99, 3, "-99"},
      {1000, 3, "***"},   // four digits in three places
      {-100, 3, "***"},   // the sign needs a place too
      {-2147483647 - 1, 11, "-2147483648"},
      {-2147483647 - 1, 10, "**********"},
      {7, 1, "7"},
  };
  for (const IntegerCase& c : cases) {
    ASSERT_EQ(std::strlen(c.field), std::size_t(c.width)) << c.field;
    std::string out = "x";  // what is there already stays
    render_integer(c.value, c.width, out);
    EXPECT_EQ(out, std::string("x") + c.field) << c.value << " I" << c.width;
  }
}

// The field written into a record's slack is the field above, in every
// width it may take, and nothing is written beyond the slack.
TEST(RenderInteger, InSlackAsInPlace) {
  const std::int32_t values[] = {0, 1, -1, 9, -9, 10, -10, 99, 100, -100, 999, 1000, 12345,
                                 -99999, 2147483647, -2147483647 - 1};
  for (const std::int32_t value : values) {
    for (int width = 1; width <= recio::render::kSlackField; ++width) {
      char in_place[40], in_slack[40];
      std::memset(in_place, '#', sizeof in_place);
      std::memset(in_slack, '#', sizeof in_slack);
      recio::render::render_integer_to(value, width, in_place + 4);
      recio::render::render_integer_in_slack(value, width, in_slack + 4);
      EXPECT_EQ(std::string(in_slack + 4, width), std::string(in_place + 4, width))
          << value << " I" << width;
      EXPECT_EQ(std::string(in_slack, 4), "####");
      EXPECT_EQ(std::string(in_slack + 4 + recio::render::kSlackField, 20),
                std::string(20, '#')) << value << " I" << width;
    }
  }
}

struct RealCase {
  float value;
  char kind;  // 'F' or 'E'
  int width, digits, exponent_digits;
  const char* field;
};

void render(const RealCase& c, std::string& out) {
  if (c.kind == 'F') {
    render_fixed(c.value, c.width, c.digits, out);
  } else {
    render_exponent(c.value, c.width, c.digits, c.exponent_digits, out);
  }
}

// Exact values (from the float's binary value) noted as "= ..." where the
// decimal literal is not what is stored.
const RealCase kRealCases[] = {
    // F: digits, no digit before the point below 1, field overflow.
    {123.4567f, 'F', 7, 3, 0, "123.457"},     // = 123.45670318...
    {-123.456f, 'F', 7, 3, 0, "*******"},     // -123.456 needs 8
    {0.5f, 'F', 7, 3, 0, "   .500"},
    {-0.5f, 'F', 7, 3, 0, "  -.500"},
    {2.0f, 'F', 4, 1, 0, " 2.0"},
    {0.1f, 'F', 12, 3, 0, "        .100"},    // = 0.10000000149...
    {5.0f, 'F', 10, 4, 0, "    5.0000"},
    {-3.0f, 'F', 10, 4, 0, "   -3.0000"},
    {-28.339f, 'F', 12, 3, 0, "     -28.339"}, // = -28.33900070...
    {20.0f, 'F', 7, 2, 0, "  20.00"},
    {9.9996f, 'F', 7, 3, 0, " 10.000"},       // = 9.99960041: carry to a new digit
    {9.96f, 'F', 3, 1, 0, "***"},             // rounds to 10.0, four places
    {3.4028235e38f, 'F', 12, 3, 0, "************"},
    {2.5f, 'F', 5, 0, 0, "   3."},            // d = 0: the point stays

    // F: zero and signs of values that round to zero.
    {0.0f, 'F', 7, 3, 0, "   .000"},
    {-0.0f, 'F', 7, 3, 0, "   .000"},
    {-0.0001f, 'F', 7, 3, 0, "   .000"},      // = -1.00000005e-4
    {-0.0004f, 'F', 4, 1, 0, "  .0"},

    // F: exactly halfway in binary goes away from zero (half-even would
    // give .12, .62, 1234566).
    {0.25f, 'F', 4, 1, 0, "  .3"},
    {-0.25f, 'F', 4, 1, 0, " -.3"},
    {0.125f, 'F', 5, 2, 0, "  .13"},
    {-0.125f, 'F', 5, 2, 0, " -.13"},
    {0.375f, 'F', 5, 2, 0, "  .38"},
    {0.625f, 'F', 5, 2, 0, "  .63"},
    {1234566.5f, 'F', 12, 3, 0, " 1234567.000"},  // halfway at the 7th digit
    {1234567.5f, 'F', 12, 3, 0, " 1234568.000"},

    // F: just below a halfway point, and decimal halves that are not halves
    // in binary.
    {0.12499999254941940f, 'F', 5, 2, 0, "  .12"},  // the float below 0.125
    {2.675f, 'F', 5, 2, 0, " 2.67"},                 // = 2.67499995...
    {0.0005f, 'F', 7, 3, 0, "   .001"},              // = 5.0000002e-4
    {0.00049999996554f, 'F', 7, 3, 0, "   .000"},    // the float below that

    // F: more than 7 significant digits shown: zeros beyond the 7th.
    {123456.789f, 'F', 12, 3, 0, "  123456.800"},   // = 123456.7890625
    {1234567.8f, 'F', 12, 3, 0, " 1234568.000"},    // = 1234567.75
    {16777216.0f, 'F', 12, 3, 0, "16777220.000"},   // 2^24: 1677721|6 rounds up

    // E: d significant digits, sign, exponent.
    {12.3f, 'E', 12, 3, 2, "    .123E+02"},
    {-12.3f, 'E', 12, 3, 2, "   -.123E+02"},
    {1.0f, 'E', 12, 3, 2, "    .100E+01"},
    {0.1f, 'E', 12, 4, 2, "   .1000E+00"},
    {9375.0f, 'E', 12, 4, 2, "   .9375E+04"},
    {1.2e-5f, 'E', 13, 3, 2, "     .120E-04"},   // = 1.20000004e-5
    {0.001171f, 'E', 13, 4, 2, "    .1171E-02"}, // = 1.17099995e-3: 1170|99 rounds up
    {-0.000123456f, 'E', 13, 4, 2, "   -.1235E-03"},  // = -1.23456004e-4
    {9.9996f, 'E', 12, 3, 2, "    .100E+02"},    // .999|6 carries into the exponent
    {0.25f, 'E', 12, 1, 2, "      .3E+00"},      // halfway, away from zero
    {-0.125f, 'E', 12, 2, 2, "    -.13E+00"},
    {1.0f / 3.0f, 'E', 16, 10, 2, " .3333333000E+00"},  // = 0.333333343: 7 digits, zeros
    {-1.0f, 'E', 9, 3, 2, "-.100E+01"},
    {-1.0f, 'E', 8, 3, 2, "********"},

    // E: zero, negative zero, the extremes of the float range.
    {0.0f, 'E', 12, 4, 2, "   .0000E+00"},
    {-0.0f, 'E', 12, 4, 2, "   .0000E+00"},
    {1.4e-45f, 'E', 12, 4, 2, "   .1401E-44"},       // 2^-149 = 1.40129846e-45
    {-1.4e-45f, 'E', 12, 4, 2, "  -.1401E-44"},
    {3.4028235e38f, 'E', 12, 4, 2, "   .3403E+39"},  // = 3.40282347e38

    // Ee: other exponent widths; one digit that cannot hold the exponent.
    {12.3f, 'E', 12, 3, 3, "   .123E+002"},
    {12.3f, 'E', 10, 3, 1, "   .123E+2"},
    {0.0f, 'E', 10, 3, 1, "   .000E+0"},
    {1e10f, 'E', 10, 3, 1, "**********"},       // exponent 11
    {1e-10f, 'E', 10, 3, 1, "   .100E-9"},      // = 1.00000001e-10: 0.1E-9
    {1e-11f, 'E', 10, 3, 1, "**********"},      // exponent -10
    // More integer digits than seven: the eighth and later print as zeros.
    {12345678.0f, 'F', 12, 1, 0, "  12345680.0"},     // 1234567|8 rounds up
    {1e10f, 'F', 15, 2, 0, " 10000000000.00"},        // = 10000000000 exactly
    {1e10f, 'F', 14, 2, 0, "10000000000.00"},
    {1e10f, 'F', 13, 2, 0, "*************"},
    // Rounding up into a new digit, in a field just wide enough or one short.
    {0.99996f, 'F', 6, 4, 0, "1.0000"},               // = 0.99996000528...
    {0.99996f, 'F', 5, 4, 0, "*****"},
    {9.9996f, 'F', 6, 3, 0, "10.000"},                // = 9.99960041...
    {9.9996f, 'F', 5, 3, 0, "*****"},
    {99999.995f, 'F', 9, 1, 0, " 100000.0"},          // = 99999.9921875
    // No decimals: the point stays; nothing before it below one half.
    {0.4f, 'F', 3, 0, 0, "  ."},
    {-0.6f, 'F', 3, 0, 0, "-1."},
    // Denormals print as zero, without sign.
    {-1e-40f, 'F', 10, 3, 0, "      .000"},
    // The sign decides whether it fits.
    {-0.5f, 'F', 3, 1, 0, "-.5"},
    {-0.5f, 'F', 2, 1, 0, "**"},
    {-0.5f, 'E', 7, 1, 2, "-.5E+00"},
    {-0.5f, 'E', 6, 1, 2, "******"},
    // The exponent after rounding up; E digits beyond the seventh are zeros.
    {9.99995e-5f, 'E', 12, 4, 2, "   .1000E-03"},     // = 9.99995027e-5
    {1.2345678f, 'E', 15, 9, 2, " .123456800E+01"},   // = 1.23456776...: 1234568
};

TEST(RenderReal, Fields) {
  for (const RealCase& c : kRealCases) {
    ASSERT_EQ(std::strlen(c.field), std::size_t(c.width)) << c.field;  // the table itself
    std::string out = "x";
    render(c, out);
    EXPECT_EQ(out, std::string("x") + c.field)
        << c.value << " " << c.kind << c.width << "." << c.digits;
  }
}

TEST(RenderReal, NotFiniteFitsNoField) {
  for (float v : {std::numeric_limits<float>::infinity(),
                  -std::numeric_limits<float>::infinity(),
                  std::numeric_limits<float>::quiet_NaN()}) {
    std::string out;
    render_fixed(v, 7, 3, out);
    render_exponent(v, 5, 1, 2, out);
    EXPECT_EQ(out, "************");
  }
}

TEST(RenderText, Widths) {
  struct Case {
    const char* text;
    int width;
    const char* field;
  };
  const Case cases[] = {
      {"PORTAL.DAT  ", 0, "PORTAL.DAT  "},  // A: trailing blanks included
      {"abcdef", 3, "abc"},
      {"ab", 5, "   ab"},
      {"ab", 2, "ab"},
  };
  for (const Case& c : cases) {
    std::string out;
    render_text(c.text, std::char_traits<char>::length(c.text), c.width, out);
    EXPECT_EQ(out, c.field) << c.text << " A" << c.width;
  }
}

TEST(RenderReal, AgreesWithExactReference) {
  struct Field {
    char kind;
    int width, digits, exponent_digits;
  };
  const Field fields[] = {{'F', 7, 3, 0},  {'F', 12, 3, 0}, {'F', 10, 4, 0},
                          {'F', 4, 1, 0},  {'F', 7, 2, 0},  {'F', 50, 40, 0},
                          {'E', 12, 4, 2}, {'E', 13, 3, 2}, {'E', 16, 10, 2},
                          {'E', 10, 3, 1}};
  std::mt19937 random(20040402);
  auto check = [&](float value) {
    const Exact x = exact_of(value);
    for (const Field& f : fields) {
      std::string out;
      render({value, f.kind, f.width, f.digits, f.exponent_digits, ""}, out);
      const std::string expected =
          f.kind == 'F' ? reference_fixed(x, f.width, f.digits)
                        : reference_exponent(x, f.width, f.digits, f.exponent_digits);
      ASSERT_EQ(out, expected) << std::hexfloat << value << " " << f.kind << f.width
                               << "." << f.digits;
    }
  };
  // Every bit pattern class: random finite bits over the whole range...
  for (int i = 0; i < 20000; ++i) {
    const float value = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
    if (std::isfinite(value)) check(value);
  }
  // ... and values where the fields show digits, with halfway candidates:
  // short decimals and their float neighbours.
  std::uniform_real_distribution<double> magnitude(-5.0, 8.0);
  for (int i = 0; i < 10000; ++i) {
    const float value = static_cast<float>(std::pow(10.0, magnitude(random)));
    check(value);
    check(-value);
    check(std::nextafter(value, 0.0f));
  }
  for (int k = 0; k < 4000; ++k) {
    const float half = static_cast<float>(k) / 8.0f + 0.0625f;  // exact halves of 1/8
    check(half);
    check(-half);
  }
  // Where the way to the leading digits changes (a decimal exponent, a
  // scale that no longer fits 64 or 128 bits, the natural number below
  // about 1e-37): every power of ten and of two with its neighbours, the
  // ends of the range, and the digits 9999999 and 99999995 that carry.
  auto check_around = [&](float value) {
    for (const float v : {std::nextafter(value, 0.0f), value,
                          std::nextafter(value, std::numeric_limits<float>::infinity())})
      if (std::isfinite(v)) check(v);
  };
  for (int k = -45; k <= 38; ++k) {
    check_around(static_cast<float>(std::pow(10.0, k)));
    check_around(static_cast<float>(9999999.0 * std::pow(10.0, k - 7)));
    check_around(static_cast<float>(99999995.0 * std::pow(10.0, k - 8)));
  }
  for (int k = -149; k <= 127; ++k) check_around(std::ldexp(1.0f, k));
  check_around(std::numeric_limits<float>::max());
  check_around(std::numeric_limits<float>::min());
  check(std::numeric_limits<float>::denorm_min());
}

}  // namespace
