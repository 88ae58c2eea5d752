// The critical load factor: the members' exact stability functions, the
// tangent stiffness on a skyline, its L D L' factors and their count of
// negative pivots, and a bisection on that count.
#include "frame/stability.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <stdexcept>

#include "frame/frame_model.h"

namespace audit {

namespace {

constexpr double kPi = std::numbers::pi;

// The power series of the stability functions in rho = P L^2/EI
// (compression positive): a L/EI = phi (sin phi - phi cos phi)/d and
// b L/EI = phi (phi - sin phi)/d, d = 2 - 2 cos phi - phi sin phi, phi^2 =
// rho. Both have their nearest pole at rho = 4 pi^2, so the terms fall by
// about 40 each; to rho^8 they leave below 1E-13 for |rho| < 2, where the
// closed forms lose up to 24 ulps to cancellation.
constexpr double kSeriesA[9] = {
    4.0,
    -2.0 / 15,
    -11.0 / 6300,
    -1.0 / 27000,
    -509.0 / 582120000,
    -14617.0 / 681080400000,
    -153221.0 / 286053768000000,
    -93589.0 / 6947020080000000,
    -3.4007314847583159156e-13,
};
constexpr double kSeriesB[9] = {
    2.0,
    1.0 / 30,
    13.0 / 12600,
    11.0 / 378000,
    907.0 / 1164240000,
    27641.0 / 1362160800000,
    298183.0 / 572107536000000,
    184697.0 / 13894040160000000,
    3.3786291078868498181e-13,
};
constexpr double kSeriesBelow = 2;

double series(const double (&c)[9], double rho) {
  double s = c[8];
  for (int k = 7; k >= 0; --k) s = s * rho + c[k];
  return s;
}

// Buckling loads of a member clamped at both ends below phi = L sqrt(P/EI):
// the symmetric modes at phi = 2 pi n, the antisymmetric ones where
// tan(phi/2) = phi/2, one root in each (m pi, m pi + pi/2) of phi/2, m >= 1.
int clamped_modes_below(double phi) {
  // Beyond this the count is as good as endless, and the counts of every
  // piece of every member still add up within an int; an
  // endless or undefined phi (a trial factor past every range) counts so too.
  constexpr double kMostPhi = 1e6;
  if (!(phi < kMostPhi)) phi = kMostPhi;
  const int symmetric = static_cast<int>(std::floor(phi / (2 * kPi)));
  const double x = phi / 2;
  const int m = static_cast<int>(std::floor(x / kPi));
  int antisymmetric = 0;
  if (m >= 1) {
    antisymmetric = m - 1;
    if (x - m * kPi >= kPi / 2 || std::tan(x) > x) ++antisymmetric;
  }
  return symmetric + antisymmetric;
}

// T for one member; global = T' local.
Matrix6 rotation(const Axis& a) {
  Matrix6 t{};
  for (int e = 0; e < 2; ++e) {
    const int o = 3 * e;
    t[o][o] = a.c, t[o][o + 1] = a.s;
    t[o + 1][o] = -a.s, t[o + 1][o + 1] = a.c;
    t[o + 2][o + 2] = 1;
  }
  return t;
}

// Whether every entry is finite: a sum of them is, then (an infinite or NaN
// entry makes it so; one that overflows only says no too often).
bool finite(const Matrix6& k) {
  double sum = 0;
  for (const Six& row : k)
    for (double v : row) sum += v;
  return std::isfinite(sum);
}

// Consistent geometric weights of the transverse end motions (v1, t1, v2,
// t2): the integral of v'^2 over the member for the cubic through them.
double slope_square_integral(double L, const Six& d) {
  const double v1 = d[1], t1 = d[2], v2 = d[4], t2 = d[5];
  const double g[4][4] = {{36, 3 * L, -36, 3 * L},
                          {3 * L, 4 * L * L, -3 * L, -L * L},
                          {-36, -3 * L, 36, -3 * L},
                          {3 * L, -L * L, -3 * L, 4 * L * L}};
  const double u[4] = {v1, t1, v2, t2};
  double s = 0;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) s += u[r] * g[r][c] * u[c];
  return s / (30 * L);
}

double mean_force(const AxialForce& f) {
  double length = 0, sum = 0;
  for (const AxialPiece& p : f) length += p.length, sum += p.n * p.length;
  return length > 0 ? sum / length : 0;
}

}  // namespace

// ---------------------------------------------------------------------------

AxialForce axial_force(const Beam& beam, const std::array<double, 3>& end_i) {
  const double L = beam.length;
  std::vector<double> breaks{0, L};
  bool axial = false;
  for (const MemberLoad& l : beam.loads)
    if (l.kind == LoadKind::kAxialPoint || l.kind == LoadKind::kAxialUniform) {
      axial = true;
      if (l.a > 0 && l.a < L) breaks.push_back(l.a);
    }
  if (!axial) return {{L, section(beam, end_i, L / 2).n}};
  std::sort(breaks.begin(), breaks.end());
  breaks.erase(std::unique(breaks.begin(), breaks.end()), breaks.end());
  AxialForce out;
  for (std::size_t k = 0; k + 1 < breaks.size(); ++k) {
    const double x0 = breaks[k], x1 = breaks[k + 1];
    bool spread = false;  // a distributed axial load covers the stretch
    for (const MemberLoad& l : beam.loads)
      if (l.kind == LoadKind::kAxialUniform && l.q != 0 && l.a >= x1)
        spread = true;
    const int pieces = spread ? kAxialPieces : 1;
    for (int p = 0; p < pieces; ++p) {
      const double a = x0 + (x1 - x0) * p / pieces,
                   b = x0 + (x1 - x0) * (p + 1) / pieces;
      out.push_back({b - a, section(beam, end_i, (a + b) / 2).n});
    }
  }
  return out;
}

