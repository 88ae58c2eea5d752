/*
 * Analyses a plane frame by the direct stiffness method and checks the result against statics.
 * number_equations gives each free joint movement an unknown, assemble builds K x = p from rotated
 * member stiffnesses and fixed-end forces, and solve eliminates and passes x to solution_from for
 * displacements and end forces. From end forces at i, section finds N, Q and M at a cut; stations,
 * extremes and deflected sample a member through it. reactions and balance go back to the joints.
 * End forces have two sign forms, local and printed, converted at the borders. Joint, member and
 * equation numbers count from 1, the vectors from 0.
 */
#include "audit/mechanics.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace audit {

namespace {

using Matrix6 = std::array<std::array<double, 6>, 6>;

// Stiffness of a prismatic member with rigid ends, local axes.
Matrix6 local_stiffness(double L, double ea, double ei) {
  // The order of rows and columns is u, v, rotation at end i, then the same at end j. Each term
  // divides by L, so L must not be 0; axis() throws for such a member before its length gets here.
  const double b1 = ea / L, b2 = ei / L, b3 = 6 * ei / (L * L),
               b4 = 12 * ei / (L * L * L);
  Matrix6 k{};
  k[0][0] = k[3][3] = b1;
  k[0][3] = k[3][0] = -b1;
  k[1][1] = k[4][4] = b4;
  k[1][4] = k[4][1] = -b4;
  k[1][2] = k[2][1] = k[1][5] = k[5][1] = b3;
  k[2][4] = k[4][2] = k[4][5] = k[5][4] = -b3;
  k[2][2] = k[5][5] = 4 * b2;
  k[2][5] = k[5][2] = 2 * b2;
  return k;
}

// Textbook fixed-end forces of one concentrated action at distance a.
void add_point_force(Six& f, double L, double a, double P) {
  // The results are the forces the held ends put on the member, so they oppose P. With P = 8 at
  // the middle of L = 4, a = b = 2: f[1] = f[4] = -4, f[2] = -4 and f[5] = 4, that is PL/8 at each
  // end.
  const double b = L - a;
  f[1] += -P * b * b * (3 * a + b) / (L * L * L);
  f[4] += -P * a * a * (a + 3 * b) / (L * L * L);
  f[2] += -P * a * b * b / (L * L);
  f[5] += P * a * a * b / (L * L);
}

// Fixed-end forces of a couple C at distance a. At midspan both end moments are C/4 and the end
// forces are 1.5 C/L and -1.5 C/L, which together cancel C.
void add_couple(Six& f, double L, double a, double C) {
  const double b = L - a;
  f[1] += 6 * C * a * b / (L * L * L);
  f[4] += -6 * C * a * b / (L * L * L);
  f[2] += C * b * (2 * a - b) / (L * L);
  f[5] += C * a * (2 * b - a) / (L * L);
}

// An axial force splits between the held ends by the lever rule: at a = L/4, three quarters of it
// go to end i and one quarter to end j.
void add_axial_force(Six& f, double L, double a, double P) {
  f[0] += -P * (L - a) / L;
  f[3] += -P * a / L;
}

// A distributed load as the integral of point actions over 0..a. The point
// formulas are cubic in the position and the intensity at most linear, so
// three Gauss points integrate them exactly.
template <typename Add>
void add_distributed(Six& f, double L, double a, double q, bool rising,
                     Add add) {
  // Points and weights for the interval -1..1. The weights add up to 2, hence the factor a/2 below
  // that carries them over to 0..a.
  static const double xi[3] = {-std::sqrt(0.6), 0.0, std::sqrt(0.6)};
  static const double w[3] = {5.0 / 9, 8.0 / 9, 5.0 / 9};
  for (int g = 0; g < 3; ++g) {
    const double t = 0.5 * a * (1 + xi[g]);
    // The rising load grows from 0 at end i to q at a. It divides by a, so a caller must keep a =
    // 0 away from this branch; a uniform load with a = 0 simply adds zeros.
    const double intensity = rising ? q * t / a : q;
    add(f, L, t, intensity * w[g] * 0.5 * a);
  }
}

// A concentrated load exactly at the cut belongs to the part 0..x only when the cut is taken on
// its right side. This is what makes N, Q or M jump between the left and right station at one x.
bool at_or_before(double a, double x, Side side) {
  return a < x || (a == x && side == Side::kRight);
}

// Length of the loaded stretch 0..a that lies left of the cut at x. The inner max keeps the upper
// bound from falling below 0, since std::clamp requires ordered bounds.
double clamp_stretch(double x, double a) {
  return std::clamp(x, 0.0, std::max(a, 0.0));
}

// Curvature and strain of the member's temperature records.
void thermal_strains(const Beam& beam, double& curvature, double& strain) {
  // A thermal record uses the load fields in its own way: a multiplies the temperatures and q
  // divides the difference t1 - t2. With q = 0 there is no curvature, but the strain from t0 still
  // counts. Several records add up.
  curvature = strain = 0;
  for (const MemberLoad& l : beam.loads) {
    if (l.kind != LoadKind::kThermal) continue;
    if (l.q != 0) curvature += l.a * (l.t1 - l.t2) / l.q;
    strain += l.a * l.t0;
  }
}

}  // namespace

