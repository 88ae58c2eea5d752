// Assembly: every member's stiffness in global axes, listed on the console
// and added into the skyline K.
#include <cstdint>

#include "equations/equations.h"
#include "equations/skyline.h"
#include "members/members.h"
#include "recio/recio.h"
#include "recio/wide.h"

namespace pframe {

using recio::store_real;
using recio::Wide;

namespace {

void list_member(const Store& s, int m) {
  recio::write_begin(UNIT_CONSOLE, "(4X,'KM(I,J)=(',I3,')')");
  recio::write_integer(m);
  recio::write_end();
  // First subscript fastest: each line shows one column of KM.
  recio::write_begin(UNIT_CONSOLE, "(1X,6E12.4)");
  for (int c = 1; c <= 6; ++c)
    for (int r = 1; r <= 6; ++r) recio::write_real(s.KM(r, c));
  recio::write_end();
}

// Adds the lower triangle of KM into K. Each sum is rounded when stored,
// members in order and within a member in the order of the loops.
void scatter(Store& s) {
  for (int i = 1; i <= 6; ++i) {
    const std::int32_t l1 = s.LV(i);
    if (l1 == 0) continue;
    for (int j = 1; j <= i; ++j) {
      const std::int32_t l2 = s.LV(j);
      if (l2 == 0) continue;
      // Row is the smaller equation number, column the larger.
      const std::int32_t position =
          l1 >= l2 ? skyline::at(s, l2, l1) : skyline::at(s, l1, l2);
      store_real(s.K(position), Wide(s.KM(i, j)) + s.K(position));
      // Two directions on one equation: KM(i,j) and KM(j,i) both belong
      // to that diagonal, and the loop meets the pair only once.
      if (i != j && l1 == l2)
        store_real(s.K(position), Wide(s.KM(i, j)) + s.K(position));
    }
  }
}

}  // namespace

void assemble_members(Store& s) {
  for (int m = 1; m <= s.MI; ++m) {
    recio::locate(PHASE_ASSEMBLY, m);
    MGEOM(m, s.MN, s.X, s.Y, s.XL, s.CA, s.SA);
    KLOCAL(m, s.XL, s.EA, s.EI, s.KM);
    TMAT(s.CA, s.SA, s.T);
    KGLOB_fast(s.T, s.W, s.KM);
    LOCVEC(m, s.MN, s.R, s.LV);
    list_member(s, m);
    scatter(s);
  }
}

void list_stiffness(const float* entries, std::int32_t count) {
  recio::locate(PHASE_ASSEMBLY, 0);
  recio::print_begin(UNIT_CONSOLE);
  recio::print_text("K(N)=", 5);
  recio::print_end();
  recio::write_begin(UNIT_CONSOLE, "(1X,5E12.4)");
  for (std::int32_t q = 0; q < count; ++q) recio::write_real(entries[q]);
  recio::write_end();
}

void assemble(Store& s) {
  assemble_members(s);
  list_stiffness(s.K.v, skyline::length(s));
}

}  // namespace pframe
