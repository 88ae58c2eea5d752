// The frame as a whole in double precision: numbering, assembly, the scaled
// reduction and what it gives (the free motions, the reference solution), and
// the statics of the whole frame. A finding's path runs from here down to one
// member's mechanics and never back.
#include "frame/frame_model.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "model/refusals.h"

namespace audit {

namespace {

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

std::array<int, 6> location(const std::vector<std::array<int, 3>>& eq,
                            const Member& m) {
  std::array<int, 6> lv{};
  for (int d = 0; d < 3; ++d) {
    lv[d] = eq[m.i - 1][d];
    lv[d + 3] = eq[m.j - 1][d];
  }
  return lv;
}

// The stiffness reduced: its rank, its last kept pivot, its factors and
// the steps that made them, and a basis of the free motions when the rank
// is not full. A pure function of the stiffness: every load vector of the
// same stiffness is solved by the same steps (solve_reduced).
struct Reduction {
  std::vector<int> unstiffened;  // equations (0-based) with an empty row
  int active = 0, rank = 0;
  double smallest_pivot = 0;
  double largest_left = 0;                // what the reduction stopped at
  std::vector<int> index;                 // active equation -> equation
  std::vector<double> s;                  // its scale: 1/sqrt of its diagonal
  // The reduced rows: on and above the diagonal what the elimination left,
  // below it the factor that each row was reduced by at each step, moved
  // with its row by the later row exchanges.
  std::vector<std::vector<double>> a;
  std::vector<int> order;                 // row of the factors -> active row
  std::vector<int> column;                // column of the factors -> unknown
  std::vector<std::vector<double>> free;  // free motions, unknowns
  bool full() const { return rank == active && unstiffened.empty(); }
};

// Back substitution through the first `rank` rows, with the unknowns past
// the rank given (0 for a solution, a unit for a free motion).
std::vector<double> back(const Reduction& r, std::vector<double> z,
                         const std::vector<double>& rhs, int n) {
  const int m = r.active;
  for (int i = r.rank - 1; i >= 0; --i) {
    double v = rhs[i];
    for (int c = i + 1; c < m; ++c) v -= r.a[i][c] * z[c];
    z[i] = v / r.a[i][i];
  }
  std::vector<double> x(n, 0.0);
  for (int c = 0; c < m; ++c) x[r.index[r.column[c]]] = r.s[r.column[c]] * z[c];
  return x;
}

// The largest |row[c]| for c from `from` on, 0 for none; an entry that is
// not a number counts for nothing. Four running maxima side by side, each a
// chain that waits only on itself.
double largest_from(const std::vector<double>& row, int from) {
  const int m = static_cast<int>(row.size());
  double l[4] = {0, 0, 0, 0};
  int c = from;
  for (; c + 4 <= m; c += 4)
    for (int k = 0; k < 4; ++k) {
      const double v = std::fabs(row[c + k]);
      l[k] = v > l[k] ? v : l[k];
    }
  for (; c < m; ++c) {
    const double v = std::fabs(row[c]);
    l[0] = v > l[0] ? v : l[0];
  }
  const double a = l[0] > l[1] ? l[0] : l[1], b = l[2] > l[3] ? l[2] : l[3];
  return a > b ? a : b;
}

Reduction reduce(const Equations& e) {
  const int n = e.count;
  Reduction out;
  std::vector<int>& index = out.index;
  std::vector<double>& s = out.s;
  for (int i = 0; i < n; ++i) {
    double row = 0;
    for (int j = 0; j < n; ++j) row = std::max(row, std::fabs(e.k[i][j]));
    if (row == 0) {
      out.unstiffened.push_back(i);
      continue;
    }
    const double d = std::fabs(e.k[i][i]);
    index.push_back(i);
    s.push_back(1 / std::sqrt(d > 0 ? d : row));
  }
  const int m = static_cast<int>(index.size());
  out.active = m;
  std::vector<std::vector<double>>& a = out.a;
  a.assign(m, std::vector<double>(m));
  for (int r = 0; r < m; ++r)
    for (int c = 0; c < m; ++c) a[r][c] = s[r] * e.k[index[r]][index[c]] * s[c];
  // Gaussian elimination with complete pivoting; column c of the reduced
  // matrix is unknown column[c], row r is active row order[r].
  std::vector<int>& column = out.column;
  std::vector<int>& order = out.order;
  column.resize(m);
  order.resize(m);
  for (int c = 0; c < m; ++c) column[c] = c, order[c] = c;
  out.smallest_pivot = m > 0 ? HUGE_VAL : 0;
  // The pivot is the first largest entry left, row by row: each row's
  // largest from the step's column on is taken as the step before leaves
  // the row, while it is at hand, and the row that holds the largest is
  // searched for its first column; an entry that is not a number is never
  // the largest, as in a scan that keeps each entry larger than all before.
  std::vector<double> largest(m);
  for (int r = 0; r < m; ++r) largest[r] = largest_from(a[r], 0);
  int rank = 0;
  for (; rank < m; ++rank) {
    int pr = rank, pc = rank;
    double best = 0;
    for (int r = rank; r < m; ++r)
      if (largest[r] > best) best = largest[r], pr = r;
    if (!(best > kRankTolerance)) {
      out.largest_left = best;
      break;
    }
    while (!(std::fabs(a[pr][pc]) == best)) ++pc;
    out.smallest_pivot = std::min(out.smallest_pivot, best);
    std::swap(a[pr], a[rank]);
    std::swap(largest[pr], largest[rank]);
    std::swap(order[pr], order[rank]);
    if (pc != rank) {
      for (auto& row : a) std::swap(row[pc], row[rank]);
      std::swap(column[pc], column[rank]);
    }
    const std::vector<double>& pivot = a[rank];
    for (int r = rank + 1; r < m; ++r) {
      std::vector<double>& row = a[r];
      // A row with a zero below the pivot keeps its entries, and its
      // largest from the pivot's column on (a set that the exchange of
      // columns only reorders) was that zero's or one from the next column
      // on: so it stays. Most rows of a frame's stiffness are such.
      const bool kept = row[rank] == 0;
      const double f = row[rank] / pivot[rank];
      // The entry below the pivot is read by nothing after this step: it
      // keeps the factor, for the load vectors.
      row[rank] = f;
      if (f != 0)
        for (int c = rank + 1; c < m; ++c) row[c] -= f * pivot[c];
      if (!kept) largest[r] = largest_from(row, rank + 1);
    }
  }
  out.rank = rank;
  if (!out.full()) {
    // One free motion for each unknown past the rank: that one a unit, the
    // other free ones still, the rest as the kept rows make them.
    for (int f = rank; f < m; ++f) {
      std::vector<double> z(m, 0.0);
      z[f] = 1;
      out.free.push_back(back(out, z, std::vector<double>(m, 0.0), n));
    }
  }
  return out;
}

// The unknowns under the load vector p, by the steps of the reduction:
// each row of b takes the row exchanges first and then, step by step, the
// same factor times the same pivot row's value that the elimination would
// have taken off it, in the same order; the same numbers as reducing b
// beside the stiffness.
std::vector<double> solve_reduced(const Reduction& r,
                                  const std::vector<double>& p, int n) {
  const int m = r.active;
  std::vector<double> b(m);
  for (int i = 0; i < m; ++i) b[i] = r.s[r.order[i]] * p[r.index[r.order[i]]];
  for (int step = 0; step < r.rank; ++step)
    for (int i = step + 1; i < m; ++i) {
      const double f = r.a[i][step];
      if (f == 0) continue;
      b[i] -= f * b[step];
    }
  return back(r, std::vector<double>(m, 0.0), b, n);
}

// The reduction of the stiffness last reduced, kept: a drawing asks for the
// free motions, then the reference solution for the checks' precision, then
// again for its report, and the cases of one frame each ask for both, all
// of the same stiffness, and the dense reduction is most of their time on a
// large frame. A pure function of count and k, so equal stiffnesses
// (exactly: a NaN is never equal) give the same result.
std::shared_ptr<const Reduction> reduce_kept(const Equations& e) {
  thread_local int count = -1;
  thread_local std::vector<std::vector<double>> k;
  thread_local std::shared_ptr<const Reduction> kept;
  if (!(kept && count == e.count && k == e.k)) {
    kept = std::make_shared<const Reduction>(reduce(e));
    count = e.count, k = e.k;
  }
  return kept;
}

// Every joint direction whose unknown is `equation` (1-based).
void directions_of(const Equations& e, int equation,
                   std::vector<JointDirection>& into) {
  for (int j = 0; j < static_cast<int>(e.eq.size()); ++j)
    for (int d = 0; d < 3; ++d)
      if (e.eq[j][d] == equation) into.push_back({j + 1, d});
}

void sort_unique(std::vector<JointDirection>& v) {
  std::sort(v.begin(), v.end(), [](const auto& a, const auto& b) {
    return a.joint != b.joint ? a.joint < b.joint : a.direction < b.direction;
  });
  v.erase(std::unique(v.begin(), v.end()), v.end());
}

}  // namespace

double frame_size(const Frame& frame) {
  if (frame.joints.empty()) return 0;
  double x0 = HUGE_VAL, x1 = -HUGE_VAL, y0 = HUGE_VAL, y1 = -HUGE_VAL;
  for (const Joint& j : frame.joints) {
    x0 = std::min(x0, j.x), x1 = std::max(x1, j.x);
    y0 = std::min(y0, j.y), y1 = std::max(y1, j.y);
  }
  return std::max(x1 - x0, y1 - y0);
}

std::vector<std::array<int, 3>> number_equations(const Frame& frame,
                                                 int& count) {
  const int joints = static_cast<int>(frame.joints.size());
  std::vector<std::array<int, 3>> eq(frame.joints.size(), {0, 0, 0});
  std::int32_t n = 0;
  for (std::size_t i = 0; i < frame.joints.size(); ++i)
    for (int d = 0; d < 3; ++d) {
      const int c = frame.joints[i].code[d];
      // A frame that pframe reads has no code below 0 or above MJ (it
      // refuses them); one made otherwise holds such a direction.
      if (c < 0) continue;
      const int linked = c > 1 && c <= joints ? eq[c - 1][d] : 0;
      eq[i][d] = pframe::equation_of(c, n, linked);
    }
  count = n;
  return eq;
}

Equations assemble(const Frame& frame) {
  Equations e;
  e.eq = number_equations(frame, e.count);
  const int n = e.count;
  e.k.assign(n, std::vector<double>(n, 0.0));
  e.p.assign(n, 0.0);
  for (const JointLoad& l : frame.joint_loads) {
    const double load[3] = {l.fx, l.fy, l.m};
    for (int d = 0; d < 3; ++d)
      if (int q = e.eq.at(l.joint - 1)[d]) e.p[q - 1] += load[d];
  }
  const std::vector<Six> fef = global_fixed_end_forces(frame);
  for (int m = 1; m <= static_cast<int>(frame.members.size()); ++m) {
    const Member& mem = frame.member(m);
    const Axis a = axis(frame, m);
    const Matrix6 k = local_stiffness(a.length, mem.ea, mem.ei),
                  t = rotation(a);
    const auto lv = location(e.eq, mem);
    for (int r = 0; r < 6; ++r) {
      if (lv[r] == 0) continue;
      for (int c = 0; c < 6; ++c) {
        if (lv[c] == 0) continue;
        double kg = 0;  // (T' k T)(r,c)
        for (int p = 0; p < 6; ++p)
          for (int q = 0; q < 6; ++q) kg += t[p][r] * k[p][q] * t[q][c];
        e.k[lv[r] - 1][lv[c] - 1] += kg;
      }
      e.p[lv[r] - 1] -= fef[m - 1][r];
    }
  }
  return e;
}

Solution solution_from(const Frame& frame, const Equations& e,
                       const std::vector<double>& x) {
  Solution out;
  out.solved = true;
  for (const auto& q : e.eq) {
    std::array<double, 3> d{};
    for (int k = 0; k < 3; ++k) d[k] = q[k] ? x.at(q[k] - 1) : 0.0;
    out.displacement.push_back(d);
  }
  for (int m = 1; m <= static_cast<int>(frame.members.size()); ++m) {
    const Member& mem = frame.member(m);
    const Axis a = axis(frame, m);
    const Matrix6 k = local_stiffness(a.length, mem.ea, mem.ei);
    const auto& di = out.displacement[mem.i - 1];
    const auto& dj = out.displacement[mem.j - 1];
    const Six dl = to_local(a, {di[0], di[1], di[2], dj[0], dj[1], dj[2]});
    Six f = fixed_end_forces(beam(frame, m));
    for (int r = 0; r < 6; ++r)
      for (int c = 0; c < 6; ++c) f[r] += k[r][c] * dl[c];
    out.printed.push_back(printed_from_local(f));
  }
  return out;
}

std::vector<Six> global_fixed_end_forces(const Frame& frame) {
  std::vector<Six> out;
  for (int m = 1; m <= static_cast<int>(frame.members.size()); ++m) {
    const Matrix6 t = rotation(axis(frame, m));
    const Six local = fixed_end_forces(beam(frame, m));
    Six g{};
    for (int r = 0; r < 6; ++r)
      for (int p = 0; p < 6; ++p) g[r] += t[p][r] * local[p];
    out.push_back(g);
  }
  return out;
}

FreeMotion free_motion(const Frame& frame) {
  const Equations e = assemble(frame);
  const std::shared_ptr<const Reduction> kept = reduce_kept(e);
  const Reduction& r = *kept;
  FreeMotion out;
  out.equations = e.count;
  out.free = e.count - r.rank;
  out.smallest_pivot = r.smallest_pivot;
  out.largest_left = r.largest_left;
  for (int q : r.unstiffened) directions_of(e, q + 1, out.unstiffened);
  sort_unique(out.unstiffened);
  // A component moves where it is not rounding beside the largest one, with
  // rotations weighed by the frame's size.
  const double size = frame_size(frame);
  std::vector<double> weight(e.count, 1.0);
  for (const auto& q : e.eq)
    if (q[2] != 0) weight[q[2] - 1] = size > 0 ? size : 1.0;
  for (const auto& x : r.free) {
    double largest = 0;
    for (int i = 0; i < e.count; ++i)
      largest = std::max(largest, std::fabs(x[i]) * weight[i]);
    for (int i = 0; i < e.count; ++i)
      if (std::fabs(x[i]) * weight[i] > 1e-6 * largest)
        directions_of(e, i + 1, out.moving);
  }
  sort_unique(out.moving);
  return out;
}

Solution reference_solution(const Frame& frame) {
  const Equations e = assemble(frame);
  const std::shared_ptr<const Reduction> r = reduce_kept(e);
  if (!r->full()) return Solution{};
  return solution_from(frame, e, solve_reduced(*r, e.p, e.count));
}

std::vector<Reaction> reactions(const Frame& frame,
                                const std::vector<Six>& printed) {
  int n = 0;
  const auto eq = number_equations(frame, n);
  // What the members take from each joint, in global axes.
  std::vector<std::array<double, 3>> taken(frame.joints.size(), {0, 0, 0});
  for (int m = 1; m <= static_cast<int>(frame.members.size()); ++m) {
    const Axis a = axis(frame, m);
    const Six f = local_from_printed(printed.at(m - 1));
    const int ends[2] = {frame.member(m).i, frame.member(m).j};
    for (int e = 0; e < 2; ++e) {
      auto& t = taken[ends[e] - 1];
      t[0] += a.c * f[3 * e] - a.s * f[3 * e + 1];
      t[1] += a.s * f[3 * e] + a.c * f[3 * e + 1];
      t[2] += f[3 * e + 2];
    }
  }
  for (const JointLoad& l : frame.joint_loads) {
    auto& t = taken.at(l.joint - 1);
    t[0] -= l.fx, t[1] -= l.fy, t[2] -= l.m;
  }
  std::vector<Reaction> out;
  for (std::size_t j = 0; j < frame.joints.size(); ++j) {
    Reaction r{static_cast<int>(j + 1), {}, {}};
    bool any = false;
    for (int d = 0; d < 3; ++d) {
      r.held[d] = eq[j][d] == 0;
      r.value[d] = r.held[d] ? taken[j][d] : 0.0;
      any = any || r.held[d];
    }
    if (any) out.push_back(r);
  }
  return out;
}

bool Balance::ok(double tolerance) const {
  for (int k = 0; k < 3; ++k)
    if (std::fabs(sum[k]) > tolerance * scale[k]) return false;
  return true;
}

Balance balance(const Frame& frame, const std::vector<Reaction>& reactions) {
  Balance b;
  auto force = [&](double x, double y, double fx, double fy) {
    const double m = x * fy - y * fx;
    b.sum[0] += fx, b.sum[1] += fy, b.sum[2] += m;
    b.scale[0] += std::fabs(fx), b.scale[1] += std::fabs(fy),
        b.scale[2] += std::fabs(m);
  };
  auto couple = [&](double m) {
    b.sum[2] += m;
    b.scale[2] += std::fabs(m);
  };
  for (const Reaction& r : reactions) {
    const Joint& j = frame.joint(r.joint);
    force(j.x, j.y, r.value[0], r.value[1]);
    couple(r.value[2]);
  }
  for (const JointLoad& l : frame.joint_loads) {
    const Joint& j = frame.joint(l.joint);
    force(j.x, j.y, l.fx, l.fy);
    couple(l.m);
  }
  for (const MemberLoad& l : frame.member_loads) {
    const Axis a = axis(frame, l.member);
    // A resultant along local x (axial) or local y (transverse) at t.
    auto along = [&](double t, double F, bool axial) {
      if (axial)
        force(a.px(t), a.py(t), F * a.c, F * a.s);
      else
        force(a.px(t), a.py(t), -F * a.s, F * a.c);
    };
    switch (l.kind) {
      case LoadKind::kCouple:
        couple(l.q);
        break;
      case LoadKind::kUniform:
        along(l.a / 2, l.q * l.a, false);
        break;
      case LoadKind::kRising:
        along(2 * l.a / 3, l.q * l.a / 2, false);
        break;
      case LoadKind::kAxialPoint:
        along(l.a, l.q, true);
        break;
      case LoadKind::kAxialUniform:
        along(l.a / 2, l.q * l.a, true);
        break;
      case LoadKind::kImposed:
      case LoadKind::kThermal:
        break;
      case LoadKind::kPointForce:
        along(l.a, l.q, false);
        break;
    }
  }
  return b;
}

Balance full_balance(const Frame& frame,
                     const std::vector<std::array<double, 3>>& displacement,
                     const std::vector<Six>& printed,
                     const std::vector<Reaction>& reactions) {
  // The sums are those of balance(); only what they are measured against
  // changes.
  Balance b = balance(frame, reactions);
  (void)printed;  // the end forces enter through their terms, below
  double forces = 0, moments = 0;
  auto force_at = [&](double x, double y, double f) {
    forces += std::fabs(f);
    moments += std::fabs(f) * std::hypot(x, y);
  };
  for (const Reaction& r : reactions) {
    const Joint& j = frame.joint(r.joint);
    force_at(j.x, j.y, std::hypot(r.value[0], r.value[1]));
    moments += std::fabs(r.value[2]);
  }
  for (const JointLoad& l : frame.joint_loads) {
    const Joint& j = frame.joint(l.joint);
    force_at(j.x, j.y, std::hypot(l.fx, l.fy));
    moments += std::fabs(l.m);
  }
  for (const MemberLoad& l : frame.member_loads) {
    const Axis a = axis(frame, l.member);
    switch (l.kind) {
      case LoadKind::kCouple:
        moments += std::fabs(l.q);
        break;
      case LoadKind::kUniform:
      case LoadKind::kAxialUniform:
        force_at(a.px(l.a / 2), a.py(l.a / 2), l.q * l.a);
        break;
      case LoadKind::kRising:
        force_at(a.px(2 * l.a / 3), a.py(2 * l.a / 3), l.q * l.a / 2);
        break;
      case LoadKind::kImposed:
      case LoadKind::kThermal:
        break;  // no resultant: their fixed-end forces enter below
      case LoadKind::kPointForce:
      case LoadKind::kAxialPoint:
        force_at(a.px(l.a), a.py(l.a), l.q);
        break;
    }
  }
  // Every term of every end force: the fixed-end force, and stiffness times
  // each local end displacement, itself a sum of the global ones turned
  // (c dx + s dy cancels along a member that barely stretches). Where the
  // terms are large and the end force small, the rounding that the sums of
  // the frame carry is that of the terms.
  for (int m = 1; m <= static_cast<int>(frame.members.size()); ++m) {
    const Member& mem = frame.member(m);
    const Axis a = axis(frame, m);
    const Matrix6 k = local_stiffness(a.length, mem.ea, mem.ei);
    const auto& di = displacement.at(mem.i - 1);
    const auto& dj = displacement.at(mem.j - 1);
    const Six d{di[0], di[1], di[2], dj[0], dj[1], dj[2]};
    Six turned{};  // |T| |d|
    for (int e = 0; e < 2; ++e) {
      const int o = 3 * e;
      turned[o] = std::fabs(a.c * d[o]) + std::fabs(a.s * d[o + 1]);
      turned[o + 1] = std::fabs(a.s * d[o]) + std::fabs(a.c * d[o + 1]);
      turned[o + 2] = std::fabs(d[o + 2]);
    }
    const Six fef = fixed_end_forces(beam(frame, m));
    Six terms{};
    for (int r = 0; r < 6; ++r) {
      terms[r] = std::fabs(fef[r]);
      for (int c = 0; c < 6; ++c) terms[r] += std::fabs(k[r][c]) * turned[c];
    }
    const int ends[2] = {mem.i, mem.j};
    for (int e = 0; e < 2; ++e) {
      const Joint& at = frame.joint(ends[e]);
      force_at(at.x, at.y, terms[3 * e] + terms[3 * e + 1]);
      moments += terms[3 * e + 2];
    }
  }
  b.scale = {forces, forces, moments};
  return b;
}

}  // namespace audit