std::vector<AxialForce> axial_forces(const Frame& frame,
                                     const std::vector<Six>& printed) {
  std::vector<AxialForce> out;
  for (int m = 1; m <= static_cast<int>(frame.members.size()); ++m) {
    const Six f = local_from_printed(printed.at(m - 1));
    out.push_back(axial_force(beam(frame, m), {f[0], f[1], f[2]}));
  }
  return out;
}

void add_forces(std::vector<AxialForce>& sum,
                const std::vector<AxialForce>& term, double factor) {
  if (sum.empty()) {
    sum = term;
    for (AxialForce& f : sum)
      for (AxialPiece& p : f) p.n *= factor;
    return;
  }
  // A patterned combination adds a hundred units' forces into one sum, so
  // the buffers are kept from member to member, and each side's piece at a
  // cut is found by walking on from the last cut's, not from the member's
  // start: the running sums are the same chains of roundings either way.
  std::vector<double> cuts, at;
  AxialForce out;
  for (std::size_t m = 0; m < sum.size(); ++m) {
    const AxialForce& a = sum[m];
    const AxialForce& b = term.at(m);
    cuts.clear();
    cuts.push_back(0);
    double x = 0;
    for (const AxialPiece& p : a) cuts.push_back(x += p.length);
    const double L = x;
    double y = 0, ly = 0;
    for (const AxialPiece& p : b) ly += p.length;
    // The term's pieces as shares of the sum's length (both are the
    // member's, up to rounding). A term of one piece whose end falls on the
    // sum's own end adds a cut that the closing one takes in (the same
    // value), and its force is the same all along: most members of most
    // terms are such.
    const bool whole = b.size() == 1 && (0 + b[0].length) * L / ly == L;
    if (!whole)
      for (const AxialPiece& p : b) cuts.push_back((y += p.length) * L / ly);
    if (!std::is_sorted(cuts.begin(), cuts.end()))
      std::sort(cuts.begin(), cuts.end());
    at.clear();
    for (double c : cuts)
      if (at.empty() || c - at.back() > 1e-12 * L) at.push_back(c);
    at.back() = L;
    // The force of `pieces` at t, its lengths times `scale`: the first
    // piece whose running end lies beyond t. A t below the last one (or
    // not a number) starts the walk again.
    struct Walk {
      const AxialForce& pieces;
      double scale;
      std::size_t next = 0;
      double s = 0, last = -HUGE_VAL;
      double force(double t) {
        if (!(t >= last)) next = 0, s = 0;
        last = t;
        if (next > 0 && t < s) return pieces[next - 1].n;
        while (next < pieces.size()) {
          s += pieces[next].length * scale;
          ++next;
          if (t < s) return pieces[next - 1].n;
        }
        return pieces.back().n;
      }
    };
    Walk in_a{a, 1}, in_b{b, L / ly};
    out.clear();
    for (std::size_t k = 0; k + 1 < at.size(); ++k) {
      const double mid = 0.5 * (at[k] + at[k + 1]);
      out.push_back({at[k + 1] - at[k],
                     in_a.force(mid) + factor * (whole ? b[0].n : in_b.force(mid))});
    }
    sum[m].assign(out.begin(), out.end());
  }
}

std::vector<double> mode_work(const Frame& frame,
                              const std::vector<AxialForce>& forces,
                              const std::vector<std::array<double, 3>>& mode) {
  std::vector<double> out(frame.members.size(), 0.0);
  for (std::size_t m = 0; m < forces.size() && m < out.size(); ++m) {
    const Member& mem = frame.members[m];
    const auto& di = mode.at(mem.i - 1);
    const auto& dj = mode.at(mem.j - 1);
    const Axis a = axis(frame, static_cast<int>(m + 1));
    const Six dl = to_local(a, {di[0], di[1], di[2], dj[0], dj[1], dj[2]});
    out[m] = -mean_force(forces[m]) * slope_square_integral(a.length, dl);
  }
  return out;
}

Matrix6 tangent_stiffness(double L, double ea, double ei, double n,
                          int& clamped_below) {
  clamped_below = 0;
  const double P = -n;  // compression positive
  double a = 0, b = 0;  // the end's own and the far end's moment per rotation
  if (ei > 0) {
    const double rho = P * L * L / ei;
    if (std::fabs(rho) < kSeriesBelow) {
      a = series(kSeriesA, rho), b = series(kSeriesB, rho);
    } else if (rho > 0) {
      const double phi = std::sqrt(rho);
      double d = 2 - 2 * std::cos(phi) - phi * std::sin(phi);
      if (d == 0) d = 1e-300;  // on a pole: the stiffness is as large as can be
      a = phi * (std::sin(phi) - phi * std::cos(phi)) / d;
      b = phi * (phi - std::sin(phi)) / d;
      clamped_below = clamped_modes_below(phi);
    } else {
      // Divided through by cosh phi, which overflows in great tension.
      const double phi = std::sqrt(-rho), t = std::tanh(phi),
                   sech = 1 / std::cosh(phi);
      const double d = 2 * sech - 2 + phi * t;
      a = phi * (phi - t) / d;
      b = phi * (t - phi * sech) / d;
    }
    a *= ei / L, b *= ei / L;
  }
  const double s = a + b, shear = 2 * s / (L * L) - P / L;
  Matrix6 k{};
  k[0][0] = k[3][3] = ea / L;
  k[0][3] = k[3][0] = -ea / L;
  k[1][1] = k[4][4] = shear;
  k[1][4] = k[4][1] = -shear;
  k[1][2] = k[2][1] = k[1][5] = k[5][1] = s / L;
  k[2][4] = k[4][2] = k[4][5] = k[5][4] = -s / L;
  k[2][2] = k[5][5] = a;
  k[2][5] = k[5][2] = b;
  return k;
}

