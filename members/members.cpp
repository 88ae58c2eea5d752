// Geometry, local stiffness, transformation and location vector of one member.
#include "members/members.h"
#include "members/axis.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "recio/wide.h"

namespace pframe {

using recio::divide;
using recio::narrow;
using recio::store_real;
using recio::Wide;

namespace {

// Each member's geometry as last worked out, with the joint numbers and
// coordinates it came from. The same inputs give the same bits, so a call
// that finds them takes the results instead of the chain of roundings and
// the root: the member loads ask for a loaded member's geometry once a load
// record and once a row. Only results worked out without a fault are kept.
struct Geometry {
  bool kept, directed;
  std::int32_t I, J;
  std::uint32_t XI, XJ, YI, YJ;  // the coordinates' bits
  float DX, DY, XL, CA, SA;
};

constinit Geometry geometry[MAXMEM + 1]{};

std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }

// No value of v is an infinity or a NaN (the exponent field all ones). One
// more than the exponent field reaches the sign bit only from all ones, so
// the test is a few wide ands, adds and ors, not a branch a value.
template <int N>
bool all_finite(const float (&v)[N]) {
  std::uint32_t carry = 0;
#pragma GCC unroll 6
  for (int i = 0; i < N; ++i) carry |= (bits(v[i]) & 0x7F800000u) + 0x00800000u;
  return (carry & 0x80000000u) == 0;
}

bool all_finite(const float (&v)[6][6]) {
  return all_finite(reinterpret_cast<const float(&)[36]>(v));
}

Geometry* kept_geometry(const std::int32_t& M, const MNTab& MN, const JointReals& X,
                        const JointReals& Y) {
  if (M < 1 || M > MAXMEM) return nullptr;
  Geometry& g = geometry[M];
  const std::int32_t I = MN(1, M), J = MN(2, M);
  if (g.kept && g.I == I && g.J == J && g.XI == bits(X(I)) && g.XJ == bits(X(J)) &&
      g.YI == bits(Y(I)) && g.YJ == bits(Y(J)))
    return &g;
  return nullptr;
}

void axis_steps(const std::int32_t& M, const MNTab& MN, const JointReals& X,
                const JointReals& Y, float& DX, float& DY, float& XL) {
  const std::int32_t I = MN(1, M);
  const std::int32_t J = MN(2, M);
  store_real(DX, Wide(X(J)) - X(I));
  store_real(DY, Wide(Y(J)) - Y(I));
  // The sum is rounded before the root.
  const float SUM = narrow((Wide(DX) * DX) + (Wide(DY) * DY));
  store_real(XL, recio::square_root(SUM));
}

}  // namespace

void member_axis(const std::int32_t& M, const MNTab& MN, const JointReals& X,
                 const JointReals& Y, float& DX, float& DY, float& XL) {
  if (const Geometry* g = kept_geometry(M, MN, X, Y)) {
    DX = g->DX;
    DY = g->DY;
    XL = g->XL;
    return;
  }
  axis_steps(M, MN, X, Y, DX, DY, XL);
  if (M < 1 || M > MAXMEM) return;
  const std::int32_t I = MN(1, M), J = MN(2, M);
  geometry[M] = Geometry{true, false, I, J, bits(X(I)), bits(X(J)), bits(Y(I)),
                         bits(Y(J)), DX, DY, XL, 0.0f, 0.0f};
}

void MGEOM(const std::int32_t& M, const MNTab& MN, const JointReals& X,
           const JointReals& Y, float& XL, float& CA, float& SA) {
  Geometry* g = kept_geometry(M, MN, X, Y);
  if (g != nullptr && g->directed) {
    XL = g->XL;
    CA = g->CA;
    SA = g->SA;
    return;
  }
  float DX, DY;
  member_axis(M, MN, X, Y, DX, DY, XL);
  // CA and SA divide the stored values.
  store_real(CA, divide(DX, XL));
  store_real(SA, divide(DY, XL));
  if (M < 1 || M > MAXMEM) return;
  g = &geometry[M];
  g->directed = true;
  g->CA = CA;
  g->SA = SA;
}

void KLOCAL(const std::int32_t& M, const float& XL, const MemberReals& EA,
            const MemberReals& EI, Mat6& KM) {
  const float B1 = narrow(divide(EA(M), XL));
  const float B2 = narrow(divide(EI(M), XL));
  const float B3 = narrow(divide(Wide(6.0) * B2, XL));
  const float B4 = narrow(divide(Wide(2.0) * B3, XL));
  // KM(3,3) is stored before KM(3,6).
  const float D4 = narrow(Wide(4.0) * B2);
  const float D2 = narrow(Wide(2.0) * B2);

  // Column by column, every entry written once. Negative entries are exact
  // negations of the stored positive ones, and the lower triangle repeats
  // the upper one, so the matrix is exactly symmetric.
  const float z = 0.0f;
  const auto column = [&KM](int k, float k1, float k2, float k3, float k4, float k5,
                            float k6) {
    float* to = KM.v[k];
    to[0] = k1, to[1] = k2, to[2] = k3, to[3] = k4, to[4] = k5, to[5] = k6;
  };
  column(0, B1, z, z, -B1, z, z);
  column(1, z, B4, B3, z, -B4, B3);
  column(2, z, B3, D4, z, -B3, D2);
  column(3, -B1, z, z, B1, z, z);
  column(4, z, -B4, -B3, z, B4, -B3);
  column(5, z, B3, D2, z, -B3, D4);
}

