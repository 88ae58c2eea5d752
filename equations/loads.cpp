// The load vector: joint loads, then the equivalent joint loads of the
// loaded members (minus T' times each fixed-end force row).
#include <bit>
#include <cstdint>

#include "equations/equations.h"
#include "members/members.h"
#include "recio/recio.h"
#include "recio/wide.h"

namespace pframe {

using recio::store_real;
using recio::Wide;

namespace {

// 1 for an infinity or a NaN (the exponent field all ones), 0 otherwise.
std::uint32_t not_finite(float v) {
  return static_cast<std::uint32_t>((std::bit_cast<std::uint32_t>(v) & 0x7F800000u) ==
                                    0x7F800000u);
}

void echo_joint_loads(Store& s) {
  recio::print_begin(UNIT_CONSOLE);
  recio::print_text("P1(I,J)=", 8);
  recio::print_end();
  recio::write_begin(UNIT_CONSOLE, "(1X,F4.1,3F10.4)");
  for (int r = 1; r <= s.PJ; ++r)
    for (int k = 1; k <= 4; ++k) recio::write_real(s.P1(k, r));
  recio::write_end();
}

}  // namespace

void add_joint_loads(Store& s) {
  // A load on a held direction (R = 0) is dropped.
  for (int r = 1; r <= s.PJ; ++r) {
    recio::locate(PHASE_LOADS, r);
    const std::int32_t j = recio::to_integer(Wide(s.P1(1, r)));
    for (int d = 1; d <= 3; ++d) {
      const std::int32_t L = s.R(d, j);
      if (L != 0) store_real(s.P(L), Wide(s.P1(d + 1, r)) + s.P(L));
    }
  }
}

// A sum of two REALs rounded once is the same in Wide as in float, so the
// sums are the same; the checks come after. What the fast form leaves to the
// reference - a joint number other than 1..MAXJNT (which the reference
// faults on or refuses), an equation outside 1..N, a sum beyond the single
// range or not finite - ends it before that record is added into P (or, for
// a sum, after all of them), and P is put back to the zeros it started from.
bool add_joint_loads_fast(Store& s) {
  if (s.PJ > MAXP1 || s.N > MAXEQ) return false;
  std::uint32_t carry = 0;
  bool taken = true;
  for (int r = 1; r <= s.PJ && taken; ++r) {
    recio::locate(PHASE_LOADS, r);
    const float* load = s.P1.v[r - 1];  // joint, then its three forces
    // Joint numbers 1..MAXJNT truncate to themselves; NaN fails the test.
    if (!(load[0] >= 1.0f && load[0] < static_cast<float>(MAXJNT + 1))) {
      taken = false;
      break;
    }
    const std::int32_t j = static_cast<std::int32_t>(load[0]);
    for (int d = 0; d < 3; ++d) {
      const std::int32_t L = s.R.v[j - 1][d];
      if (L == 0) continue;
      if (L < 1 || L > s.N) {
        taken = false;
        break;
      }
      float& to = s.P.v[L - 1];
      to = static_cast<float>(Wide(load[d + 1]) + to);
      carry |= (std::bit_cast<std::uint32_t>(to) & 0x7F800000u) + 0x00800000u;
    }
  }
  if (taken && (carry & 0x80000000u) == 0) return true;
  for (int q = 0; q < s.N; ++q) s.P.v[q] = 0.0f;
  return false;
}

void add_row(Store& s, int p) {
  for (int j = 1; j <= 6; ++j) {
    s.DL(j) = 0.0f;
    const std::int32_t L = s.LV(j);
    if (L == 0) continue;
    // DL(j) is component j of T' FF(.,p), rounded after each term.
    for (int k = 1; k <= 6; ++k)
      store_real(s.DL(j), (Wide(s.FF(k, p)) * s.T(k, j)) + s.DL(j));
    store_real(s.P(L), Wide(s.P(L)) - s.DL(j));
  }
}

// add_row with the six sums side by side: each sum's terms in the same
// order with the same rounding, the loads then taken off in the order of j.
// With finite inputs no term fails, and a store beyond the single range
// leaves a value that stays infinite or NaN to the end; so when a result is
// not finite, DL and P are put back and add_row faults where it does.
bool add_row_fast(Store& s, int p) {
  const float* ff = &s.FF(1, p);  // FF(1..6, p) side by side
  const auto& t = s.T.v;          // t[j][k] is T(k+1, j+1)
  float dl[6] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
  // One load of FF(k,p) for the six terms it starts; each sum's store and
  // reload is all that is left between its terms.
  for (int k = 0; k < 6; ++k) {
    const Wide factor = ff[k];
#pragma GCC unroll 6
    for (int j = 0; j < 6; ++j)
      dl[j] = static_cast<float>((factor * t[j][k]) + dl[j]);
  }
  float before[6];
  std::uint32_t bad = 0;
#pragma GCC unroll 6
  for (int j = 0; j < 6; ++j) {
    const std::int32_t L = s.LV.v[j];
    if (L == 0) {
      s.DL.v[j] = 0.0f;
      continue;
    }
    float& to = s.P(L);
    before[j] = to;
    s.DL.v[j] = dl[j];
    to = static_cast<float>(Wide(to) - dl[j]);
    // A sum that is not finite leaves P(L) infinite or NaN too.
    bad |= not_finite(to);
  }
  if (bad == 0) return true;
  for (int j = 5; j >= 0; --j)
    if (s.LV.v[j] != 0) s.P(s.LV.v[j]) = before[j];
  return false;
}

namespace {

void add_member_loads(Store& s) {
  // FIXEND adds into the rows; their member numbers FF(7,p) it sets itself.
  for (int p = 1; p <= s.PI; ++p)
    for (int k = 1; k <= 6; ++k) s.FF(k, p) = 0.0f;
  FIXEND(s.P2, s.FF, s.X, s.Y, s.MN, s.EA, s.EI, s.KM, s.FM, s.D, s.NROW,
         s.MPREV, s.XL, s.PN);

  for (int p = 1; p <= s.PI; ++p) {
    recio::locate(PHASE_LOADS, p);
    // The input makes PI the number of rows FIXEND fills, so m is a member.
    const std::int32_t m = recio::to_integer(Wide(s.FF(7, p)));
    MGEOM(m, s.MN, s.X, s.Y, s.XL, s.CA, s.SA);
    TMAT(s.CA, s.SA, s.T);
    LOCVEC(m, s.MN, s.R, s.LV);
    if (!add_row_fast(s, p)) add_row(s, p);
  }
}

}  // namespace

void load_vector(Store& s) {
  for (int q = 1; q <= s.N; ++q) s.P(q) = 0.0f;
  if (s.PJ != 0) {
    echo_joint_loads(s);
    if (!add_joint_loads_fast(s)) add_joint_loads(s);
  }
  if (s.PN != 0) add_member_loads(s);
}

}  // namespace pframe