// Numbers the unknowns joint by joint. Code 1 opens a new equation, a code c from 2 up to the
// joint count shares the number of joint c in the same direction, and other codes leave 0, which
// means held. With codes 1 1 1, then 1 1 1, then 2 2 1, the joints get 1 2 3, 4 5 6 and 4 5 7:
// joint 3 moves with joint 2 but turns on its own.
std::vector<std::array<int, 3>> number_equations(const Frame& frame,
                                                 int& count) {
  std::vector<std::array<int, 3>> eq(frame.joints.size(), {0, 0, 0});
  count = 0;
  for (std::size_t i = 0; i < frame.joints.size(); ++i)
    for (int d = 0; d < 3; ++d) {
      const int c = frame.joints[i].code[d];
      if (c == 1)
        eq[i][d] = ++count;
      else if (c > 1 && c <= static_cast<int>(frame.joints.size()))
        eq[i][d] = eq[c - 1][d];
    }
  return eq;
}

// Start point, length and direction cosines of a member, pointing from joint i to joint j.
// Swapping i and j therefore turns the local axes round.
Axis axis(const Frame& frame, int member) {
  const Member& m = frame.member(member);
  const Joint& a = frame.joint(m.i);
  const Joint& b = frame.joint(m.j);
  const double dx = b.x - a.x, dy = b.y - a.y, L = std::hypot(dx, dy);
  // A zero length would divide by 0 in the cosines here and in each stiffness term later.
  if (L == 0) throw std::runtime_error("member of zero length");
  return Axis{a.x, a.y, L, dx / L, dy / L};
}

// Gathers what the single-member functions need, with the loads picked from the frame's list in
// their order there, so that those functions work without the frame.
Beam beam(const Frame& frame, int member) {
  const Member& m = frame.member(member);
  Beam b{axis(frame, member).length, m.ea, m.ei, {}};
  for (const MemberLoad& l : frame.member_loads)
    if (l.member == member) b.loads.push_back(l);
  return b;
}

