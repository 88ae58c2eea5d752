// The fast form of the factorisation: the same terms in the same order, the
// same wide products and divisions and the same rounding of every partial
// sum, as the checked form in solver.cpp, but with the checks taken out of
// the inner loops and several rows of a column summed side by side.
//
// Where the time goes: a term's division is independent of its row's sum,
// but the sum's rounding to single goes through memory, so one row takes a
// term in about four divisions' time; eight rows side by side keep the
// divider busy where a column's rows all take the same terms. What is left
// is where they do not: the rows' first terms, where fewer rows take a term
// (and the branches miss as each row starts), and a block's finish, a chain
// of dependent divisions. The next block, and the next column's first, take
// their terms beside those.
//
// Why it gives the same bits: each row's sum S still starts at 0.0 and takes
// its terms l = top .. j-1 in increasing order, each rounded to single when
// added; rows are merely interleaved. Row j+1 needs row j's final entry only
// for its last term (l = j), so a block of rows shares the terms above the
// block and then finishes in order, each row taking the terms of the rows of
// the block above it once they are final. Column i + 1's rows above row i
// use no entry of column i, so they may be begun during column i, each row's
// terms in the same order still.
//
// Why it faults at the same place: every pivot d(l), l < i, is final before
// column i starts, so a zero pivot the column would divide by is seen
// before it, and the column is then left to the checked form, which stops at
// the first division by it. With no zero pivot, and every stored value
// finite, no term is invalid and the first fault can only be an overflow on
// a store; an overflowed sum or entry stays non-finite to the column's end
// (nothing adds a finite value to an infinity back to finite), so a column
// that ends with every entry finite had none. Otherwise the column is put
// back from its copy and redone by the checked form, which reports the
// overflow at its first store. A column begun ahead divides only by pivots
// that are final and not zero; it is put back from its own copy whenever the
// column before it, or its own pivots, send the run to the checked form.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

#include "equations/factorise.h"
#include "recio/recio.h"
#include "recio/wide.h"

namespace pframe::solver {

using recio::Wide;

namespace {

// Copies of the column being reduced and, after it, of the next when it is
// begun ahead, to redo them by the checked form. One array, as before the
// next was begun ahead: another among the program's data would move the
// store's arrays across page boundaries, and a run touches the store's pages
// as its arrays lie.
float column_copy[MAXEQ];

// Rows side by side: each row's sum is a chain of dependent roundings, and
// several chains keep the divider busy.
constexpr int kBlock = 8;
constexpr int kForwardBlock = 4;
// Terms of the next block taken at each row of a block's finish.
constexpr int kFollowerSteps = 2;

bool finite(float value) {
  return ((std::bit_cast<std::uint32_t>(value) >> 23) & 0xFFu) != 0xFFu;
}

// The profile in plain 0-based offsets: entry (r,c) is K[base(c) + r], the
// pivot d(l) is K[A[l-1] - 1]; A[c-1] is A(c).
struct Profile {
  float* K;
  const std::int32_t* A;

  std::int32_t height(int c) const { return A[c - 1] - (c == 1 ? 0 : A[c - 2]); }
  std::int32_t top(int c) const { return c - height(c) + 1; }
  std::int32_t base(int c) const { return A[c - 1] - c - 1; }
  Wide pivot(int l) const { return Wide(K[A[l - 1] - 1]); }
};

// S = ((entry(l,j) * entry(l,i)) / d(l)) + S, rounded to single.
inline float add_term(float S, float lj, float li, Wide d) {
  return static_cast<float>(((Wide(lj) * li) / d) + S);
}

// Rows j0 .. j0+R-1 of a column (base bi, top ti). Each row takes its terms
// above the block in order, side by side with the others; then the rows
// finish one by one, and each finished row's term goes to the rows below it.
//
// The finish is one chain (a row's entry, its term's division, the next
// row's sum, its entry, ...) that leaves the divider idle. Meanwhile the
// next block, the follower, takes the terms above it that are final: those
// of the rows above this block, then of each row of it as it finishes. Each
// row still takes its own terms in increasing order.
template <int R>
struct Rows {
  std::int32_t bi;  // the column's base
  int j0;
  int start[R];  // the first term of each row
  std::int32_t bj[R];
  float S[R];
  int every;  // from here on every row takes every term
  int next;   // the next term to take

