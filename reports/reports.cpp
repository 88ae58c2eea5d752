// The two result tables: joint displacements and member end forces, each
// record to the console first, then to the result file.
#include "reports/reports.h"

#include <cmath>

#include "members/members.h"
#include "recio/recio.h"
#include "recio/wide.h"
#include "reports/fields.h"

namespace pframe {

namespace {

using recio::Wide;

constexpr const char* kDisplacementHeader =
    "(7X,'I',7X,'NX',13X,'NY',13X,'NF'/)";
constexpr FormatText kDisplacementLine =
    FormatText{} << "(2X,I6,3" << kDisplacementField << ")";
// The blanks before 11X carry no meaning; the format text is kept as it is.
constexpr const char* kForceHeader =
    "(3X,'I',6X,'NI',10X,'QI',10X,'MI',                                 "
    "11X,'NJ',10X,'QJ',10X,'MJ'/)";
constexpr FormatText kForceLine =
    FormatText{} << "(1X,I2,6" << kEndForceField << ")";

// The heading of a table: the same statement to the console, then the file.
void write_header(const char* format) {
  for (int unit : {UNIT_CONSOLE, UNIT_RESULT}) {
    recio::write_begin(unit, format);
    recio::write_end();
  }
}

}  // namespace

void report_displacements(Store& s) {
  write_header(kDisplacementHeader);
  for (int j = 1; j <= s.MJ; ++j) {
    recio::locate(PHASE_DISPLACEMENTS, j);
    for (int d = 1; d <= 3; ++d) {
      s.D(d) = 0.0f;
      const int L = s.R(d, j);
      if (L != 0) s.D(d) = s.P(L);  // copied, not recomputed
    }
    for (int unit : {UNIT_CONSOLE, UNIT_RESULT}) {
      recio::write_begin(unit, kDisplacementLine.c_str());
      recio::write_integer(j);
      for (int d = 1; d <= 3; ++d) recio::write_real(s.D(d));
      recio::write_end();
    }
  }
}

namespace {

// The rows of each member, in row order. Which member owns a row is read
// once, for the first member of the table, where the member-by-member scan
// would read every row for it; the later members take their rows from here.
struct MemberRows {
  bool built = false;
  int first[MAXMEM + 2];  // member m owns row[first[m] .. first[m + 1])
  int row[MAXFF];

  void build(const Store& s) {
    int owner[MAXFF + 1];
    for (int m = 0; m <= s.MI + 1; ++m) first[m] = 0;
    for (int p = 1; p <= s.PI; ++p) {
      owner[p] = recio::to_integer(Wide(s.FF(7, p)));
      if (owner[p] >= 1 && owner[p] <= s.MI) ++first[owner[p] + 1];
    }
    first[1] = 0;
    for (int m = 1; m <= s.MI; ++m) first[m + 1] += first[m];
    int next[MAXMEM + 1];
    for (int m = 1; m <= s.MI; ++m) next[m] = first[m];
    for (int p = 1; p <= s.PI; ++p)
      if (owner[p] >= 1 && owner[p] <= s.MI) row[next[owner[p]]++] = p;
    built = true;
  }
};

}  // namespace

void end_products(Store& s) {
  // DL = T D, stored after each term.
  for (int j = 1; j <= 6; ++j) {
    s.DL(j) = 0.0f;
    for (int k = 1; k <= 6; ++k)
      recio::store_real(s.DL(j), Wide(s.D(k)) * s.T(j, k) + s.DL(j));
  }
  // FM = KM DL, stored after each term.
  for (int j = 1; j <= 6; ++j) {
    s.FM(j) = 0.0f;
    for (int k = 1; k <= 6; ++k)
      recio::store_real(s.FM(j), Wide(s.DL(k)) * s.KM(j, k) + s.FM(j));
  }
}

// With finite inputs no term fails, and a store beyond the single range
// leaves a value that stays infinite or NaN to the end of its sum and of
// every sum it enters.
bool end_products_fast(Store& s) {
  float d[6], dl[6] = {}, fm[6] = {};
  for (int k = 0; k < 6; ++k) d[k] = s.D(k + 1);
  for (int k = 0; k < 6; ++k)
    for (int j = 0; j < 6; ++j)
      dl[j] = static_cast<float>(Wide(d[k]) * s.T(j + 1, k + 1) + dl[j]);
  for (int k = 0; k < 6; ++k)
    for (int j = 0; j < 6; ++j)
      fm[j] = static_cast<float>(Wide(dl[k]) * s.KM(j + 1, k + 1) + fm[j]);
  for (int j = 0; j < 6; ++j)
    if (!std::isfinite(dl[j]) || !std::isfinite(fm[j])) return false;
  for (int j = 0; j < 6; ++j) {
    s.DL(j + 1) = dl[j];
    s.FM(j + 1) = fm[j];
  }
  return true;
}

namespace {

void member_end_forces(Store& s, int m, MemberRows* rows) {
  const std::int32_t M = m;
  MGEOM(M, s.MN, s.X, s.Y, s.XL, s.CA, s.SA);
  KLOCAL(M, s.XL, s.EA, s.EI, s.KM);
  LOCVEC(M, s.MN, s.R, s.LV);
  for (int j = 1; j <= 6; ++j) {
    s.D(j) = 0.0f;
    if (s.LV(j) != 0) s.D(j) = s.P(s.LV(j));
  }
  // T is applied whatever the direction, so a +x member goes through the
  // same roundings as any other.
  TMAT(s.CA, s.SA, s.T);

  if (!end_products_fast(s)) end_products(s);
  // A member whose load records are not consecutive owns several rows; every
  // one of them went into the load vector, so every one is added back here,
  // in row order. Rows never filled carry member 0 and match nothing.
  if (rows == nullptr) {
    for (int p = 1; p <= s.PI; ++p) {
      if (recio::to_integer(Wide(s.FF(7, p))) != m) continue;
      for (int k = 1; k <= 6; ++k)
        recio::store_real(s.FM(k), Wide(s.FF(k, p)) + s.FM(k));
    }
  } else {
    if (!rows->built) rows->build(s);
    for (int i = rows->first[m]; i < rows->first[m + 1]; ++i) {
      const int p = rows->row[i];
      for (int k = 1; k <= 6; ++k)
        recio::store_real(s.FM(k), Wide(s.FF(k, p)) + s.FM(k));
    }
  }
  // Report convention: axial force positive in tension, shear and moment as
  // the columns are headed.
  for (int k : {1, 3, 5, 6}) recio::store_real(s.FM(k), -Wide(s.FM(k)));
}

}  // namespace

void end_forces(Store& s, int m) { member_end_forces(s, m, nullptr); }

void report_forces(Store& s) {
  write_header(kForceHeader);
  MemberRows rows;
  for (int m = 1; m <= s.MI; ++m) {
    recio::locate(PHASE_FORCES, m);
    member_end_forces(s, m, &rows);
    for (int unit : {UNIT_CONSOLE, UNIT_RESULT}) {
      recio::write_begin(unit, kForceLine.c_str());
      recio::write_integer(m);
      for (int k = 1; k <= 6; ++k) recio::write_real(s.FM(k));
      recio::write_end();
    }
  }
}

}  // namespace pframe
