// The one store of the program, and its return to the zero it starts at.
#include "model/store.h"

#include <algorithm>
#include <cstring>

namespace pframe {

Store S;

void clear_store() { std::memset(&S, 0, sizeof S); }

namespace {

// Columns 1..count of a table: its first count * R entries, the first
// subscript running fastest.
template <typename T, int R, int C>
void clear_columns(Tab<T, R, C>& table, std::int32_t count) {
  if (count < 0 || count > C) subscript_fault();
  std::fill_n(&table.v[0][0], static_cast<std::size_t>(count) * R, T{});
}

template <typename T, int N>
void clear_first(Vec<T, N>& vector, std::int32_t count) {
  if (count < 0 || count > N) subscript_fault();
  std::fill_n(vector.v, count, T{});
}

}  // namespace

void clear_run(Store& s) {
  s.MI = s.MJ = s.PI = s.PJ = s.PN = 0;
  s.KM = Mat6{};
  s.T = Mat6{};
  s.W = Mat6{};
  s.LV = IVec6{};
  s.FM = Vec6{};
  s.D = Vec6{};
  s.DL = Vec6{};
  s.N = s.MAX = 0;
  s.XL = s.CA = s.SA = 0.0f;
  s.NROW = s.MPREV = 0;
  std::memset(s.DFILE, 0, sizeof s.DFILE);
  std::memset(s.RFILE, 0, sizeof s.RFILE);
}

void clear_tables(Store& s) {
  clear_columns(s.MN, s.MI);
  clear_columns(s.R, s.MJ);
  clear_first(s.X, s.MJ);
  clear_first(s.Y, s.MJ);
  clear_first(s.EA, s.MI);
  clear_first(s.EI, s.MI);
  clear_columns(s.P1, s.PJ);
  clear_columns(s.P2, s.PN);
  clear_columns(s.FF, s.PI);
}

}  // namespace pframe
