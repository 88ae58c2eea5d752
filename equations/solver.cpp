// The skyline solver: K = U' D^-1 U in place (no square roots, no pivot
// test), then forward and backward substitution carry P to the solution.
//
// This file holds the reference form of the factorisation, written term by
// term through the checked helpers; the run uses the fast form of
// factorise_fast.cpp, which must give the same bits and the same faults.
#include <cstdint>

#include "equations/equations.h"
#include "equations/factorise.h"
#include "equations/skyline.h"
#include "recio/recio.h"
#include "recio/wide.h"

namespace pframe {

using recio::divide;
using recio::store_real;
using recio::Wide;

namespace {

using skyline::at;
using skyline::height;
using skyline::top;

// d(l), the divisor of every term that involves equation l. A column of
// height 0 has no diagonal of its own (A(l) is the previous column's), so
// its pivot is 0 and the first division by it is the division fault.
Wide pivot(const Store& s, int l) {
  return height(s, l) == 0 ? Wide(0.0) : Wide(s.K(s.A(l)));
}

}  // namespace

namespace solver {

void factorise_column_checked(Store& s, int i) {
  recio::locate(PHASE_SOLVER, i);
  const std::int32_t ti = top(s, i);
  // Row j uses rows above it of this column, already reduced, and the
  // final entries of column j.
  for (int j = ti; j <= i; ++j) {
    const std::int32_t tj = top(s, j);
    float S = 0.0f;
    for (int l = ti; l <= j - 1; ++l) {
      if (l < tj) continue;  // row l is not stored in column j
      // S = ((entry(l,j) * entry(l,i)) / d(l)) + S; the term stays wide.
      const Wide term =
          divide(Wide(s.K(at(s, l, j))) * s.K(at(s, l, i)), pivot(s, l));
      store_real(S, term + S);
    }
    float& entry = s.K(at(s, j, i));
    store_real(entry, Wide(entry) - S);
  }
}

void factorise_checked(Store& s) {
  for (int i = 1; i <= s.N; ++i) factorise_column_checked(s, i);
}

void forward_row_checked(Store& s, int i) {
  float S = 0.0f;
  for (int j = top(s, i); j <= i - 1; ++j)
    store_real(S, (Wide(s.P(j)) * s.K(at(s, j, i))) + S);
  store_real(s.P(i), divide(Wide(s.P(i)) - S, pivot(s, i)));
}

// Every later column is tested, to the last, not only those of the band;
// the pivot divides each term, not the row's sum, and the rounding follows
// that grouping.
void backward_row_checked(Store& s, int i) {
  float S = 0.0f;
  for (int j = i + 1; j <= s.N; ++j) {
    if (height(s, j) < j - i + 1) continue;  // row i is above column j
    store_real(S, divide(Wide(s.P(j)) * s.K(at(s, i, j)), pivot(s, i)) + S);
  }
  store_real(s.P(i), Wide(s.P(i)) - S);
}

void forward(Store& s) {
  for (int i = 1; i <= s.N; ++i) {
    recio::locate(PHASE_SOLVER, i);
    forward_row_checked(s, i);
  }
}

void backward(Store& s) {
  for (int i = s.N; i >= 1; --i) {
    recio::locate(PHASE_SOLVER, i);
    backward_row_checked(s, i);
  }
}

}  // namespace solver

void solve(Store& s) {
  solver::factorise(s);
  solver::substitute(s);
}

}  // namespace pframe
