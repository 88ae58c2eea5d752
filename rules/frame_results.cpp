// Results that linear analysis cannot mean: displacements beyond small ones,
// from the double-precision solution. Linear analysis holds while rotations
// are small against 1 rad and translations small against the frame; results
// far beyond come from loads, settlements, temperatures or stiffnesses in
// units that do not go together, and they print with status 0.
#include <cmath>
#include <cstdio>
#include <string>

#include "rules/frame_rules.h"

namespace audit {

namespace {

std::string sci(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.3G", value);
  return text;
}

// What one load record moves the named direction by, alone.
double alone(const Frame& frame, bool joint_load, std::size_t record, int joint,
             int direction) {
  Frame one = frame;
  one.joint_loads.clear();
  one.member_loads.clear();
  if (joint_load)
    one.joint_loads.push_back(frame.joint_loads[record]);
  else
    one.member_loads.push_back(frame.member_loads[record]);
  const Solution s = reference_solution(one);
  return s.solved ? s.displacement[static_cast<std::size_t>(joint - 1)]
                                  [static_cast<std::size_t>(direction)]
                  : 0;
}

// Load records beyond this many are not solved one by one for the record a
// displacement follows: the warning then names none.
constexpr std::size_t kMostRecordsSolved = 60;

}  // namespace

namespace frame_rules {

void beyond_small_displacements(const FrameCase& c, std::vector<Finding>& out) {
  const Frame& frame = c.frame;
  const Solution& exact = c.exact();
  const double size = frame_size(frame);
  if (!exact.solved || !(size > 0)) return;
  // The largest rotation and translation, each against its threshold.
  int joint = 0, direction = 0;
  double worst = 1;  // beyond 1: beyond its threshold
  for (std::size_t j = 0; j < exact.displacement.size(); ++j)
    for (int d = 0; d < 3; ++d) {
      const double v = std::fabs(exact.displacement[j][static_cast<std::size_t>(d)]);
      const double against = d == 2 ? kRotationAbove : kTranslationAbove * size;
      if (v / against > worst) worst = v / against, joint = static_cast<int>(j) + 1, direction = d;
    }
  if (joint == 0) return;
  const double value =
      exact.displacement[static_cast<std::size_t>(joint - 1)][static_cast<std::size_t>(direction)];
  const char* const names[3] = {"NX", "NY", "NF"};
  std::string m = "joint " + std::to_string(joint) + "'s " + names[direction] + " is " +
                  sci(value) +
                  (direction == 2
                       ? " rad, where small rotations are within 0.1 rad"
                       : ", more than the frame's size, " + sci(size)) +
                  ": linear analysis cannot mean a displacement so large";
  // The record it follows: the one that moves it most alone.
  const std::size_t records = frame.joint_loads.size() + frame.member_loads.size();
  bool joint_load = false;
  std::size_t record = 0;
  double most = 0;
  if (records <= kMostRecordsSolved)
    for (std::size_t r = 0; r < records; ++r) {
      const bool j = r < frame.joint_loads.size();
      const std::size_t k = j ? r : r - frame.joint_loads.size();
      const double v = alone(frame, j, k, joint, direction);
      if (v * value > 0 && std::fabs(v) > most) most = std::fabs(v), joint_load = j, record = k;
    }
  Location where = place(c.places.joint_codes, joint);
  if (most > 0.5 * std::fabs(value)) {
    if (joint_load) {
      where = place(c.places.joint_loads, static_cast<int>(record) + 1);
      m += "; it follows joint-load record " + std::to_string(record + 1) +
           ": loads in N with EA and EI in kN, or EA and EI a unit too small?";
    } else {
      const MemberLoad& l = frame.member_loads[record];
      const pframe::LoadKindRow& kind = pframe::load_kind(l.kind);
      where = place(c.places.member_loads, static_cast<int>(record) + 1);
      m += "; it follows member-load record " + std::to_string(record + 1) + " (" +
           kind.name + " on member " + std::to_string(l.member) + ")";
      switch (kind.extra) {
        case pframe::Extra::kEndDisplacements:
          m += ": a settlement in mm in a file in m (15 mm is 0.015)?";
          break;
        case pframe::Extra::kTemperatures:
          m += ": the expansion coefficient a (1.2E-05 a kelvin for steel) or the "
               "depth q in another unit?";
          break;
        case pframe::Extra::kNone:
          m += ": loads in N with EA and EI in kN, or EA and EI a unit too small?";
          break;
      }
    }
  } else {
    m += ": loads in N with EA and EI in kN, a settlement in mm in a file in m, "
         "or EA and EI a unit too small?";
  }
  out.push_back({&rule(RuleId::kBeyondSmallDisplacements), 0, where, m});
}

}  // namespace frame_rules

}  // namespace audit
