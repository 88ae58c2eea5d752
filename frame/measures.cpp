// The measures that the findings about the frame and the drawing companion
// share: the scales results are compared with, the rounding of a place, and
// the precision of the printed results against the reference solution.
#include "frame/measures.h"

#include <algorithm>
#include <cmath>

namespace audit {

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
    // A NaN (an infinite difference on an infinite scale) trusts nothing.
    d->digits = digits >= 0 ? static_cast<int>(std::min(digits, 7.0)) : 0;
  }
  return out;
}

double thermal_strain(const MemberLoad& load) {
  if (pframe::load_kind(load.kind).extra != pframe::Extra::kTemperatures) return 0;
  return std::fabs(load.a) * std::max({std::fabs(load.t1), std::fabs(load.t2),
                                       std::fabs(load.t0)});
}

}  // namespace audit
