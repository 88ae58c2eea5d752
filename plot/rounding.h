// What counts as rounding noise in a frame's results: the single-precision
// solution of a frame that does not move, or of a member that carries
// nothing, is a scatter of tiny values, and drawing it to scale draws noise.
#pragma once

#include "rules/frame_checks.h"
#include "frame/mechanics.h"

namespace plot {

using namespace audit;

// The size the drawing is scaled to: the frame's size, and 1 for a frame
// that stands on one point. A displacement is rounding where the checker
// says so (audit::place_rounding).
double drawing_size(const Frame& frame);

// The largest force the loads put on the frame: joint forces, and the
// fixed-end forces of every member load (couples as forces over the frame's
// size). N and Q at or below kForceRounding of it, and M at or below that
// times the frame's size, are rounding.
double force_scale(const Frame& frame);
inline constexpr double kForceRounding = 1e-5;  // some 80 single roundings

}  // namespace plot
