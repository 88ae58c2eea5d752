#include "plot/rounding.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace plot {

double frame_size(const Frame& frame) {
  if (frame.joints.empty()) return 1;
  double x0 = frame.joints[0].x, x1 = x0, y0 = frame.joints[0].y, y1 = y0;
  for (const Joint& j : frame.joints) {
    x0 = std::min(x0, j.x), x1 = std::max(x1, j.x);
    y0 = std::min(y0, j.y), y1 = std::max(y1, j.y);
  }
  const double size = std::max(x1 - x0, y1 - y0);
  return size > 0 ? size : 1;
}

double displacement_rounding(const Frame& frame) {
  return FLT_EPSILON * 1e-3 * frame_size(frame);
}

double force_scale(const Frame& frame) {
  const double size = frame_size(frame);
  double largest = 0;
  for (const JointLoad& l : frame.joint_loads)
    largest = std::max({largest, std::fabs(l.fx), std::fabs(l.fy),
                        std::fabs(l.m) / size});
  for (int m = 1; m <= static_cast<int>(frame.members.size()); ++m) {
    const Six f = fixed_end_forces(beam(frame, m));
    for (int k = 0; k < 6; ++k)
      largest =
          std::max(largest, std::fabs(f[k]) / (k % 3 == 2 ? size : 1.0));
  }
  return largest;
}

}  // namespace plot
