// Second order by iteration on the axial forces: each round solves the
// tangent stiffness of the last round's forces, which the new end forces
// replace, until the displacements settle.
#include "frame/second_order.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "frame/frame_model.h"

namespace audit {

SecondOrder second_order(const Frame& frame) {
  SecondOrder out;
  try {
    std::vector<AxialForce> forces = first_order_forces(frame);
    if (forces.size() != frame.members.size()) return out;
    out.critical = critical_load(frame, forces);
    if (out.critical.status == Buckling::kNotSolved) return out;
    if (out.critical.status == Buckling::kFound && out.critical.factor <= 1) {
      out.status = SecondOrderStatus::kBeyondCritical;
      return out;
    }
    TangentSystem system(frame);

    const double size = frame_size(frame) > 0 ? frame_size(frame) : 1;
    std::vector<std::array<double, 3>> before;
    double last_change = HUGE_VAL;
    for (int it = 1; it <= kMostIterations; ++it) {
      out.iterations = it;
      // The forces of a round may pass the critical load of the first
      // order's: the stiffness then is no longer positive definite.
      if (system.factorise(forces, 1) > 0) {
        out.status = SecondOrderStatus::kBeyondCritical;
        return out;
      }
      const auto d =
          system.displacements(system.solve(system.load_vector(forces, 1)));
      std::vector<Six> printed;
      for (int m = 1; m <= static_cast<int>(frame.members.size()); ++m)
        printed.push_back(system.end_forces(m, forces[m - 1], 1, d));
      double largest = 0, change = 0;
      for (std::size_t j = 0; j < d.size(); ++j)
        for (int k = 0; k < 3; ++k) {
          const double w = k == 2 ? size : 1;
          largest = std::max(largest, std::fabs(d[j][k]) * w);
          if (!before.empty())
            change = std::max(change, std::fabs(d[j][k] - before[j][k]) * w);
        }
      out.change = largest > 0 ? change / largest : 0;
      out.solution = Solution{true, d, printed};
      out.forces = forces;
      forces = axial_forces(frame, printed);
      // Settled, or at the rounding of the solution: small, and no longer
      // falling as an iteration that converges does (a frame of stiff
      // members against slender ones stalls at some 1E-9, where each round
      // only swaps its rounding).
      const bool floor = it > 2 && out.change < kRoundingFloor &&
                         out.change > 0.5 * last_change;
      if (it > 1 && (out.change <= kSettled || floor)) {
        out.status = SecondOrderStatus::kConverged;
        return out;
      }
      last_change = out.change;
      before = d;
    }
    out.status = SecondOrderStatus::kNotConverged;
  } catch (const std::exception&) {
    out = SecondOrder{};
  }
  return out;
}

std::string refusal(const SecondOrder& result) {
  char text[160];
  switch (result.status) {
    case SecondOrderStatus::kConverged:
      return "";
    case SecondOrderStatus::kBeyondCritical:
      if (result.critical.status == Buckling::kFound &&
          result.critical.factor <= 1) {
        std::snprintf(text, sizeof text,
                      "the loads are beyond the critical load (alpha_cr = "
                      "%.3f): the frame buckles before it carries them",
                      result.critical.factor);
        return text;
      }
      return "the loads reach the critical load as the axial forces change: "
             "the frame buckles before it carries them";
    case SecondOrderStatus::kNotConverged:
      std::snprintf(text, sizeof text,
                    "the axial forces did not settle in %d iterations (last "
                    "change %.2g)",
                    result.iterations, result.change);
      return text;
    case SecondOrderStatus::kNotSolved:
      return "the frame moves freely: it has no second-order answer";
  }
  return "";
}

}  // namespace audit