// Sums over the loads the local forces that keep both ends from moving. solution_from adds
// stiffness times end displacement to them, and assemble puts them on the load side with the
// opposite sign.
Six fixed_end_forces(const Beam& beam) {
  const double L = beam.length;
  Six f{};
  for (const MemberLoad& l : beam.loads) {
    switch (l.kind) {
      case LoadKind::kCouple:
        add_couple(f, L, l.a, l.q);
        break;
      case LoadKind::kUniform:
        add_distributed(f, L, l.a, l.q, false, add_point_force);
        break;
      case LoadKind::kRising:
        // The intensity q t / a would be 0 / 0 here; a rising load of no length contributes
        // nothing.
        if (l.a != 0) add_distributed(f, L, l.a, l.q, true, add_point_force);
        break;
      case LoadKind::kAxialPoint:
        add_axial_force(f, L, l.a, l.q);
        break;
      case LoadKind::kAxialUniform:
        add_distributed(f, L, l.a, l.q, false, add_axial_force);
        break;
      case LoadKind::kImposed: {
        // An imposed end displacement acts like a joint displacement: the stiffness turns it into
        // end forces. The six values are taken in local axes.
        const Matrix6 k = local_stiffness(L, beam.ea, beam.ei);
        for (int r = 0; r < 6; ++r)
          for (int c = 0; c < 6; ++c) f[r] += k[r][c] * l.imposed[c];
        break;
      }
      case LoadKind::kThermal: {
        // Held ends stop the free expansion and the free curvature.
        const double axial = l.a * beam.ea * l.t0;
        const double moment =
            l.q != 0 ? (l.t1 - l.t2) * beam.ei * l.a / l.q : 0;
        // With t0 positive the ends press inward, positive at i and negative at j. In deflected()
        // the resulting N / ea is then exactly minus the thermal strain, so a fully held member
        // shows no stretch; the moment does the same for curvature.
        f[0] += axial;
        f[3] -= axial;
        f[2] += moment;
        f[5] -= moment;
        break;
      }
      case LoadKind::kPointForce:
        add_point_force(f, L, l.a, l.q);
        break;
    }
  }
  return f;
}

// N, Q and M at the cut x. end_i is the force and moment acting on the member at end i in local
// signs, not printed ones, and must belong to the same loads as beam, or equilibrium at end j
// fails.
Section section(const Beam& beam, const std::array<double, 3>& end_i, double x,
                Side side) {
  // Equilibrium of the part 0..x: end forces plus the loads on that part.
  double fx = 0, fy = 0, moment = 0;  // moment about the section, of the loads
  for (const MemberLoad& l : beam.loads) {
    switch (l.kind) {
      case LoadKind::kCouple:
        // A couple enters with the opposite sign to the moment of a transverse force and needs no
        // arm, so it shifts M by -q from its position on.
        if (at_or_before(l.a, x, side)) moment -= l.q;
        break;
      case LoadKind::kUniform: {
        const double s = clamp_stretch(x, l.a);
        fy += l.q * s;
        // The load on the stretch s acts at its middle. For q = 2, a = 3 and x = 5: s = 3, the
        // force is 6, its arm 5 - 1.5 = 3.5 and the moment 21.
        moment += l.q * s * (x - s / 2);
        break;
      }
      case LoadKind::kRising: {
        if (l.a == 0) break;
        const double s = clamp_stretch(x, l.a);
        fy += l.q * s * s / (2 * l.a);
        // Integral of (q t / a)(x - t) over 0..s. For q = 2, a = 3 and x = 3 it gives 2/3 (13.5 -
        // 9) = 3, which is the resultant 3 at t = 2 with arm 1.
        moment += l.q / l.a * (x * s * s / 2 - s * s * s / 3);
        break;
      }
      case LoadKind::kAxialPoint:
        if (at_or_before(l.a, x, side)) fx += l.q;
        break;
      case LoadKind::kAxialUniform:
        fx += l.q * clamp_stretch(x, l.a);
        break;
      case LoadKind::kImposed:
      // These put no force on the span; they reach the section through end_i alone.
      case LoadKind::kThermal:
        break;
      case LoadKind::kPointForce:
        if (at_or_before(l.a, x, side)) {
          fy += l.q;
          moment += l.q * (x - l.a);
        }
        break;
    }
  }
  return Section{-(end_i[0] + fx), end_i[1] + fy,
                 -end_i[2] + x * end_i[1] + moment};
}