namespace {

// Joins piece q at the far end of chain k and condenses their shared
// joint's three motions (3 to 5 of the nine) out; `negative` counts the
// pivots below zero.
void join(Matrix6& k, const Matrix6& q, int& negative) {
  double m[9][9] = {};
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 6; ++c) m[r][c] = k[r][c];
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 6; ++c) m[3 + r][3 + c] += q[r][c];
  bool gone[9] = {};
  for (int s = 3; s < 6; ++s) {
    const double pivot = m[s][s];
    gone[s] = true;
    if (pivot == 0) continue;  // a motion nothing stiffens (EI = 0)
    if (pivot < 0) ++negative;
    for (int r = 0; r < 9; ++r) {
      if (gone[r] || m[r][s] == 0) continue;
      const double f = m[r][s] / pivot;
      for (int c = 0; c < 9; ++c)
        if (!gone[c]) m[r][c] -= f * m[s][c];
    }
  }
  const int keep[6] = {0, 1, 2, 6, 7, 8};
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 6; ++c) k[r][c] = m[keep[r]][keep[c]];
}

// The same where the stretching and the bending motions stay apart: a
// member's matrix couples them nowhere (+0 there), and while every
// multiplier is finite the condensation leaves those zeros +0 (+0 less
// a multiple of +0), so each motion's pivot works on its own kind's rows
// and columns alone, by the same operations. Returns false, with k as it
// was, at a multiplier that is not finite; the chain is then left to
// join(), which carries it to every entry.
// Pivot S of m out of the rows and columns Rest (those not gone), as join()
// does it; the multipliers are summed, which is finite only where each is.
template <std::size_t N, int S, int... Rest>
void pivot_out(double (&m)[N][N], int& below, double& multipliers) {
  const double pivot = m[S][S];
  if (pivot == 0) return;
  if (pivot < 0) ++below;
  const auto row = [&](int r) {
    if (m[r][S] == 0) return;
    const double f = m[r][S] / pivot;
    multipliers += f;
    ((m[r][Rest] -= f * m[S][Rest]), ...);
  };
  (row(Rest), ...);
}

bool join_split(Matrix6& k, const Matrix6& q, int& negative) {
  int below = 0;
  double multipliers = 0;
  // Stretching: motions 0, 3, 6 of the nine; the new entries as 0 + q, so
  // that a -0 of q becomes +0 as there.
  double a[3][3] = {{k[0][0], k[0][3], 0},
                    {k[3][0], k[3][3] + q[0][0], 0.0 + q[0][3]},
                    {0, 0.0 + q[3][0], 0.0 + q[3][3]}};
  pivot_out<3, 1, 0, 2>(a, below, multipliers);
  // Bending: motions 1, 2, 4, 5, 7, 8 of the nine.
  constexpr int kOf[4] = {1, 2, 4, 5};  // a member's bending motions
  double b[6][6] = {};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) b[r][c] = k[kOf[r]][kOf[c]];
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (r < 2 && c < 2)
        b[2 + r][2 + c] += q[kOf[r]][kOf[c]];
      else
        b[2 + r][2 + c] = 0.0 + q[kOf[r]][kOf[c]];
  pivot_out<6, 2, 0, 1, 3, 4, 5>(b, below, multipliers);
  pivot_out<6, 3, 0, 1, 4, 5>(b, below, multipliers);
  if (!std::isfinite(multipliers)) return false;
  constexpr int kKept[4] = {0, 1, 4, 5};
  k = Matrix6{};
  k[0][0] = a[0][0], k[0][3] = a[0][2], k[3][0] = a[2][0], k[3][3] = a[2][2];
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) k[kOf[r]][kOf[c]] = b[kKept[r]][kKept[c]];
  negative += below;
  return true;
}

}  // namespace

Matrix6 tangent_stiffness(const AxialForce& pieces, double length, double ea,
                          double ei, double scale, int& clamped_below) {
  clamped_below = 0;
  int count = 0;
  if (pieces.size() == 1)
    return tangent_stiffness(length, ea, ei, scale * pieces[0].n,
                             clamped_below);
  double sum = 0;
  for (const AxialPiece& p : pieces) sum += p.length;
  const double share = length / sum;
  Matrix6 k = tangent_stiffness(share * pieces.at(0).length, ea, ei,
                                scale * pieces[0].n, count);
  clamped_below += count;
  // Each next piece joins at the far end, whose three motions are then
  // condensed out: the inertia of the whole is that of the condensed
  // matrix plus the signs of the pivots taken out.
  bool split = true;
  for (std::size_t p = 1; p < pieces.size(); ++p) {
    const Matrix6 q = tangent_stiffness(share * pieces[p].length, ea, ei,
                                        scale * pieces[p].n, count);
    clamped_below += count;
    int negative = 0;
    split = split && join_split(k, q, negative);
    if (!split) join(k, q, negative);
    clamped_below += negative;
  }
  return k;
}