  void begin(const Profile& p, std::int32_t column_base, int ti, int first_row) {
    bi = column_base;
    j0 = first_row;
    next = j0;
    every = ti;
    for (int r = 0; r < R; ++r) {
      const int j = j0 + r;
      start[r] = std::max(ti, p.top(j));
      bj[r] = p.base(j);
      S[r] = 0.0f;
      next = std::min(next, start[r]);
      every = std::max(every, start[r]);
    }
    every = std::min(every, j0);
  }

  // Term l of every row that takes it.
  void take(const Profile& p, int l) {
    const float* const K = p.K;
    const float li = K[bi + l];
    const Wide d = p.pivot(l);
    if (l < every) {
#pragma GCC unroll 8
      for (int r = 0; r < R; ++r)
        if (l >= start[r]) S[r] = add_term(S[r], K[bj[r] + l], li, d);
    } else {
#pragma GCC unroll 8
      for (int r = 0; r < R; ++r) S[r] = add_term(S[r], K[bj[r] + l], li, d);
    }
  }

  // Terms next .. end-1 (end <= j0), whose rows are final. Out of line: the
  // finishes call it at each row, and inlined there it would make the code
  // of the factorisation many times the pages.
  [[gnu::noinline]] void advance(const Profile& p, int end) {
    for (; next < end; ++next) take(p, next);
  }

  // The same, with a follower beside it: a term of the follower's after
  // each of this block's, as far as the follower's rows are final (those
  // above this block, and above its own).
  template <int F>
  void advance_beside(const Profile& p, int end, Rows<F>* follower) {
    if (follower == nullptr) return advance(p, end);
    const int cap = std::min(j0, follower->j0);
    for (; next < end; ++next) {
      take(p, next);
      if (follower->next < cap) follower->take(p, follower->next++);
    }
  }

  // Once every term above the block is taken. The follower, the next
  // block of this column or the first whole block of the next column, takes
  // terms of its rows that are final: above its own block, and above row l
  // when it is of this column.
  template <int F>
  void finish(const Profile& p, Rows<F>* follower) {
    float* const K = p.K;
#pragma GCC unroll 8
    for (int q = 0; q < R; ++q) {
      const int l = j0 + q;  // row q is final after this
      float& entry = K[bi + l];
      entry = static_cast<float>(Wide(entry) - S[q]);
      const Wide d = p.pivot(l);
#pragma GCC unroll 8
      for (int r = q + 1; r < R; ++r)
        if (l >= start[r]) S[r] = add_term(S[r], K[bj[r] + l], entry, d);
      if (follower != nullptr)
        follower->advance(
            p, std::min({follower->next + kFollowerSteps, l + 1, follower->j0}));
    }
  }
};

// The first (h mod kBlock) rows of a column, `count` of them, followed by
// the first whole block: every term of theirs is of one of them, so they
// finish as a block's rows do, from the first. A handful of terms a column,
// and one form for every count keeps the code small.
void lead_rows(const Profile& p, std::int32_t bi, int ti, int count, Rows<kBlock>* follower) {
  float* const K = p.K;
  int start[kBlock];
  std::int32_t bj[kBlock];
  float S[kBlock];
  for (int r = 0; r < count; ++r) {
    start[r] = std::max(ti, p.top(ti + r));
    bj[r] = p.base(ti + r);
    S[r] = 0.0f;
  }
  for (int q = 0; q < count; ++q) {
    const int l = ti + q;  // row q is final after this
    float& entry = K[bi + l];
    entry = static_cast<float>(Wide(entry) - S[q]);
    const Wide d = p.pivot(l);
    for (int r = q + 1; r < count; ++r)
      if (l >= start[r]) S[r] = add_term(S[r], K[bj[r] + l], entry, d);
    if (follower != nullptr)
      follower->advance(p, std::min({follower->next + kFollowerSteps, l + 1, follower->j0}));
  }
}

// Column i, rows ti .. i. Row j takes j - ti terms at most, so the rows
// left over from whole blocks are the first of the column, where they cost
// least, not the last, which would take the most terms one chain at a time.
struct Column {
  int i;
  int ti;
  int j;  // the first row of the block in hand
  std::int32_t bi;
  Rows<kBlock> blocks[2];
  Rows<kBlock>* rows = &blocks[0];
  Rows<kBlock>* spare = &blocks[1];