// Turns printed signs into local ones. The same four components change sign in both directions, so
// this and printed_from_local undo each other and must be changed together.
Six local_from_printed(const Six& p) {
  return {-p[0], p[1], -p[2], p[3], -p[4], -p[5]};
}
Six printed_from_local(const Six& f) {
  return {-f[0], f[1], -f[2], f[3], -f[4], -f[5]};
}

// Points along the member at which to evaluate section(), in order of x. Each load position splits
// the member, and each split point appears twice, left and right, so that jumps are seen. For L =
// 4, a load at 1 and per_segment = 2: 0 left, 0 right, 0.5, 1 left, 1 right, 2.5, 4 left, 4 right.
std::vector<Station> stations(const Beam& beam, int per_segment) {
  const double L = beam.length;
  std::vector<double> breaks{0, L};
  // The end of a distributed load is a break too, because the formula for the section forces
  // changes there. Positions at 0 or L are already in the list, and for imposed and thermal
  // records a is no position.
  for (const MemberLoad& l : beam.loads)
    if (l.kind != LoadKind::kImposed && l.kind != LoadKind::kThermal && l.a > 0 && l.a < L)
      breaks.push_back(l.a);
  std::sort(breaks.begin(), breaks.end());
  // Two loads at the same place would otherwise give a segment of zero length.
  breaks.erase(std::unique(breaks.begin(), breaks.end()), breaks.end());

  std::vector<Station> out{{0, Side::kLeft}};
  for (std::size_t k = 0; k + 1 < breaks.size(); ++k) {
    const double x0 = breaks[k], x1 = breaks[k + 1];
    out.push_back({x0, Side::kRight});
    for (int p = 1; p < per_segment; ++p)
      out.push_back({x0 + (x1 - x0) * p / per_segment, Side::kRight});
    out.push_back({x1, Side::kLeft});
  }
  out.push_back({L, Side::kRight});
  return out;
}

double value(const Section& s, Quantity quantity) {
  switch (quantity) {
    case Quantity::kN:
      return s.n;
    case Quantity::kQ:
      return s.q;
    case Quantity::kM:
      return s.m;
  }
  return 0;
}

// Finds the local maxima and minima of one quantity along the member. The first and last runs have
// no neighbour on one side and are not reported, so the end values must be taken separately.
std::vector<Extreme> extremes(const Beam& beam,
                              const std::array<double, 3>& end_i,
                              Quantity quantity) {
  const std::vector<Station> st = stations(beam);
  std::vector<double> v;
  double largest = 0;
  for (const Station& s : st) {
    v.push_back(value(section(beam, end_i, s.x, s.side), quantity));
    largest = std::max(largest, std::fabs(v.back()));
  }
  // Relative to the largest value, so that rounding noise on a constant stretch does not pass for
  // a peak.
  const double tolerance = 1e-9 * largest;

  // Runs of equal values, so that a constant stretch counts once.
  struct Run {
    std::size_t first, last;
    double value;
  };
  std::vector<Run> runs;
  for (std::size_t k = 0; k < v.size(); ++k) {
    // The comparison is with the first value of the run, not the previous one, so a slow drift
    // cannot be joined into a single run.
    if (!runs.empty() && std::fabs(v[k] - runs.back().value) <= tolerance)
      runs.back().last = k;
    else
      runs.push_back({k, k, v[k]});
  }

  std::vector<Extreme> out;
  for (std::size_t r = 1; r + 1 < runs.size(); ++r) {
    const double here = runs[r].value, before = runs[r - 1].value,
                 after = runs[r + 1].value;
    const bool is_max = here > before && here > after;
    const bool is_min = here < before && here < after;
    if (!is_max && !is_min) continue;
    const std::size_t k = runs[r].first;
    if (runs[r].first != runs[r].last) {
      // A flat peak is reported once, at its middle: a run from x = 2 to x = 4 gives 3.
      out.push_back({0.5 * (st[runs[r].first].x + st[runs[r].last].x), here});
      continue;
    }
    // Both neighbours exist, because run r has a run before and after it.
    const double lo = st[k - 1].x, hi = st[k + 1].x;
    // At a jump the left and right stations share one x, so the bracket is not strict on that side
    // and there is no smooth curve to search.
    if (!(lo < st[k].x && st[k].x < hi)) {  // at a load: the value there
      out.push_back({st[k].x, here});
      continue;
    }
    // Smooth inside the bracket: golden-section search for the peak.
    const double sign = is_max ? 1 : -1, g = (std::sqrt(5.0) - 1) / 2;
    auto f = [&](double x) {
      return sign * value(section(beam, end_i, x), quantity);
    };
    double a = lo, b = hi, c = b - g * (b - a), d = a + g * (b - a);
    double fc = f(c), fd = f(d);
    // A hundred steps shrink the bracket by about 1e-21, beyond double precision, so no stopping
    // test is needed.
    for (int it = 0; it < 100; ++it) {
      if (fc > fd) {
        // The order of these assignments matters: d must take the old c before c is computed anew.
        // Each step thus needs one new evaluation of f.
        b = d, d = c, fd = fc, c = b - g * (b - a), fc = f(c);
      } else {
        a = c, c = d, fc = fd, d = a + g * (b - a), fd = f(d);
      }
    }
    const double x = 0.5 * (a + b);
    out.push_back({x, value(section(beam, end_i, x), quantity)});
  }
  return out;
}

