#include "audit/frame_checks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "recio/render.h"

namespace audit {

namespace {

const char* const kDirection[3] = {"x", "y", "rotation"};
const char* const kDisplacementName[3] = {"NX", "NY", "NF"};
const char* const kForceName[6] = {"NI", "QI", "MI", "NJ", "QJ", "MJ"};

std::string sci(double value, int digits = 3) {
  char text[40];
  std::snprintf(text, sizeof text, "%.*E", digits, value);
  return text;
}

// "x, y and rotation"
std::string listed(const std::vector<std::string>& words) {
  std::string out;
  for (std::size_t k = 0; k < words.size(); ++k) {
    if (k > 0) out += k + 1 == words.size() ? " and " : ", ";
    out += words[k];
  }
  return out;
}

// "joint 1 in rotation; joint 2 in x, y and rotation"
std::string joints_and_directions(const std::vector<JointDirection>& all) {
  std::string out;
  for (std::size_t k = 0; k < all.size();) {
    std::vector<std::string> directions;
    const int joint = all[k].joint;
    for (; k < all.size() && all[k].joint == joint; ++k)
      directions.push_back(kDirection[all[k].direction]);
    if (!out.empty()) out += "; ";
    out += "joint " + std::to_string(joint) + " in " + listed(directions);
  }
  return out;
}

Location at(const std::vector<Location>& places, int number) {
  return number >= 1 && number <= static_cast<int>(places.size())
             ? places[number - 1]
             : Location{};
}

// The checks below need every member between two distinct joints of the
// frame; a frame that is not so has its own findings, made by the input
// rules.
bool well_formed(const Frame& frame) {
  const int joints = static_cast<int>(frame.joints.size());
  for (const Member& m : frame.members) {
    if (m.i < 1 || m.i > joints || m.j < 1 || m.j > joints) return false;
    const Joint &a = frame.joint(m.i), &b = frame.joint(m.j);
    if (!(std::hypot(b.x - a.x, b.y - a.y) > 0)) return false;
  }
  for (const JointLoad& l : frame.joint_loads)
    if (l.joint < 1 || l.joint > joints) return false;
  for (const MemberLoad& l : frame.member_loads)
    if (l.member < 1 || l.member > static_cast<int>(frame.members.size()))
      return false;
  return true;
}

// The stiffness reduced: its rank, its last kept pivot, the solution when
// the rank is full and a basis of the free motions when it is not.
struct Reduction {
  std::vector<int> unstiffened;  // equations (0-based) with an empty row
  int active = 0, rank = 0;
  double smallest_pivot = 0;
  double largest_left = 0;                // what the reduction stopped at
  std::vector<double> x;                  // full rank: the unknowns
  std::vector<std::vector<double>> free;  // else: free motions, unknowns
};

Reduction reduce(const Equations& e) {
  const int n = e.count;
  Reduction out;
  std::vector<int> index;  // active equation -> equation
  std::vector<double> s;   // its scale: 1/sqrt of its diagonal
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
  std::vector<std::vector<double>> a(m, std::vector<double>(m));
  std::vector<double> b(m);
  for (int r = 0; r < m; ++r) {
    for (int c = 0; c < m; ++c) a[r][c] = s[r] * e.k[index[r]][index[c]] * s[c];
    b[r] = s[r] * e.p[index[r]];
  }
  // Gaussian elimination with complete pivoting; column c of the reduced
  // matrix is unknown column[c].
  std::vector<int> column(m);
  for (int c = 0; c < m; ++c) column[c] = c;
  out.smallest_pivot = m > 0 ? HUGE_VAL : 0;
  int rank = 0;
  for (; rank < m; ++rank) {
    int pr = rank, pc = rank;
    double best = 0;
    for (int r = rank; r < m; ++r)
      for (int c = rank; c < m; ++c)
        if (std::fabs(a[r][c]) > best)
          best = std::fabs(a[r][c]), pr = r, pc = c;
    if (!(best > kRankTolerance)) {
      out.largest_left = best;
      break;
    }
    out.smallest_pivot = std::min(out.smallest_pivot, best);
    std::swap(a[pr], a[rank]);
    std::swap(b[pr], b[rank]);
    if (pc != rank) {
      for (auto& row : a) std::swap(row[pc], row[rank]);
      std::swap(column[pc], column[rank]);
    }
    for (int r = rank + 1; r < m; ++r) {
      const double f = a[r][rank] / a[rank][rank];
      if (f == 0) continue;
      for (int c = rank; c < m; ++c) a[r][c] -= f * a[rank][c];
      b[r] -= f * b[rank];
    }
  }
  out.rank = rank;

  // Back substitution through the first `rank` rows, with the unknowns past
  // the rank given (0 for a solution, a unit for a free motion).
  auto back = [&](std::vector<double> z, const std::vector<double>& rhs) {
    for (int r = rank - 1; r >= 0; --r) {
      double v = rhs[r];
      for (int c = r + 1; c < m; ++c) v -= a[r][c] * z[c];
      z[r] = v / a[r][r];
    }
    std::vector<double> x(n, 0.0);
    for (int c = 0; c < m; ++c) x[index[column[c]]] = s[column[c]] * z[c];
    return x;
  };
  if (rank == m && out.unstiffened.empty()) {
    out.x = back(std::vector<double>(m, 0.0), b);
  } else {
    // One free motion for each unknown past the rank: that one a unit, the
    // other free ones still, the rest as the kept rows make them.
    for (int f = rank; f < m; ++f) {
      std::vector<double> z(m, 0.0);
      z[f] = 1;
      out.free.push_back(back(z, std::vector<double>(m, 0.0)));
    }
  }
  return out;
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

// The joints that stand only as points along a straight member: two members
// in line, nothing held, tied or loaded there. A frame cut so is read along
// its beams, which the drawing companion does from one member's end forces.
bool cut_finely(const Frame& frame) {
  std::vector<std::vector<int>> at(frame.joints.size());
  for (int m = 1; m <= static_cast<int>(frame.members.size()); ++m) {
    at[frame.member(m).i - 1].push_back(m);
    at[frame.member(m).j - 1].push_back(m);
  }
  std::vector<bool> loaded(frame.joints.size(), false);
  for (const JointLoad& l : frame.joint_loads) loaded[l.joint - 1] = true;
  for (std::size_t j = 0; j < frame.joints.size(); ++j) {
    if (at[j].size() != 2 || loaded[j]) continue;
    bool free = true;
    for (int d = 0; d < 3; ++d) free = free && frame.joints[j].code[d] == 1;
    if (!free) continue;
    const Axis a = axis(frame, at[j][0]), b = axis(frame, at[j][1]);
    if (std::fabs(a.c * b.s - a.s * b.c) < 1e-6) return true;
  }
  return false;
}

// A double as the REAL the tables would hold; beyond the REAL range it
// would not even be stored, and prints as the widest value would.
float as_real(double value) {
  const double limit = std::numeric_limits<float>::max();
  if (std::isnan(value)) return std::numeric_limits<float>::quiet_NaN();
  return static_cast<float>(std::clamp(value, -limit, limit));
}

std::string printed_fixed(double value) {
  std::string text;
  recio::render::render_fixed(as_real(value), pframe::kEndForceField.width,
                              pframe::kEndForceField.digits, text);
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? text : text.substr(first);
}

std::string printed_exponent(double value) {
  std::string text;
  recio::render::render_exponent(as_real(value), pframe::kDisplacementField.width,
                                 pframe::kDisplacementField.digits, 2, text);
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? text : text.substr(first);
}

// "-9999999.999 to 99999999.999": what an F field holds, the minus taking
// the place of a digit.
std::string field_range(const pframe::RealField& field) {
  const int whole = field.width - field.digits - 1;
  const std::string decimals(static_cast<std::size_t>(field.digits), '9');
  return "-" + std::string(static_cast<std::size_t>(whole - 1), '9') + "." +
         decimals + " to " + std::string(static_cast<std::size_t>(whole), '9') +
         "." + decimals;
}

bool asterisks(double value) {
  return printed_fixed(value).find('*') != std::string::npos;
}

}  // namespace

// ---------------------------------------------------------------------------

double frame_size(const Frame& frame) {
  if (frame.joints.empty()) return 0;
  double x0 = HUGE_VAL, x1 = -HUGE_VAL, y0 = HUGE_VAL, y1 = -HUGE_VAL;
  for (const Joint& j : frame.joints) {
    x0 = std::min(x0, j.x), x1 = std::max(x1, j.x);
    y0 = std::min(y0, j.y), y1 = std::max(y1, j.y);
  }
  return std::max(x1 - x0, y1 - y0);
}

Scales scales(const Frame& frame, const Solution& solution) {
  double force = 0, moment = 0, translation = 0, rotation = 0;
  auto f = [&](double v) { force = std::max(force, std::fabs(v)); };
  auto m = [&](double v) { moment = std::max(moment, std::fabs(v)); };
  for (const JointLoad& l : frame.joint_loads)
    f(std::hypot(l.fx, l.fy)), m(l.m);
  for (const MemberLoad& l : frame.member_loads) {
    switch (l.kind) {
      case LoadKind::kCouple:
        m(l.q);
        break;
      case LoadKind::kUniform:
      case LoadKind::kAxialUniform:
        f(l.q * l.a);
        break;
      case LoadKind::kRising:
        f(l.q * l.a / 2);
        break;
      case LoadKind::kImposed:
      case LoadKind::kThermal:
        break;  // their loads are their fixed-end forces
      case LoadKind::kPointForce:
      case LoadKind::kAxialPoint:
        f(l.q);
        break;
    }
  }
  for (int k = 1; k <= static_cast<int>(frame.members.size()); ++k) {
    const Six fef = fixed_end_forces(beam(frame, k));
    f(fef[0]), f(fef[1]), m(fef[2]), f(fef[3]), f(fef[4]), m(fef[5]);
  }
  if (solution.solved) {
    for (const Six& p : solution.printed)
      f(p[0]), f(p[1]), m(p[2]), f(p[3]), f(p[4]), m(p[5]);
    for (const Reaction& r : reactions(frame, solution.printed))
      f(std::hypot(r.value[0], r.value[1])), m(r.value[2]);
    for (const auto& d : solution.displacement) {
      translation = std::max({translation, std::fabs(d[0]), std::fabs(d[1])});
      rotation = std::max(rotation, std::fabs(d[2]));
    }
  }
  const double size = frame_size(frame);
  Scales s;
  // A frame loaded by moments alone (a couple, a temperature gradient) has
  // forces of rounding only, or of the moments over their lever arms: they
  // are measured against the moment over the frame's size, as moments are
  // against the force times it.
  s.force = std::max(force, size > 0 ? moment / size : 0.0);
  s.moment = std::max(moment, force * size);
  s.translation = std::max(translation, kRoundingOfPlace * size);
  s.rotation = std::max(rotation, size > 0 ? s.translation / size : 0.0);
  return s;
}

double place_rounding(const Frame& frame) {
  return kRoundingOfPlace * frame_size(frame);
}

bool nothing_moves(const Frame& frame,
                   const std::vector<std::array<double, 3>>& displacement) {
  const double size = frame_size(frame), limit = place_rounding(frame);
  for (const auto& d : displacement)
    if (std::fabs(d[0]) > limit || std::fabs(d[1]) > limit ||
        std::fabs(d[2]) * size > limit)
      return false;
  return true;
}

FreeMotion free_motion(const Frame& frame) {
  const Equations e = assemble(frame);
  const Reduction r = reduce(e);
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
  const Reduction r = reduce(e);
  if (r.rank < r.active || !r.unstiffened.empty()) return Solution{};
  return solution_from(frame, e, r.x);
}

double displacement_resolution(double value) {
  const double v = std::fabs(value);
  if (!(v > 0) || !std::isfinite(v)) return 0;
  // .dddd E+ee: as many significant digits as the field has after its
  // point, the first in the place 10^e-1.
  return std::pow(10.0, std::floor(std::log10(v)) + 1 -
                            pframe::kDisplacementField.digits);
}

PrecisionCheck precision(const Frame& frame, const Solution& exact,
                         const std::vector<std::array<double, 3>>& displacement,
                         const std::vector<Six>& printed) {
  const Scales s = scales(frame, exact);
  auto note = [](Deviation& d, double relative, int where, int component) {
    if (relative > d.relative) d = {relative, 0, where, component};
  };
  PrecisionCheck out;
  const std::size_t joints =
      std::min(displacement.size(), exact.displacement.size());
  for (std::size_t j = 0; j < joints; ++j)
    for (int c = 0; c < 3; ++c) {
      const double p = displacement[j][c], x = exact.displacement[j][c];
      const double diff = std::fabs(p - x);
      if (!(diff >
            std::max(displacement_resolution(p), displacement_resolution(x))))
        continue;
      const double scale = c < 2 ? s.translation : s.rotation;
      note(out.displacements, scale > 0 ? diff / scale : HUGE_VAL,
           static_cast<int>(j + 1), c);
    }
  const std::size_t members = std::min(printed.size(), exact.printed.size());
  for (std::size_t m = 0; m < members; ++m)
    for (int c = 0; c < 6; ++c) {
      const double diff = std::fabs(printed[m][c] - exact.printed[m][c]);
      if (!(diff > kForceResolution)) continue;
      const double scale = c % 3 == 2 ? s.moment : s.force;
      note(out.end_forces, scale > 0 ? diff / scale : HUGE_VAL,
           static_cast<int>(m + 1), c);
    }
  for (Deviation* d : {&out.displacements, &out.end_forces}) {
    if (d->relative == 0) {
      d->digits = 7;
      continue;
    }
    const double digits = std::floor(std::log10(5 / d->relative));
    d->digits = static_cast<int>(std::clamp(digits, 0.0, 7.0));
  }
  return out;
}

// ---------------------------------------------------------------------------

std::vector<Finding> frame_findings(const Analysis& analysis,
                                    const Places& places) {
  std::vector<Finding> out;
  const Frame& frame = analysis.frame;
  // A run that solved read the whole file, whether it says so or not.
  const bool read = analysis.complete || analysis.status == 0;
  if (!read || !well_formed(frame)) return out;
  const bool printed = analysis.status == 0 &&
                       analysis.displacement.size() == frame.joints.size() &&
                       analysis.printed.size() == frame.members.size();
  const std::string all_the_same =
      printed ? "; pframe prints numbers for it all the same, with status 0, "
                "and they mean nothing"
              : "";

  // Data at the edge of the REAL range can make the stiffness overflow even
  // in double precision; nothing here can be said of such a frame, and the
  // analysis program's own fault (or the input rules) says it.
  {
    const Equations e = assemble(frame);
    for (int i = 0; i < e.count; ++i) {
      if (!std::isfinite(e.p[i])) return out;
      for (double v : e.k[i])
        if (!std::isfinite(v)) return out;
    }
  }
  const FreeMotion motion = free_motion(frame);
  if (motion.mechanism()) {
    const Rule& rule = audit::rule("mechanism");
    // A free direction that no member reaches, joint by joint.
    for (std::size_t k = 0; k < motion.unstiffened.size();) {
      const int joint = motion.unstiffened[k].joint;
      std::vector<JointDirection> here;
      for (; k < motion.unstiffened.size() &&
             motion.unstiffened[k].joint == joint;
           ++k)
        here.push_back(motion.unstiffened[k]);
      out.push_back(
          {&rule, 0, at(places.joint_codes, joint),
           "the frame is a mechanism: " + joints_and_directions(here) +
               " is free, but no member stiffens it" + all_the_same});
    }
    // Unknowns, not joint directions: joints tied by one unknown share it.
    const Equations e = assemble(frame);
    std::vector<int> unknowns;
    for (const JointDirection& d : motion.unstiffened)
      unknowns.push_back(e.eq[d.joint - 1][d.direction]);
    std::sort(unknowns.begin(), unknowns.end());
    const int others =
        motion.free -
        static_cast<int>(std::unique(unknowns.begin(), unknowns.end()) -
                         unknowns.begin());
    if (others > 0 && !motion.moving.empty()) {
      const std::string count =
          others == 1 ? "one free motion"
                      : std::to_string(others) + " independent free motions";
      out.push_back({&rule, 0, at(places.joint_codes, motion.moving[0].joint),
                     "the frame is a mechanism, free to move without "
                     "straining any member (" +
                         count + "): " + joints_and_directions(motion.moving) +
                         all_the_same});
    }
    return out;
  }
  if (!printed) return out;

  // End forces that the F12.3 table prints as asterisks.
  const Rule& overflow = rule("field-overflow");
  for (int m = 1; m <= static_cast<int>(frame.members.size()); ++m) {
    const Six& f = analysis.printed[m - 1];
    int worst = -1;
    for (int c = 0; c < 6; ++c)
      if (asterisks(f[c]) &&
          (worst < 0 || std::fabs(f[c]) > std::fabs(f[worst])))
        worst = c;
    if (worst < 0) continue;
    double factor = 1000;
    for (; factor < 1e30; factor *= 1000) {
      bool fits = true;
      for (int c = 0; c < 6; ++c) fits = fits && !asterisks(f[c] / factor);
      if (fits) break;
    }
    const std::string unit =
        factor == 1000  ? " (kN for N, with EA, EI and every load in it)"
        : factor == 1e6 ? " (MN for N, with EA, EI and every load in it)"
                        : " (with EA, EI and every load in it)";
    out.push_back(
        {&overflow, 0, at(places.member_ends, m),
         "member " + std::to_string(m) + ": " + kForceName[worst] + " = " +
             sci(f[worst]) +
             " prints as asterisks in the end-force table, which holds " +
             field_range(pframe::kEndForceField) + "; a force unit " +
             (factor < 1e7 ? std::to_string(static_cast<long>(factor))
                           : sci(factor, 0)) +
             " times larger fits" + unit});
  }

  // Few trustworthy digits.
  const Solution exact = reference_solution(frame);
  if (!exact.solved) return out;
  const PrecisionCheck check =
      precision(frame, exact, analysis.displacement, analysis.printed);
  if (!check.ok()) {
    const Scales s = scales(frame, exact);
    const bool at_joint =
        check.displacements.digits < check.end_forces.digits ||
        (check.displacements.digits == check.end_forces.digits &&
         check.displacements.relative > check.end_forces.relative);
    const Deviation& d = at_joint ? check.displacements : check.end_forces;
    // The values as the table shows them.
    std::string what, shown, exact_shown, against;
    if (at_joint) {
      what = "joint " + std::to_string(d.where) + "'s " +
             kDisplacementName[d.component];
      shown = printed_exponent(analysis.displacement[d.where - 1][d.component]);
      exact_shown =
          printed_exponent(exact.displacement[d.where - 1][d.component]);
      against = d.component < 2
                    ? "the largest translation, " + sci(s.translation, 2)
                    : "the frame's rotation scale, " + sci(s.rotation, 2);
    } else {
      what =
          "member " + std::to_string(d.where) + "'s " + kForceName[d.component];
      shown = printed_fixed(analysis.printed[d.where - 1][d.component]);
      exact_shown = printed_fixed(exact.printed[d.where - 1][d.component]);
      against = d.component % 3 != 2
                    ? "the largest force, " + sci(s.force, 2)
                    : "the frame's moment scale, " + sci(s.moment, 2);
    }
    std::string message =
        (d.digits == 0 ? std::string("no significant digit")
         : d.digits == 1
             ? std::string("only 1 significant digit")
             : "only " + std::to_string(d.digits) + " significant digits") +
        " of the printed results can be trusted in single precision: " + what +
        " prints " + shown + " where the double-precision solution gives " +
        exact_shown + " (the difference, " + sci(d.relative, 1) + " of " +
        against + ", is the largest)";
    if (cut_finely(frame))
      message +=
          "; joints that only cut a straight member into pieces cost digits: "
          "to read values along a beam, keep one member and read "
          "pframe-plot's diagrams of N, Q and M";
    out.push_back({&rule("few-digits"), 0,
                   at_joint ? at(places.joint_codes, d.where)
                            : at(places.member_ends, d.where),
                   message});
  }
  return out;
}

}  // namespace audit