namespace {

// The force of `pieces` (lengths as shares of `length`) at x.
double force_at(const AxialForce& pieces, double length, double x) {
  double sum = 0;
  for (const AxialPiece& p : pieces) sum += p.length;
  double s = 0;
  for (const AxialPiece& p : pieces) {
    s += p.length * length / sum;
    if (x < s) return p.n;
  }
  return pieces.back().n;
}

// The part of load `l` on the stretch x0..x1 of its member, in the
// stretch's own coordinates, where it has one there. The stretches are cut
// at every place a load acts, starts or stops, so a distributed load covers
// a stretch whole or not at all.
bool load_on(const MemberLoad& l, double x0, double x1, MemberLoad& part) {
  part = l;
  const double h = x1 - x0;
  switch (l.kind) {
    case LoadKind::kPointForce:
    case LoadKind::kCouple:
    case LoadKind::kAxialPoint:
      // A place on a cut belongs to the stretch it ends, the first one
      // taking a place at 0.
      if (!((l.a > x0 || (x0 == 0 && l.a == 0)) && l.a <= x1)) return false;
      part.a = l.a - x0;
      return true;
    case LoadKind::kUniform:
    case LoadKind::kAxialUniform:
      if (!(l.a >= x1)) return false;
      part.a = h;
      return true;
    case LoadKind::kRising:
      if (!(l.a >= x1) || !(l.a > 0)) return false;
      part.a = h;
      part.q = l.q * h / l.a;  // the rise over the stretch
      return true;
    case LoadKind::kImposed:
    case LoadKind::kThermal:
      return false;
  }
  return false;
}

}  // namespace

Six tangent_fixed_end_forces(const Beam& beam, const AxialForce& force,
                             double scale) {
  const double L = beam.length;
  Six whole{};  // what the member takes whole: temperatures, imposed motions
  std::vector<MemberLoad> along;
  Beam first{L, beam.ea, beam.ei, {}};
  // A load that stands or reaches beyond the member (the reader lets a
  // place or a length exceed it) keeps its first-order fixed-end forces.
  for (const MemberLoad& l : beam.loads)
    if (l.kind == LoadKind::kThermal || (pframe::load_kind(l.kind).reach != Reach::kNowhere &&
                                         (l.a < 0 || l.a > L)))
      first.loads.push_back(l);
    else if (l.kind != LoadKind::kImposed)
      along.push_back(l);
  whole = fixed_end_forces(first);
  int clamped = 0;
  const Matrix6 kt = tangent_stiffness(force, L, beam.ea, beam.ei, scale, clamped);
  for (const MemberLoad& l : beam.loads)
    if (l.kind == LoadKind::kImposed)
      for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 6; ++c) whole[r] += kt[r][c] * l.imposed[c];
  if (along.empty()) return whole;
  if (scale == 0) {
    Beam rest{L, beam.ea, beam.ei, along};
    const Six f = fixed_end_forces(rest);
    for (int r = 0; r < 6; ++r) whole[r] += f[r];
    return whole;
  }
  // The cuts: the loads' places and the force's changes.
  std::vector<double> cuts{0, L};
  for (const MemberLoad& l : along)
    if (l.a > 0 && l.a < L) cuts.push_back(l.a);
  double sum = 0;
  for (const AxialPiece& p : force) sum += p.length;
  double s = 0;
  for (const AxialPiece& p : force) {
    s += p.length * L / sum;
    if (s > 0 && s < L) cuts.push_back(s);
  }
  std::sort(cuts.begin(), cuts.end());
  std::vector<double> at;
  for (double c : cuts)
    if (at.empty() || c - at.back() > 1e-12 * L) at.push_back(c);
  at.back() = L;
  std::vector<double> x{0};
  for (std::size_t k = 0; k + 1 < at.size(); ++k) {
    const int n = std::max(1, static_cast<int>(std::ceil(kBowPieces * (at[k + 1] - at[k]) / L)));
    for (int p = 1; p <= n; ++p) x.push_back(at[k] + (at[k + 1] - at[k]) * p / n);
  }
  x.back() = L;
  // The chain of pieces from end i, each next one joined at the far end
  // and the joint condensed out, its loads' column with it.
  Matrix6 k{};
  Six f{};
  for (std::size_t p = 0; p + 1 < x.size(); ++p) {
    const double x0 = x[p], x1 = x[p + 1], h = x1 - x0;
    Beam piece{h, beam.ea, beam.ei, {}};
    for (const MemberLoad& l : along) {
      MemberLoad part;
      if (load_on(l, x0, x1, part)) piece.loads.push_back(part);
    }
    int count = 0;
    const Matrix6 q = tangent_stiffness(h, beam.ea, beam.ei,
                                        scale * force_at(force, L, 0.5 * (x0 + x1)), count);
    const Six g = fixed_end_forces(piece);
    if (p == 0) {
      k = q, f = g;
      continue;
    }
    double m[9][10] = {};
    for (int r = 0; r < 6; ++r) {
      for (int c = 0; c < 6; ++c) m[r][c] = k[r][c];
      m[r][9] = f[r];
    }
    for (int r = 0; r < 6; ++r) {
      for (int c = 0; c < 6; ++c) m[3 + r][3 + c] += q[r][c];
      m[3 + r][9] += g[r];
    }
    bool gone[9] = {};
    for (int sh = 3; sh < 6; ++sh) {
      const double pivot = m[sh][sh];
      gone[sh] = true;
      if (pivot == 0) continue;  // a motion nothing stiffens (EI = 0)
      for (int r = 0; r < 9; ++r) {
        if (gone[r] || m[r][sh] == 0) continue;
        const double factor = m[r][sh] / pivot;
        for (int c = 0; c < 10; ++c)
          if (c == 9 || !gone[c]) m[r][c] -= factor * m[sh][c];
      }
    }
    const int keep[6] = {0, 1, 2, 6, 7, 8};
    for (int r = 0; r < 6; ++r) {
      for (int c = 0; c < 6; ++c) k[r][c] = m[keep[r]][keep[c]];
      f[r] = m[keep[r]][9];
    }
  }
  for (int r = 0; r < 6; ++r) whole[r] += f[r];
  return whole;
}

// ---------------------------------------------------------------------------

