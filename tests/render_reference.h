// The slow, independent reference for REAL fields, shared by the rendering
// test and the exhaustive comparison (bench/render_exhaustive.cpp).
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace render_reference {

// The slow reference: glibc prints the exact decimal value of the double
// holding the float (150 digits after the point cover every float); the
// rule is then applied by integer scaling, a formulation of its own.
struct Exact {
  bool negative = false;
  std::string digits;  // "" for zero
  int exponent = 0;    // value = 0.digits * 10^exponent
};

inline Exact exact_of(float value) {
  char text[200];
  std::snprintf(text, sizeof text, "%.150e", static_cast<double>(value));
  Exact x;
  const char* p = text;
  if (*p == '-') {
    x.negative = true;
    ++p;
  }
  std::string digits;
  for (; *p != 'e'; ++p) {
    if (*p != '.') digits += *p;
  }
  const int power = std::atoi(p + 1);
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
  if (!digits.empty()) {
    x.digits = digits;
    x.exponent = power + 1;
  }
  return x;
}

// The first n digits as an integer, plus one when digit n+1 is 5 or more;
// the value is then M * 10^(exponent - n).
inline std::int64_t rounded_mantissa(const Exact& x, int n) {
  if (x.digits.empty() || n < 0) return 0;
  std::int64_t m = 0;
  for (int i = 0; i < n; ++i) m = m * 10 + (i < int(x.digits.size()) ? x.digits[i] - '0' : 0);
  if (n < int(x.digits.size()) && x.digits[n] >= '5') ++m;
  return m;
}

inline std::string justify(const std::string& text, int width) {
  if (int(text.size()) > width) return std::string(width, '*');
  return std::string(width - text.size(), ' ') + text;
}

inline std::string reference_fixed(const Exact& x, int width, int d) {
  const int n = std::min(x.exponent + d, 7);
  const std::int64_t m = rounded_mantissa(x, n);
  // In units of 10^-d: m * 10^(exponent - n + d), exponent - n + d >= 0.
  std::string units = std::to_string(m) + std::string(x.exponent - n + d, '0');
  if (units.size() < std::size_t(d) + 1) units.insert(0, d + 1 - units.size(), '0');
  std::string integer = units.substr(0, units.size() - d);
  while (!integer.empty() && integer[0] == '0') integer.erase(0, 1);
  const std::string text = (x.negative && m != 0 ? "-" : "") + integer + "." +
                           units.substr(units.size() - d);
  return justify(text, width);
}

inline std::string reference_exponent(const Exact& x, int width, int d, int e) {
  const int n = std::min(d, 7);
  std::int64_t m = rounded_mantissa(x, n);
  int exponent = x.digits.empty() ? 0 : x.exponent;
  if (m != 0 && std::to_string(m).size() > std::size_t(n)) {  // 99..9 + 1
    m /= 10;
    ++exponent;
  }
  std::string digits = m == 0 ? "" : std::to_string(m);
  digits += std::string(d - digits.size(), '0');
  char power[16];
  std::snprintf(power, sizeof power, "%0*d", e, exponent < 0 ? -exponent : exponent);
  if (int(std::strlen(power)) > e) return std::string(width, '*');
  return justify(std::string(x.negative && m != 0 ? "-" : "") + "." + digits + "E" +
                     (exponent < 0 ? "-" : "+") + power,
                 width);
}

}  // namespace render_reference