// Integrates curvature twice and strain once from end i to end j to give local displacements at
// the stations. joints holds the displacements of both ends in local axes, as to_local returns
// them.
std::vector<ShapePoint> deflected(const Beam& beam,
                                  const std::array<double, 3>& end_i,
                                  const Six& joints) {
  const double L = beam.length;
  // Imposed end displacements move the member's ends on top of its joints'
  // (a settled support): the end forces hold the member to both together.
  Six d = joints;
  for (const MemberLoad& l : beam.loads)
    if (l.kind == LoadKind::kImposed)
      for (int k = 0; k < 6; ++k) d[k] += l.imposed[k];
  double kappa_t = 0, strain_t = 0;
  thermal_strains(beam, kappa_t, strain_t);
  const std::vector<Station> st = stations(beam);
  std::vector<ShapePoint> out;
  double theta = d[2], prev_c = 0, prev_e = 0;
  for (std::size_t k = 0; k < st.size(); ++k) {
    const Section s = section(beam, end_i, st[k].x, st[k].side);
    // Zero stiffness would divide by 0; such a member takes its curvature or strain from
    // temperature alone.
    const double c = (beam.ei != 0 ? s.m / beam.ei : 0) + kappa_t;   // v''
    const double e = (beam.ea != 0 ? s.n / beam.ea : 0) + strain_t;  // u'
    if (k == 0) {
      out.push_back({0, d[0], d[1]});
    } else {
      // Between the left and right station of one position h is 0: the point repeats, and only the
      // curvature and strain for the next step change.
      const double h = st[k].x - st[k - 1].x;
      const ShapePoint& p = out.back();
      // Exact for a curvature varying linearly over the step.
      const double v = p.v + theta * h + (2 * prev_c + c) * h * h / 6;
      theta += 0.5 * (prev_c + c) * h;
      out.push_back({st[k].x, p.u + 0.5 * (prev_e + e) * h, v});
    }
    prev_c = c, prev_e = e;
  }
  // What the integration leaves at end j (rounding of the end forces, or an
  // imposed lack of fit) is taken out by the smoothest correction.
  const double du = out.back().u - d[3], dv = out.back().v - d[4],
               dt = theta - d[5];
  for (ShapePoint& p : out) {
    const double z = p.x / L;
    p.u -= du * z;
    // At z = 1 the first cubic is 1 with zero slope, and the second is 0 with a slope that removes
    // dt. Both have value and slope 0 at z = 0, so end i keeps its place and its rotation.
    p.v -= dv * (3 * z * z - 2 * z * z * z) + dt * L * (z * z * z - z * z);
  }
  return out;
}

