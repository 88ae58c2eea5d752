// The skyline layout of K, shared by the profile, the assembly and the
// solver. Only the upper triangle is kept, column by column; column c holds
// rows c - h(c) + 1 to c at K(A(c-1) + 1) .. K(A(c)), its diagonal last.
#pragma once

#include <cstdint>

#include "model/store.h"

namespace pframe::skyline {

// Entries of K in use; 0 when there are no equations (A(0) reads as 0).
inline std::int32_t length(const Store& s) { return s.N == 0 ? 0 : s.A(s.N); }

// Height of column c, 1 <= c <= N; 0 for an equation no member touches.
inline std::int32_t height(const Store& s, int c) {
  return s.A(c) - (c == 1 ? 0 : s.A(c - 1));
}

// Top row of column c; c + 1 for a column of height 0, which holds no rows.
inline std::int32_t top(const Store& s, int c) { return c - height(s, c) + 1; }

// Position in K of row r of column c, top(c) <= r <= c.
inline std::int32_t at(const Store& s, int r, int c) { return s.A(c) - c + r; }

}  // namespace pframe::skyline
