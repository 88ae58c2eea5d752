// One member in double precision: its stiffness, the fixed-end forces of
// each kind of load by the textbook formulas, the internal forces at any
// section by the equilibrium of the part before it, and the deflected shape
// integrated from them. Signs are the analysis program's.
#include "frame/mechanics.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace audit {

namespace {

// Textbook fixed-end forces of one concentrated action at distance a.
void add_point_force(Six& f, double L, double a, double P) {
  const double b = L - a;
  f[1] += -P * b * b * (3 * a + b) / (L * L * L);
  f[4] += -P * a * a * (a + 3 * b) / (L * L * L);
  f[2] += -P * a * b * b / (L * L);
  f[5] += P * a * a * b / (L * L);
}

void add_couple(Six& f, double L, double a, double C) {
  const double b = L - a;
  f[1] += 6 * C * a * b / (L * L * L);
  f[4] += -6 * C * a * b / (L * L * L);
  f[2] += C * b * (2 * a - b) / (L * L);
  f[5] += C * a * (2 * b - a) / (L * L);
}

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
  static const double xi[3] = {-std::sqrt(0.6), 0.0, std::sqrt(0.6)};
  static const double w[3] = {5.0 / 9, 8.0 / 9, 5.0 / 9};
  for (int g = 0; g < 3; ++g) {
    const double t = 0.5 * a * (1 + xi[g]);
    const double intensity = rising ? q * t / a : q;
    add(f, L, t, intensity * w[g] * 0.5 * a);
  }
}

bool at_or_before(double a, double x, Side side) {
  return a < x || (a == x && side == Side::kRight);
}

double clamp_stretch(double x, double a) {
  return std::clamp(x, 0.0, std::max(a, 0.0));
}

// Curvature and strain of the member's temperature records.
void thermal_strains(const Beam& beam, double& curvature, double& strain) {
  curvature = strain = 0;
  for (const MemberLoad& l : beam.loads) {
    if (pframe::load_kind(l.kind).extra != pframe::Extra::kTemperatures) continue;
    if (l.q != 0) curvature += l.a * (l.t1 - l.t2) / l.q;
    strain += l.a * l.t0;
  }
}

}  // namespace

Matrix6 local_stiffness(double L, double ea, double ei) {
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

Axis axis(const Frame& frame, int member) {
  const Member& m = frame.member(member);
  const Joint& a = frame.joint(m.i);
  const Joint& b = frame.joint(m.j);
  const double dx = b.x - a.x, dy = b.y - a.y, L = std::hypot(dx, dy);
  if (L == 0) throw std::runtime_error("member of zero length");
  return Axis{a.x, a.y, L, dx / L, dy / L};
}

Beam beam(const Frame& frame, int member) {
  const Member& m = frame.member(member);
  Beam b{axis(frame, member).length, m.ea, m.ei, {}};
  for (const MemberLoad& l : frame.member_loads)
    if (l.member == member) b.loads.push_back(l);
  return b;
}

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
        if (l.a != 0) add_distributed(f, L, l.a, l.q, true, add_point_force);
        break;
      case LoadKind::kAxialPoint:
        add_axial_force(f, L, l.a, l.q);
        break;
      case LoadKind::kAxialUniform:
        add_distributed(f, L, l.a, l.q, false, add_axial_force);
        break;
      case LoadKind::kImposed: {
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

Section section(const Beam& beam, const std::array<double, 3>& end_i, double x,
                Side side) {
  // Equilibrium of the part 0..x: end forces plus the loads on that part.
  double fx = 0, fy = 0, moment = 0;  // moment about the section, of the loads
  for (const MemberLoad& l : beam.loads) {
    switch (l.kind) {
      case LoadKind::kCouple:
        if (at_or_before(l.a, x, side)) moment -= l.q;
        break;
      case LoadKind::kUniform: {
        const double s = clamp_stretch(x, l.a);
        fy += l.q * s;
        moment += l.q * s * (x - s / 2);
        break;
      }
      case LoadKind::kRising: {
        if (l.a == 0) break;
        const double s = clamp_stretch(x, l.a);
        fy += l.q * s * s / (2 * l.a);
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

Six local_from_printed(const Six& p) {
  return {-p[0], p[1], -p[2], p[3], -p[4], -p[5]};
}
Six printed_from_local(const Six& f) {
  return {-f[0], f[1], -f[2], f[3], -f[4], -f[5]};
}

std::vector<Station> stations(const Beam& beam, int per_segment) {
  const double L = beam.length;
  std::vector<double> breaks{0, L};
  for (const MemberLoad& l : beam.loads)
    if (pframe::load_kind(l.kind).reach != Reach::kNowhere && l.a > 0 && l.a < L)
      breaks.push_back(l.a);
  std::sort(breaks.begin(), breaks.end());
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
  const double tolerance = 1e-9 * largest;

  // Runs of equal values, so that a constant stretch counts once.
  struct Run {
    std::size_t first, last;
    double value;
  };
  std::vector<Run> runs;
  for (std::size_t k = 0; k < v.size(); ++k) {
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
      out.push_back({0.5 * (st[runs[r].first].x + st[runs[r].last].x), here});
      continue;
    }
    const double lo = st[k - 1].x, hi = st[k + 1].x;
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
    for (int it = 0; it < 100; ++it) {
      if (fc > fd) {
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
    const double c = (beam.ei != 0 ? s.m / beam.ei : 0) + kappa_t;   // v''
    const double e = (beam.ea != 0 ? s.n / beam.ea : 0) + strain_t;  // u'
    if (k == 0) {
      out.push_back({0, d[0], d[1]});
    } else {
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
    p.v -= dv * (3 * z * z - 2 * z * z * z) + dt * L * (z * z * z - z * z);
  }
  return out;
}

Six to_local(const Axis& a, const Six& g) {
  return {a.c * g[0] + a.s * g[1], -a.s * g[0] + a.c * g[1], g[2],
          a.c * g[3] + a.s * g[4], -a.s * g[3] + a.c * g[4], g[5]};
}

}  // namespace audit
