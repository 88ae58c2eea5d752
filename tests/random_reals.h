// REALs drawn to try a fast form against its reference: signed zeros now
// and then, and otherwise by kind: 0 values of ordinary size (2^-12 to
// 2^12), 1 any finite size down to the smallest subnormals, 2 sizes near
// the top of the range, whose products and sums overflow.
#pragma once

#include <cmath>
#include <random>

namespace pframe_test {

inline float random_real(std::mt19937& random, int kind) {
  if (random() % 12 == 0) return random() % 2 ? 0.0f : -0.0f;
  const int exponent = kind == 0   ? static_cast<int>(random() % 25) - 12
                       : kind == 1 ? static_cast<int>(random() % 277) - 149
                                   : 100 + static_cast<int>(random() % 28);
  const float mantissa = 1.0f + static_cast<float>(random() % (1u << 23)) / 8388608.0f;
  return (random() % 2 ? -1.0f : 1.0f) * std::ldexp(mantissa, exponent);
}

}  // namespace pframe_test