TangentSystem::TangentSystem(const Frame& frame) : frame_(&frame) {
  eq_ = number_equations(frame, n_);
  first_.resize(n_);
  for (int c = 0; c < n_; ++c) first_[c] = c;
  for (int m = 1; m <= static_cast<int>(frame.members.size()); ++m) {
    const Member& mem = frame.member(m);
    std::array<int, 6> lv{};
    for (int d = 0; d < 3; ++d) {
      lv[d] = eq_.at(mem.i - 1)[d];
      lv[d + 3] = eq_.at(mem.j - 1)[d];
    }
    int lowest = n_;
    for (int q : lv)
      if (q) lowest = std::min(lowest, q - 1);
    for (int q : lv)
      if (q) first_[q - 1] = std::min(first_[q - 1], lowest);
    location_.push_back(lv);
    axis_.push_back(axis(frame, m));
    beam_.push_back(beam(frame, m));
    fef_.push_back(fixed_end_forces(beam_.back()));
  }
  column_.resize(n_ + 1);
  column_[0] = 0;
  for (int c = 0; c < n_; ++c)
    column_[c + 1] = column_[c] + static_cast<std::size_t>(c - first_[c] + 1);
  value_.assign(column_[n_], 0.0);
  pivot_.assign(n_, 0.0);
}

double TangentSystem::at(int r, int c) const {
  return value_[column_[c] + static_cast<std::size_t>(r - first_[c])];
}

int TangentSystem::factorise(const std::vector<AxialForce>& forces,
                             double scale) {
  std::fill(value_.begin(), value_.end(), 0.0);
  int count = 0;
  for (std::size_t m = 0; m < location_.size(); ++m) {
    const Member& mem = frame_->members[m];
    int clamped = 0;
    const Matrix6 k = tangent_stiffness(forces.at(m), axis_[m].length, mem.ea,
                                        mem.ei, scale, clamped);
    count += clamped;
    const Matrix6 t = rotation(axis_[m]);
    // The products with T's zeros are zeros, and a sum that starts at +0
    // is never -0, so leaving them out changes no sum: unless an entry is
    // infinite or not a number, which such a product would make NaN. The
    // sums that are left: (0 + x c) + y (-s), (0 + x s) + y c and 0 + z.
    const double ca = axis_[m].c, sa = axis_[m].s, ms = -axis_[m].s;
    bool sparse = finite(k);
    Matrix6 kt{};  // k T
    if (sparse) {
      for (int r = 0; r < 6; ++r)
        for (int o = 0; o < 6; o += 3) {
          kt[r][o] = (0.0 + k[r][o] * ca) + k[r][o + 1] * ms;
          kt[r][o + 1] = (0.0 + k[r][o] * sa) + k[r][o + 1] * ca;
          kt[r][o + 2] = 0.0 + k[r][o + 2] * 1.0;
        }
      sparse = finite(kt);
    }
    if (!sparse) {
      kt = Matrix6{};
      for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 6; ++c)
          for (int p = 0; p < 6; ++p) kt[r][c] += k[r][p] * t[p][c];
    }
    const auto& lv = location_[m];
    for (int c = 0; c < 6; ++c) {
      if (!lv[c]) continue;
      for (int r = 0; r < 6; ++r) {
        if (!lv[r] || lv[r] > lv[c]) continue;
        double g = 0;  // (T' k T)(r, c)
        if (!sparse) {
          for (int p = 0; p < 6; ++p) g += t[p][r] * kt[p][c];
        } else {
          const int o = r - r % 3;
          switch (r % 3) {
            case 0: g = (0.0 + ca * kt[o][c]) + ms * kt[o + 1][c]; break;
            case 1: g = (0.0 + sa * kt[o][c]) + ca * kt[o + 1][c]; break;
            default: g = 0.0 + 1.0 * kt[o + 2][c]; break;
          }
        }
        const int row = lv[r] - 1, col = lv[c] - 1;
        value_[column_[col] + static_cast<std::size_t>(row - first_[col])] +=
            g;
      }
    }
  }
  // Column by column: g(i,j) = a(i,j) - sum L(i,k) g(k,j) for the rows above
  // the diagonal, then L(j,i) = g(i,j)/d(i) and d(j) = a(j,j) - sum
  // g(i,j) L(j,i). Column i holds L(i,k) once reduced, column j g(k,j).
  smallest_ = HUGE_VAL;
  negative_ = 0;
  log_determinant_ = 0;
  for (int j = 0; j < n_; ++j) {
    double* cj = &value_[column_[j]];
    const int fj = first_[j];
    for (int i = fj + 1; i < j; ++i) {
      const double* ci = &value_[column_[i]];
      const int k0 = std::max(first_[i], fj);
      double s = 0;
      for (int k = k0; k < i; ++k) s += ci[k - first_[i]] * cj[k - fj];
      cj[i - fj] -= s;
    }
    const double diagonal = cj[j - fj];
    double d = diagonal;
    for (int i = fj; i < j; ++i) {
      const double g = cj[i - fj], l = g / pivot_[i];
      d -= l * g;
      cj[i - fj] = l;
    }
    const double size = std::fabs(diagonal);
    smallest_ = std::min(smallest_, size > 0 ? std::fabs(d) / size : 0.0);
    if (d == 0) d = 1e-300 * (size > 0 ? size : 1);  // on a buckling load
    if (d < 0) ++count, ++negative_;
    log_determinant_ += std::log(std::fabs(d));
    pivot_[j] = cj[j - fj] = d;
  }
  clamped_ = count - negative_;
  return count;
}

