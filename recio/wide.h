// Compute wide, round on store.
//
// Stored values are float. Each formula is evaluated in Wide (64-bit
// significand) in the grouping its comment gives, and narrowed to float once,
// when it is stored. Division and conversion to INTEGER are checked before
// they are carried out, so no fault depends on the floating-point flags.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "recio/recio.h"

namespace recio {

using Wide = long double;
static_assert(std::numeric_limits<Wide>::digits == 64,
              "intermediates need a 64-bit significand");
static_assert(std::numeric_limits<float>::is_iec559, "REAL is IEEE single");

// Records the kind of the operation that failed, for the report's locator.
void note_arith_site(int operation);
inline constexpr int kSiteStore = 1;
inline constexpr int kSiteDivide = 2;
inline constexpr int kSiteInteger = 3;
inline constexpr int kSiteSqrt = 4;

// Rounds to nearest single; a result beyond the single range is the overflow
// fault, a NaN the invalid-operation fault.
inline float narrow(Wide value) {
  if (std::isnan(value)) {
    note_arith_site(kSiteStore);
    fail_arith(kIndefinite);
  }
  const float result = static_cast<float>(value);
  if (std::isinf(result)) {
    note_arith_site(kSiteStore);
    fail_arith(kMathOverflow);
  }
  return result;
}

inline void store_real(float& to, Wide value) { to = narrow(value); }

// 0/0 is invalid, x/0 a division by zero.
inline Wide divide(Wide dividend, Wide divisor) {
  if (divisor == 0) {
    note_arith_site(kSiteDivide);
    fail_arith(dividend == 0 ? kIndefinite : kDivideByZero);
  }
  return dividend / divisor;
}

inline Wide square_root(Wide value) {
  if (value < 0) {
    note_arith_site(kSiteSqrt);
    fail_arith(kSqrtNegative);
  }
  return std::sqrt(value);
}

// Truncation toward zero; outside the INTEGER range it is the invalid fault.
inline std::int32_t to_integer(Wide value) {
  const Wide truncated = std::trunc(value);
  if (!(truncated >= -2147483648.0L && truncated <= 2147483647.0L)) {
    note_arith_site(kSiteInteger);
    fail_arith(kIndefinite);
  }
  return static_cast<std::int32_t>(truncated);
}

}  // namespace recio
