// The load vector: joint loads, then the equivalent joint loads of the
// loaded members (minus T' times each fixed-end force row).
#include <cmath>
#include <cstdint>

#include "equations/equations.h"
#include "members/members.h"
#include "recio/recio.h"
#include "recio/wide.h"

namespace pframe {

using recio::store_real;
using recio::Wide;

namespace {

void add_joint_loads(Store& s) {
  recio::print_begin(UNIT_CONSOLE);
  recio::print_text("P1(I,J)=", 8);
  recio::print_end();
  recio::write_begin(UNIT_CONSOLE, "(1X,F4.1,3F10.4)");
  for (int r = 1; r <= s.PJ; ++r)
    for (int k = 1; k <= 4; ++k) recio::write_real(s.P1(k, r));
  recio::write_end();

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

}  // namespace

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
  float ff[6], dl[6] = {};
  for (int k = 0; k < 6; ++k) ff[k] = s.FF(k + 1, p);
  bool used[6];
  for (int j = 0; j < 6; ++j) used[j] = s.LV(j + 1) != 0;
  for (int k = 0; k < 6; ++k)
    for (int j = 0; j < 6; ++j)
      dl[j] = static_cast<float>((Wide(ff[k]) * s.T(k + 1, j + 1)) + dl[j]);
  float before[6];
  bool finite = true;
  for (int j = 0; j < 6; ++j) {
    if (!used[j]) {
      s.DL(j + 1) = 0.0f;
      continue;
    }
    float& to = s.P(s.LV(j + 1));
    before[j] = to;
    s.DL(j + 1) = dl[j];
    to = static_cast<float>(Wide(to) - dl[j]);
    finite = finite && std::isfinite(dl[j]) && std::isfinite(to);
  }
  if (finite) return true;
  for (int j = 5; j >= 0; --j)
    if (used[j]) s.P(s.LV(j + 1)) = before[j];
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
  if (s.PJ != 0) add_joint_loads(s);
  if (s.PN != 0) add_member_loads(s);
}

}  // namespace pframe