std::vector<double> TangentSystem::load_vector() const {
  std::vector<double> p(n_, 0.0);
  for (const JointLoad& l : frame_->joint_loads) {
    const double load[3] = {l.fx, l.fy, l.m};
    for (int d = 0; d < 3; ++d)
      if (int q = eq_.at(l.joint - 1)[d]) p[q - 1] += load[d];
  }
  for (std::size_t m = 0; m < location_.size(); ++m) {
    const Matrix6 t = rotation(axis_[m]);
    for (int r = 0; r < 6; ++r) {
      if (!location_[m][r]) continue;
      double g = 0;
      for (int q = 0; q < 6; ++q) g += t[q][r] * fef_[m][q];
      p[location_[m][r] - 1] -= g;
    }
  }
  return p;
}

std::vector<double> TangentSystem::load_vector(
    const std::vector<AxialForce>& forces, double scale) const {
  if (scale == 0) return load_vector();
  std::vector<double> p(n_, 0.0);
  for (const JointLoad& l : frame_->joint_loads) {
    const double load[3] = {l.fx, l.fy, l.m};
    for (int d = 0; d < 3; ++d)
      if (int q = eq_.at(l.joint - 1)[d]) p[q - 1] += load[d];
  }
  for (std::size_t m = 0; m < location_.size(); ++m) {
    const Six fef = tangent_fixed_end_forces(beam_[m], forces.at(m), scale);
    const Matrix6 t = rotation(axis_[m]);
    for (int r = 0; r < 6; ++r) {
      if (!location_[m][r]) continue;
      double g = 0;
      for (int q = 0; q < 6; ++q) g += t[q][r] * fef[q];
      p[location_[m][r] - 1] -= g;
    }
  }
  return p;
}

std::vector<double> TangentSystem::solve(std::vector<double> b) const {
  for (int j = 0; j < n_; ++j) {
    const double* cj = &value_[column_[j]];
    double s = b[j];
    for (int k = first_[j]; k < j; ++k) s -= cj[k - first_[j]] * b[k];
    b[j] = s;
  }
  for (int j = 0; j < n_; ++j) b[j] /= pivot_[j];
  for (int j = n_ - 1; j >= 0; --j) {
    const double* cj = &value_[column_[j]];
    for (int k = first_[j]; k < j; ++k) b[k] -= cj[k - first_[j]] * b[j];
  }
  return b;
}

std::vector<std::array<double, 3>> TangentSystem::displacements(
    const std::vector<double>& x) const {
  std::vector<std::array<double, 3>> out;
  for (const auto& q : eq_) {
    std::array<double, 3> d{};
    for (int k = 0; k < 3; ++k) d[k] = q[k] ? x.at(q[k] - 1) : 0.0;
    out.push_back(d);
  }
  return out;
}

Six TangentSystem::end_forces(
    int m, const AxialForce& force, double scale,
    const std::vector<std::array<double, 3>>& d) const {
  const Member& mem = frame_->member(m);
  int clamped = 0;
  const Matrix6 k = tangent_stiffness(force, axis_[m - 1].length, mem.ea,
                                      mem.ei, scale, clamped);
  const auto& di = d.at(mem.i - 1);
  const auto& dj = d.at(mem.j - 1);
  const Six dl =
      to_local(axis_[m - 1], {di[0], di[1], di[2], dj[0], dj[1], dj[2]});
  Six f = scale == 0 ? fef_[m - 1]
                     : tangent_fixed_end_forces(beam_[m - 1], force, scale);
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 6; ++c) f[r] += k[r][c] * dl[c];
  return printed_from_local(f);
}

// ---------------------------------------------------------------------------

namespace {

// The buckling load factor of `forces` in (0, upper], upper a factor known
// to have at least one buckling load below it.
struct Bracket {
  double below = 0, above = 0;
  int factorisations = 0;
};
// Bisection on the count until the bracket is within kCloseIn of its top;
// then, where the count there comes from one pivot of the frame's (no
// member's clamped load in between, which would be a pole of the
// determinant, and no second buckling load beside it, which would keep its
// sign), regula falsi with the Illinois step on the determinant, which
// crosses zero there linearly: some 12 bisections and 5 steps in place of
// 34 bisections. Every step still narrows the bracket by the count alone.
// A bracket too narrow for a double between its ends (a top among the
// smallest subnormals, whose tolerance rounds to 0) can narrow no more,
// and ends the search where it stands.
constexpr double kCloseIn = 1e-3;
Bracket bisect(TangentSystem& system, const std::vector<AxialForce>& forces,
               double upper) {
  Bracket b{0, upper, 0};
  const auto at = [&](double lambda) {
    ++b.factorisations;
    return system.factorise(forces, lambda);
  };
  // What the last factors at each end said: the determinant's size, and
  // whether the top's count is one pivot of the frame's.
  double log_below = NAN, log_above = NAN;
  bool one = false;
  while (b.above - b.below > kCloseIn * b.above) {
    const double mid = 0.5 * (b.below + b.above);
    if (!(mid > b.below && mid < b.above)) break;
    if (at(mid) > 0) {
      b.above = mid, log_above = system.log_determinant();
      one = system.negative_pivots() == 1 && system.clamped_below() == 0;
    } else {
      b.below = mid, log_below = system.log_determinant();
    }
  }
  if (!(b.below > 0) || std::isnan(log_below) || std::isnan(log_above)) one = false;
  // The determinant against the lower end's size.
  const double ref = log_below;
  double g_below = 1, g_above = one ? -std::exp(log_above - ref) : 0;
  int side = 0;  // the end kept twice in a row: +1 below, -1 above
  while (one && b.above - b.below > kFactorTolerance * b.above &&
         std::isfinite(g_above) && g_below - g_above > 0) {
    double lambda = b.below + (b.above - b.below) * g_below / (g_below - g_above);
    if (!(lambda > b.below && lambda < b.above)) lambda = 0.5 * (b.below + b.above);
    if (!(lambda > b.below && lambda < b.above)) break;
    const int count = at(lambda);
    const double g = (system.negative_pivots() % 2 ? -1.0 : 1.0) *
                     std::exp(system.log_determinant() - ref);
    if (count > 0) {
      b.above = lambda, g_above = g;
      if (side == -1) g_below /= 2;
      side = -1;
    } else {
      b.below = lambda, g_below = g;
      if (side == 1) g_above /= 2;
      side = 1;
    }
  }
  while (b.above - b.below > kFactorTolerance * b.above) {
    const double mid = 0.5 * (b.below + b.above);
    if (!(mid > b.below && mid < b.above)) break;
    if (at(mid) > 0)
      b.above = mid;
    else
      b.below = mid;
  }
  return b;
}

// The lowest factor at which some piece that bends reaches its own clamped
// buckling load, which bounds the frame's; 0 where no such piece is
// compressed beyond `noise`. `compressed`: whether any piece is, one without
// bending stiffness too.
double clamped_bound(const Frame& frame, const std::vector<AxialForce>& forces,
                     double noise, bool& compressed) {
  double bound = 0;
  compressed = false;
  for (std::size_t m = 0; m < forces.size(); ++m)
    for (const AxialPiece& p : forces[m]) {
      if (!(-p.n > noise)) continue;
      compressed = true;
      const double ei = frame.members[m].ei;
      if (!(ei > 0)) continue;
      const double at = 4 * kPi * kPi * ei / (-p.n * p.length * p.length);
      if (at > 0 && (bound == 0 || at < bound)) bound = at;
    }
  return bound;
}

// Where only bars without bending stiffness are compressed nothing bounds
// the factor: it is sought by steps of 4 from 1 until the frame has a
// buckling load below, up to the largest double; 0 where it never has.
double bound_by_steps(TangentSystem& system,
                      const std::vector<AxialForce>& forces, int& steps) {
  for (double lambda = 1; lambda < 1e300; lambda *= 4) {
    ++steps;
    if (system.factorise(forces, lambda) > 0) return lambda;
  }
  return 0;
}

std::vector<AxialForce> reversed(std::vector<AxialForce> forces) {
  for (AxialForce& f : forces)
    for (AxialPiece& p : f) p.n = -p.n;
  return forces;
}

}  // namespace