  // Reduces the leftover rows; the first whole block takes what it can.
  void begin(const Profile& p, int column, int top) {
    i = column;
    ti = top;
    bi = p.base(i);
    const int lead = (i - ti + 1) % kBlock;
    j = ti + lead;
    if (j <= i) rows->begin(p, bi, ti, j);
    if (lead != 0) lead_rows(p, bi, ti, lead, j <= i ? rows : nullptr);
  }

  // Rows j .. i; the last block's finish gives the divider the first whole
  // block of `ahead`, the next column begun, when there is one.
  void end(const Profile& p, Column* ahead) {
    for (; j <= i; j += kBlock) {
      Rows<kBlock>* follower = ahead != nullptr ? ahead->rows : nullptr;
      if (j + kBlock <= i) {
        spare->begin(p, bi, ti, j + kBlock);
        follower = spare;
      }
      rows->advance_beside(p, j, follower);
      rows->finish(p, follower);
      if (follower == spare) std::swap(rows, spare);
    }
  }

  // False when a stored value left the single range.
  bool finite_entries(const Profile& p) const {
    const float* column = p.K + bi + ti;
    bool all_finite = true;
    for (int r = 0; r <= i - ti; ++r) all_finite &= finite(column[r]);
    return all_finite;
  }
};

// No pivot d(l), ti <= l < i, is zero: column i divides by each of them in
// its diagonal's sum (a column of height 0 has pivot 0).
bool pivots_nonzero(const Profile& p, int ti, int i) {
  for (int l = ti; l < i; ++l)
    if (p.height(l) == 0 || p.K[p.A[l - 1] - 1] == 0.0f) return false;
  return true;
}

// A as the profile makes it: every column of height 0 to its own index,
// inside K. Anything else is left to the checked form, whose subscripts
// stop the run on it.
bool is_profile(const Store& s) {
  if (s.N < 0 || s.N > MAXEQ) return false;
  std::int32_t previous = 0;
  for (int c = 1; c <= s.N; ++c) {
    const std::int32_t h = s.A.v[c - 1] - previous;
    if (h < 0 || h > c) return false;
    previous = s.A.v[c - 1];
  }
  return previous <= MAXK;
}

// Row i of the forward substitution, P(i) = (P(i) - S) / d(i); false, with
// P(i) as it was, when the row needs the checked form.
bool forward_row(const Profile& p, float* P, int i) {
  const std::int32_t h = p.height(i);
  if (h == 0) return false;  // no pivot: the division fault
  const Wide d = p.pivot(i);
  if (d == 0) return false;
  const float* const K = p.K;
  const std::int32_t bi = p.base(i);
  float S = 0.0f;
  for (int j = i - h + 1; j <= i - 1; ++j)
    S = static_cast<float>((Wide(P[j - 1]) * K[bi + j]) + S);
  if (!finite(S)) return false;
  const float x = static_cast<float>((Wide(P[i - 1]) - S) / d);
  if (!finite(x)) return false;
  P[i - 1] = x;
  return true;
}

// Rows i0 .. i0+R-1 of the forward substitution side by side, in the way
// of reduce_rows: each row's terms above the block in order, then the rows
// finish one by one and pass their P(i) to the rows below. False, with the
// rows' P as they were, when a row needs the checked form: a zero pivot, or
// a value beyond the single range (which stays beyond it to the row's end).
template <int R>
bool forward_rows(const Profile& p, float* P, int i0) {
  const float* const K = p.K;
  int start[R];
  std::int32_t bi[R];
  Wide d[R];
  float S[R];
  float saved[R];
  int first = i0;
  for (int r = 0; r < R; ++r) {
    const int i = i0 + r;
    if (p.height(i) == 0) return false;
    d[r] = p.pivot(i);
    if (d[r] == 0) return false;
    start[r] = p.top(i);
    bi[r] = p.base(i);
    S[r] = 0.0f;
    saved[r] = P[i - 1];
    first = std::min(first, start[r]);
  }
  for (int j = first; j < i0; ++j) {
    const float pj = P[j - 1];
#pragma GCC unroll 8
    for (int r = 0; r < R; ++r)
      if (j >= start[r]) S[r] = static_cast<float>((Wide(pj) * K[bi[r] + j]) + S[r]);
  }
  bool all_finite = true;
#pragma GCC unroll 8
  for (int q = 0; q < R; ++q) {
    const int i = i0 + q;
    const float x = static_cast<float>((Wide(P[i - 1]) - S[q]) / d[q]);
    P[i - 1] = x;
    all_finite &= finite(x);
#pragma GCC unroll 8
    for (int r = q + 1; r < R; ++r)
      if (i >= start[r]) S[r] = static_cast<float>((Wide(x) * K[bi[r] + i]) + S[r]);
  }
  if (all_finite) return true;
  for (int r = 0; r < R; ++r) P[i0 + r - 1] = saved[r];
  return false;
}

// last_column[i-1]: the last column that stores row i (i itself or below
// when none after it does). The columns after it start below row i, so the
// checked form only tests them and passes them over; the fast form stops
// there, which leaves the terms and their order as they are and makes the
// backward substitution follow the profile instead of N^2 / 2 tests.
std::int32_t last_column[MAXEQ];

// Fills last_column[0 .. N-1]: first, for each top row t, the last column
// whose top is t; then the running maximum, as a column reaching row t
// reaches every row below it down to its diagonal.
void find_last_columns(const Profile& p, int N) {
  for (int i = 1; i <= N; ++i) last_column[i - 1] = 0;
  for (int j = 1; j <= N; ++j) {
    const int t = p.top(j);  // j + 1 for a column of height 0: no rows
    if (t <= N) last_column[t - 1] = j;
  }
  std::int32_t reach = 0;
  for (int i = 1; i <= N; ++i) {
    reach = std::max(reach, last_column[i - 1]);
    last_column[i - 1] = reach;
  }
}

// Row i of the backward substitution, P(i) = P(i) - S.
bool backward_row(const Profile& p, float* P, int N, int i) {
  if (p.height(i) == 0) return false;  // no pivot: the division fault
  const Wide d = p.pivot(i);
  if (d == 0) return false;
  const float* const K = p.K;
  float S = 0.0f;
  const int last = std::min(N, static_cast<int>(last_column[i - 1]));
  for (int j = i + 1; j <= last; ++j) {
    if (p.top(j) > i) continue;  // row i is above column j
    S = static_cast<float>(((Wide(P[j - 1]) * K[p.base(j) + i]) / d) + S);
  }
  if (!finite(S)) return false;
  const float x = static_cast<float>(Wide(P[i - 1]) - S);
  if (!finite(x)) return false;
  P[i - 1] = x;
  return true;
}

// Columns first .. N by the fast form, up to the first that the checked
// form must take, which it returns (N + 1 when none) with it and every
// later column as they were; `locate` sets the report's locator as the
// checked form would for each column done.
//
// Column i + 1 above row i does not use column i, so it is begun (its
// leftover rows reduced, its first block's terms taken) during column i's
// last block, when its first block is all above row i and the pivots it
// divides by are not zero; each column is copied before anything of it
// changes, and a column begun ahead is put back when column i, or its own
// pivots, send it to the checked form.
int reduce_columns(const Profile& p, int N, int first, bool locate) {
  Column columns[2];
  Column* column = &columns[0];
  Column* ahead = &columns[1];
  float* const copy = column_copy;
  bool begun = false;  // column i was begun ahead
  for (int i = first; i <= N; ++i) {
    // A column of height 0 holds nothing; one of height 1 only its
    // diagonal, which loses nothing (entry - 0.0 is entry, -0.0 included).
    const std::int32_t h = p.height(i);
    if (h <= 1) {
      if (locate) recio::locate(PHASE_SOLVER, i);
      continue;
    }
    const int ti = i - h + 1;
    float* const entries = p.K + p.base(i) + ti;
    const std::size_t bytes = sizeof(float) * static_cast<std::size_t>(h);
    if (!pivots_nonzero(p, ti, i)) {
      if (begun) std::memcpy(entries, copy, bytes);
      return i;
    }
    if (locate) recio::locate(PHASE_SOLVER, i);
    if (!begun) {
      std::memcpy(copy, entries, bytes);
      column->begin(p, i, ti);
    }

    bool next_begun = false;
    float* next_entries = nullptr;
    std::size_t next_bytes = 0;
    if (i < N) {
      const std::int32_t h2 = p.height(i + 1);
      const int t2 = i + 2 - h2;
      const int j2 = t2 + h2 % kBlock;
      if (h2 > 1 && j2 + kBlock <= i && h + h2 <= MAXEQ && pivots_nonzero(p, t2, j2)) {
        next_entries = p.K + p.base(i + 1) + t2;
        next_bytes = sizeof(float) * static_cast<std::size_t>(h2);
        std::memcpy(copy + h, next_entries, next_bytes);
        ahead->begin(p, i + 1, t2);
        next_begun = true;
      }
    }
    column->end(p, next_begun ? ahead : nullptr);
    if (!column->finite_entries(p)) {
      std::memcpy(entries, copy, bytes);
      if (next_begun) std::memcpy(next_entries, copy + h, next_bytes);
      return i;
    }
    std::swap(column, ahead);
    if (next_begun) std::memmove(copy, copy + h, next_bytes);
    begun = next_begun;
  }
  return N + 1;
}

}  // namespace

int factorise_ahead(Store& s) {
  if (!is_profile(s)) return 0;
  return reduce_columns(Profile{s.K.v, s.A.v}, s.N, 1, false);
}

void factorise_from(Store& s, int first) {
  if (first == 0) return factorise(s);
  // The locator as the columns before `first` left it.
  if (first > 1) recio::locate(PHASE_SOLVER, first - 1);
  const Profile p{s.K.v, s.A.v};
  for (int i = first; i <= s.N;) {
    const int checked = reduce_columns(p, s.N, i, true);
    if (checked > s.N) break;
    factorise_column_checked(s, checked);
    i = checked + 1;
  }
}

void factorise(Store& s) {
  if (!is_profile(s)) return factorise_checked(s);
  factorise_from(s, 1);
}

void substitute(Store& s) {
  if (!is_profile(s)) {
    forward(s);
    backward(s);
    return;
  }
  const Profile p{s.K.v, s.A.v};
  float* const P = s.P.v;
  int i = 1;
  for (; i + kForwardBlock - 1 <= s.N; i += kForwardBlock) {
    if (forward_rows<kForwardBlock>(p, P, i)) continue;
    for (int r = 0; r < kForwardBlock; ++r) {
      recio::locate(PHASE_SOLVER, i + r);
      forward_row_checked(s, i + r);
    }
  }
  for (; i <= s.N; ++i) {
    recio::locate(PHASE_SOLVER, i);
    if (!forward_row(p, P, i)) forward_row_checked(s, i);
  }
  find_last_columns(p, s.N);
  for (int i = s.N; i >= 1; --i) {
    recio::locate(PHASE_SOLVER, i);
    if (!backward_row(p, P, s.N, i)) backward_row_checked(s, i);
  }
}

}  // namespace pframe::solver
