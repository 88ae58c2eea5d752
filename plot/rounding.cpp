/*
 * Gives the length and the force that a drawing's scale and its rounding threshold rest on, from
 * the frame and its loads alone.
 */
#include "plot/rounding.h"

#include <algorithm>
#include <cmath>

namespace plot {

double drawing_size(const Frame& frame) {
  const double size = frame_size(frame);
  return size > 0 ? size : 1;
}

double force_scale(const Frame& frame) {
  // Never zero, so couples can be divided by it.
  const double size = drawing_size(frame);
  double largest = 0;
  for (const JointLoad& l : frame.joint_loads)
    largest = std::max({largest, std::fabs(l.fx), std::fabs(l.fy),
                        std::fabs(l.m) / size});
  for (int m = 1; m <= static_cast<int>(frame.members.size()); ++m) {
    const Six f = fixed_end_forces(beam(frame, m));
    // Entries 2 and 5 are moments, turned into forces by the division.
    for (int k = 0; k < 6; ++k)
      largest =
          std::max(largest, std::fabs(f[k]) / (k % 3 == 2 ? size : 1.0));
  }
  return largest;
}

}  // namespace plot