// Turns the global components at both ends into local ones; rotations are the same in both. It is
// the product with the matrix that rotation() builds.
Six to_local(const Axis& a, const Six& g) {
  return {a.c * g[0] + a.s * g[1], -a.s * g[0] + a.c * g[1], g[2],
          a.c * g[3] + a.s * g[4], -a.s * g[3] + a.c * g[4], g[5]};
}

// Solves the assembled system. Elimination works on copies of the matrix and load vector, so e
// stays whole for solution_from.
Solution solve(const Frame& frame) {
  const Equations e = assemble(frame);
  const int n = e.count;
  std::vector<std::vector<double>> K = e.k;
  std::vector<double> x = e.p;

  // Gaussian elimination with partial pivoting.
  double largest = 0;
  for (const auto& row : K)
    for (double v : row) largest = std::max(largest, std::fabs(v));
  for (int c = 0; c < n; ++c) {
    int p = c;
    for (int r = c + 1; r < n; ++r)
      if (std::fabs(K[r][c]) > std::fabs(K[p][c])) p = r;
    // A pivot this small against the largest entry means that the frame can move freely, and the
    // result goes back without solved being set. The negated comparison also catches a pivot that
    // is not a number.
    if (!(std::fabs(K[p][c]) > 1e-13 * largest)) return Solution{};
    std::swap(K[p], K[c]);
    // The right side must follow the row exchange, or the loads would belong to other equations.
    std::swap(x[p], x[c]);
    for (int r = c + 1; r < n; ++r) {
      const double f = K[r][c] / K[c][c];
      if (f == 0) continue;
      for (int j = c; j < n; ++j) K[r][j] -= f * K[c][j];
      x[r] -= f * x[c];
    }
  }
  for (int r = n - 1; r >= 0; --r) {
    double s = x[r];
    for (int j = r + 1; j < n; ++j) s -= K[r][j] * x[j];
    x[r] = s / K[r][r];
  }
  return solution_from(frame, e, x);
}

// Support forces from joint equilibrium: what the members take from a joint, less the load applied
// to it, is what the support supplies. printed needs one entry per member, in member order.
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
      // The transpose of the to_local rotation, back to global axes; e picks the three components
      // of end i or end j.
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
      // Decided by the equation number, not the code, so a joint direction that shares the number
      // of a held one counts as held too.
      r.held[d] = eq[j][d] == 0;
      r.value[d] = r.held[d] ? taken[j][d] : 0.0;
      any = any || r.held[d];
    }
    if (any) out.push_back(r);
  }
  return out;
}

// Each sum is measured against its own scale. With no forces at all, 0 > 0 is false and the
// balance holds.
bool Balance::ok(double tolerance) const {
  for (int k = 0; k < 3; ++k)
    if (std::fabs(sum[k]) > tolerance * scale[k]) return false;
  return true;
}

// Adds up all reactions and applied loads as global forces and moments about the origin. The sums
// should come out near 0; scale collects the absolute values of the same terms to judge how near.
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
        // Resultant of a triangle: half of q times a, acting at two thirds of the stretch. For q =
        // 2 and a = 3 it is 3 at 2.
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