void TMAT(const float& CA, const float& SA, Mat6& T) {
  // Column by column, every entry written once; the lower block repeats the
  // upper one, -SA is the exact negation.
  const float c = CA, s = SA, n = -SA, z = 0.0f, u = 1.0f;
  const auto column = [&T](int k, float t1, float t2, float t3, float t4, float t5, float t6) {
    float* to = T.v[k];
    to[0] = t1, to[1] = t2, to[2] = t3, to[3] = t4, to[4] = t5, to[5] = t6;
  };
  column(0, c, n, z, z, z, z);
  column(1, s, c, z, z, z, z);
  column(2, z, z, u, z, z, z);
  column(3, z, z, z, c, n, z);
  column(4, z, z, z, s, c, z);
  column(5, z, z, z, z, z, u);
}

void KGLOB(const Mat6& T, Mat6& W, Mat6& KM) {
  // W = T' KM, then KM = W T. Store after each term: every partial sum is
  // rounded, in the order l = 1 to 6; zero terms of T are not skipped.
  for (int r = 1; r <= 6; ++r)
    for (int c = 1; c <= 6; ++c) {
      W(r, c) = 0.0f;
      for (int l = 1; l <= 6; ++l)
        store_real(W(r, c), (Wide(T(l, r)) * KM(l, c)) + W(r, c));
    }
  // Reads only W and T, so KM can be overwritten in place.
  for (int r = 1; r <= 6; ++r)
    for (int c = 1; c <= 6; ++c) {
      KM(r, c) = 0.0f;
      for (int l = 1; l <= 6; ++l)
        store_real(KM(r, c), (Wide(W(r, l)) * T(l, c)) + KM(r, c));
    }
}

// With finite T and KM every product and sum is finite in Wide, so the only
// fault KGLOB can meet is a store beyond the single range. A partial sum that
// overflows stays infinite (or becomes NaN) to the end of its sum, and an
// infinite W makes a row of KM infinite or NaN too, so a fault anywhere shows
// in the results. Any input that is not finite also shows in them.
void KGLOB_fast(const Mat6& T, Mat6& W, Mat6& KM) {
  // Column-major like the arrays: t[c][r] is T(r+1, c+1).
  const auto& t = T.v;
  const auto& k = KM.v;
  float w[6][6], out[6][6];  // [column][row]
  // W(r,c) for the six columns c at once; the order over l is kept. Only
  // the loop over c is unrolled, leaving one load, multiply, add and store a
  // term: unrolled further, the compiler keeps the widened entries of KM in
  // 80-bit copies, loaded far more slowly.
  for (int r = 0; r < 6; ++r) {
    float sum[6] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    for (int l = 0; l < 6; ++l) {
      const Wide factor = t[r][l];
#pragma GCC unroll 6
      for (int c = 0; c < 6; ++c)
        sum[c] = static_cast<float>((factor * k[c][l]) + sum[c]);
    }
#pragma GCC unroll 6
    for (int c = 0; c < 6; ++c) w[c][r] = sum[c];
  }
  for (int r = 0; r < 6; ++r) {
    float sum[6] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    for (int l = 0; l < 6; ++l) {
      const Wide factor = w[l][r];
#pragma GCC unroll 6
      for (int c = 0; c < 6; ++c)
        sum[c] = static_cast<float>((factor * t[c][l]) + sum[c]);
    }
#pragma GCC unroll 6
    for (int c = 0; c < 6; ++c) out[c][r] = sum[c];
  }
  if (!all_finite(w) || !all_finite(out)) {
    KGLOB(T, W, KM);
    return;
  }
  std::memcpy(W.v, w, sizeof w);
  std::memcpy(KM.v, out, sizeof out);
}

void KMD(const Mat6& KM, const Vec6& D, Vec6& FM) {
  for (int k = 1; k <= 6; ++k)
    for (int l = 1; l <= 6; ++l)
      store_real(FM(k), (Wide(KM(k, l)) * D(l)) + FM(k));
}

// With finite KM and D no term fails; a store beyond the single range leaves
// an infinite sum that stays infinite or becomes NaN to the end of it, and
// input that is not finite shows in the results too.
bool KMD_fast(const Mat6& KM, const Vec6& D, Vec6& FM) {
  const auto& k = KM.v;  // k[l][r] is KM(r+1, l+1)
  float fm[6];
  std::memcpy(fm, FM.v, sizeof fm);
  for (int l = 0; l < 6; ++l) {
    const Wide factor = D.v[l];
#pragma GCC unroll 6
    for (int r = 0; r < 6; ++r)
      fm[r] = static_cast<float>((Wide(k[l][r]) * factor) + fm[r]);
  }
  if (!all_finite(fm)) return false;
  std::memcpy(FM.v, fm, sizeof fm);
  return true;
}

void add_to_row(FFTab& FF, const std::int32_t& NROW, const Vec6& FM) {
  for (int k = 1; k <= 6; ++k)
    store_real(FF(k, NROW), Wide(FF(k, NROW)) + FM(k));
}

// A sum beyond the single range is infinite when stored, and input that is
// not finite leaves a result that is not finite either.
bool add_to_row_fast(FFTab& FF, const std::int32_t& NROW, const Vec6& FM) {
  float* row = &FF(1, NROW);  // FF(1..7, NROW) side by side
  float sum[6];
#pragma GCC unroll 6
  for (int k = 0; k < 6; ++k) sum[k] = static_cast<float>(Wide(row[k]) + FM.v[k]);
  if (!all_finite(sum)) return false;
  std::memcpy(row, sum, sizeof sum);
  return true;
}

void LOCVEC(const std::int32_t& M, const MNTab& MN, const RTab& R, IVec6& LV) {
  const std::int32_t I = MN(1, M);
  const std::int32_t J = MN(2, M);
#pragma GCC unroll 3
  for (int k = 1; k <= 3; ++k) {
    LV(k) = R(k, I);
    LV(k + 3) = R(k, J);
  }
}

}  // namespace pframe