CriticalLoad critical_load(const Frame& frame,
                           const std::vector<AxialForce>& given) {
  CriticalLoad out;
  std::vector<AxialForce> forces = given;
  try {
    TangentSystem system(frame);
    if (system.factorise(forces, 0) > 0 ||
        system.smallest_relative_pivot() < kRankTolerance) {
      out.status = Buckling::kNotSolved;
      return out;
    }
    double largest = 0;
    for (const AxialForce& f : forces)
      for (const AxialPiece& p : f) largest = std::max(largest, std::fabs(p.n));
    // Forces within this share of the largest are the rounding of zero.
    const double noise = 1e-9 * largest;
    bool compressed = false;
    double upper = clamped_bound(frame, forces, noise, compressed);
    double sign = 1;
    if (!compressed && largest > 0) {
      forces = reversed(forces);
      upper = clamped_bound(frame, forces, noise, compressed);
      sign = -1;
    }
    if (!compressed) {
      out.status = Buckling::kNoCompression;
      return out;
    }
    int steps = 0;
    // Just past the bound, the piece that reaches it counts.
    upper = upper > 0 ? upper * 1.001 : bound_by_steps(system, forces, steps);
    if (upper == 0) {
      out.status = Buckling::kNoBuckling;
      out.factorisations = steps + 1;
      return out;
    }
    const Bracket b = bisect(system, forces, upper);
    out.factorisations = b.factorisations + steps + 1;
    out.factor = sign * 0.5 * (b.below + b.above);
    out.status = sign > 0 ? Buckling::kFound : Buckling::kReversed;

    // Whether a member between still joints comes first: above the factor
    // the frame's own pivots are all positive.
    system.factorise(forces, b.above);
    ++out.factorisations;
    const bool within = system.negative_pivots() == 0;
    const double lambda = std::fabs(out.factor);
    std::vector<double> work(frame.members.size(), 0.0);
    if (within) {
      for (std::size_t m = 0; m < forces.size(); ++m) {
        int clamped = 0;
        tangent_stiffness(forces[m], axis(frame, static_cast<int>(m + 1)).length,
                          frame.members[m].ea, frame.members[m].ei, b.above,
                          clamped);
        if (clamped > 0 && out.within_member == 0) {
          out.within_member = static_cast<int>(m + 1);
          work[m] = 1;
        }
      }
      out.mode.assign(frame.joints.size(), {0, 0, 0});
    } else {
      // Inverse iteration just below the factor, where the stiffness is
      // still positive definite and the mode dominates its inverse.
      system.factorise(forces, b.below);
      ++out.factorisations;
      std::vector<double> x(system.equations());
      unsigned seed = 12345;
      for (double& v : x) {
        seed = seed * 1103515245u + 12345u;
        v = 0.5 + static_cast<double>(seed >> 8) / 16777216.0;
      }
      // A step that leaves a value that is not a number keeps the one
      // before: the mode is never NaN.
      for (int it = 0; it < 3; ++it) {
        std::vector<double> y = system.solve(x);
        double size = 0;
        for (double v : y) size = std::max(size, std::fabs(v));
        if (!(size > 0) || !std::isfinite(size)) break;
        for (double& v : y) v /= size;
        x = std::move(y);
      }
      out.mode = system.displacements(x);
      const double reach = frame_size(frame);
      double translation = 0, rotation_reach = 0;
      for (const auto& d : out.mode) {
        for (int k = 0; k < 2; ++k)
          if (std::fabs(d[k]) > std::fabs(translation)) translation = d[k];
        if (std::fabs(d[2]) * reach > std::fabs(rotation_reach))
          rotation_reach = d[2] * reach;
      }
      const double by = std::fabs(translation) > 1e-9 * std::fabs(rotation_reach)
                            ? translation
                            : rotation_reach;
      if (by != 0)
        for (auto& d : out.mode)
          for (double& v : d) v /= by;
      work = mode_work(frame, forces, out.mode);
      for (std::size_t m = 0; m < forces.size(); ++m)
        if (!(mean_force(forces[m]) < 0)) work[m] = 0;
    }
    double total = 0;
    for (double w : work) total += w;
    std::vector<BuckledMember> named;
    for (std::size_t m = 0; m < work.size(); ++m) {
      if (!(total > 0) || work[m] < kNamedShare * total) continue;
      const Axis a = axis(frame, static_cast<int>(m + 1));
      const double force = -lambda * mean_force(forces[m]);
      const double ei = frame.members[m].ei;
      const double effective =
          force > 0 && ei > 0
              ? kPi * std::sqrt(ei / (force * a.length * a.length))
              : 0;
      named.push_back({static_cast<int>(m + 1), work[m] / total, force,
                       effective});
    }
    std::stable_sort(named.begin(), named.end(),
                     [](const auto& x, const auto& y) { return x.share > y.share; });
    if (named.size() > kNamed) named.resize(kNamed);
    out.members = named;
  } catch (const std::exception&) {
    out = CriticalLoad{};
  }
  return out;
}