// Largest relative difference between two sets of results. Each kind of value has its own largest
// difference and largest size, since translations and rotations, or forces and moments, cannot be
// measured against each other. Translations of 2.0 and 2.1 as the largest give 0.1 / 2.1, about
// 0.048. Rows beyond the shorter list are ignored.
Precision compare(const std::vector<std::array<double, 3>>& d1,
                  const std::vector<std::array<double, 3>>& d2,
                  const std::vector<Six>& f1, const std::vector<Six>& f2) {
  auto worst = [](const std::vector<std::vector<int>>& kinds, auto get,
                  std::size_t count) {
    double result = 0;
    for (const auto& kind : kinds) {
      double diff = 0, size = 0;
      for (std::size_t i = 0; i < count; ++i)
        for (int c : kind) {
          const auto [a, b] = get(i, c);
          diff = std::max(diff, std::fabs(a - b));
          size = std::max(size, std::max(std::fabs(a), std::fabs(b)));
        }
      if (diff > 0)
        result = std::max(result, size > 0 ? diff / size : HUGE_VAL);
    }
    return result;
  };
  Precision p;
  p.displacements = worst(
      {{0, 1}, {2}},
      [&](std::size_t i, int c) { return std::pair(d1[i][c], d2[i][c]); },
      std::min(d1.size(), d2.size()));
  p.end_forces = worst(
      {{0, 3}, {1, 4}, {2, 5}},
      [&](std::size_t i, int c) { return std::pair(f1[i][c], f2[i][c]); },
      std::min(f1.size(), f2.size()));
  return p;
}

}  // namespace audit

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

// Equation numbers of the member's six end displacements, in the order of its stiffness rows; 0
// marks a held one.
std::array<int, 6> location(const std::vector<std::array<int, 3>>& eq,
                            const Member& m) {
  std::array<int, 6> lv{};
  for (int d = 0; d < 3; ++d) {
    lv[d] = eq[m.i - 1][d];
    lv[d + 3] = eq[m.j - 1][d];
  }
  return lv;
}

}  // namespace

Equations assemble(const Frame& frame) {
  Equations e;
  e.eq = number_equations(frame, e.count);
  const int n = e.count;
  e.k.assign(n, std::vector<double>(n, 0.0));
  e.p.assign(n, 0.0);
  for (const JointLoad& l : frame.joint_loads) {
    const double load[3] = {l.fx, l.fy, l.m};
    // A load on a held direction has no equation and goes straight to the support; reactions()
    // takes it into account there.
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
      // A held displacement is 0, so its row and column drop out. With numbers 0 0 0 4 5 7, only
      // the 3 by 3 block of end j is added.
      if (lv[r] == 0) continue;
      for (int c = 0; c < 6; ++c) {
        if (lv[c] == 0) continue;
        double kg = 0;  // (T' k T)(r,c)
        for (int p = 0; p < 6; ++p)
          for (int q = 0; q < 6; ++q) kg += t[p][r] * k[p][q] * t[q][c];
        // Added, not assigned: members that meet at a joint, and joints that share an equation
        // number, sum into the same entry.
        e.k[lv[r] - 1][lv[c] - 1] += kg;
      }
      // Loads along the span act on the joints as the reverse of the fixed-end forces.
      e.p[lv[r] - 1] -= fef[m - 1][r];
    }
  }
  return e;
}

// Spreads x over the joints and derives each member's end forces. x must follow the numbering in
// e.eq; a solution obtained by another route can be passed as well.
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
    // Starts from the held state, including temperature and imposed displacements, and adds the
    // effect of the joints' own movement.
    Six f = fixed_end_forces(beam(frame, m));
    for (int r = 0; r < 6; ++r)
      for (int c = 0; c < 6; ++c) f[r] += k[r][c] * dl[c];
    out.printed.push_back(printed_from_local(f));
  }
  return out;
}

// Fixed-end forces of each member turned to global axes, indexed by member number less 1, as
// assemble expects.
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

// Same sums as balance() but with a wider scale, for frames whose end forces are small differences
// of large terms. The displacements must be the ones that belong to the reactions.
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
    // Distance to the origin is the longest arm a force can have there, so this bounds its moment
    // whatever its direction.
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
      // Absolute values are taken before adding, so that terms which cancel in the real rotation
      // still count in full.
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
  // Both force directions share one scale, because the sizes were gathered without regard to
  // direction.
  b.scale = {forces, forces, moments};
  return b;
}

}  // namespace audit