std::vector<AxialForce> no_axial_forces(const Frame& frame) {
  std::vector<AxialForce> out;
  for (int m = 1; m <= static_cast<int>(frame.members.size()); ++m)
    out.push_back({{axis(frame, m).length, 0}});
  return out;
}

std::vector<AxialForce> first_order_forces(const Frame& frame) {
  TangentSystem system(frame);
  const std::vector<AxialForce> none = no_axial_forces(frame);
  if (system.factorise(none, 0) > 0 ||
      system.smallest_relative_pivot() < kRankTolerance)
    return {};
  const auto d = system.displacements(system.solve(system.load_vector()));
  std::vector<Six> printed;
  for (int m = 1; m <= static_cast<int>(frame.members.size()); ++m)
    printed.push_back(system.end_forces(m, none[m - 1], 0, d));
  return axial_forces(frame, printed);
}

CriticalLoad critical_load(const Frame& frame) {
  try {
    const std::vector<AxialForce> forces = first_order_forces(frame);
    if (forces.size() != frame.members.size()) return CriticalLoad{};
    return critical_load(frame, forces);
  } catch (const std::exception&) {
    return CriticalLoad{};
  }
}

std::string factor_text(double factor) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4g", factor);
  return text;
}

std::vector<ShapePoint> mode_shape(const Frame& frame,
                                   const CriticalLoad& critical, int m,
                                   int points) {
  const Member& mem = frame.member(m);
  const Axis a = axis(frame, m);
  const auto& di = critical.mode.at(mem.i - 1);
  const auto& dj = critical.mode.at(mem.j - 1);
  const Six d = to_local(a, {di[0], di[1], di[2], dj[0], dj[1], dj[2]});
  const double L = a.length;
  std::vector<ShapePoint> out;
  for (int k = 0; k <= points; ++k) {
    const double z = static_cast<double>(k) / points;
    ShapePoint p{z * L, d[0] + (d[3] - d[0]) * z,
                 d[1] * (1 - 3 * z * z + 2 * z * z * z) +
                     d[2] * L * (z - 2 * z * z + z * z * z) +
                     d[4] * (3 * z * z - 2 * z * z * z) +
                     d[5] * L * (z * z * z - z * z)};
    if (critical.within_member == m)
      p.u = 0, p.v = 0.5 * (1 - std::cos(2 * kPi * z));
    out.push_back(p);
  }
  return out;
}

const char* status_name(Buckling status) {
  switch (status) {
    case Buckling::kFound:
      return "found";
    case Buckling::kNoCompression:
      return "no-compression";
    case Buckling::kReversed:
      return "reversed";
    case Buckling::kNoBuckling:
      return "no-buckling";
    case Buckling::kNotSolved:
      return "not-solved";
  }
  return "";
}

std::string describe(const CriticalLoad& critical) {
  switch (critical.status) {
    case Buckling::kFound:
      return "alpha_cr = " + factor_text(critical.factor);
    case Buckling::kNoCompression:
      return "no member is compressed: the loads cannot make it buckle";
    case Buckling::kReversed:
      return "no member is compressed: only the loads reversed, " +
             factor_text(-critical.factor) + " times, make it buckle";
    case Buckling::kNoBuckling:
      return "no critical load: the compressed members do not bend, and no "
             "factor of the loads makes the frame buckle";
    case Buckling::kNotSolved:
      return "no critical load: the frame moves freely";
  }
  return "";
}

std::string stability_warning(const CriticalLoad& critical) {
  if (critical.status != Buckling::kFound || !(critical.factor < kWarnBelow))
    return "";
  const std::string factor = "alpha_cr = " + factor_text(critical.factor);
  if (!(critical.factor > 1))
    return factor +
           ": the loads are beyond the frame's elastic critical load, which "
           "no first-order answer shows";
  return factor + " is below " + factor_text(kWarnBelow) + ": " + kUnderstates +
         " = " + factor_text(amplification(critical.factor));
}

const ConsequenceRow& consequence(const CriticalLoad& critical) {
  if (critical.status != Buckling::kFound) return kConsequences[0];
  for (const ConsequenceRow& row : kConsequences)
    if (critical.factor >= row.from) return row;
  return kConsequences.back();
}

double amplification(double factor) {
  if (!(factor > 1)) return 0;
  return 1 / (1 - 1 / factor);
}

}  // namespace audit
