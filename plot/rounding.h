// What counts as rounding noise in a frame's results: the single-precision
// solution of a frame that does not move, or of a member that carries
// nothing, is a scatter of tiny values, and drawing it to scale draws noise.
#pragma once

#include "audit/mechanics.h"

namespace plot {

using namespace audit;

// The larger side of the bounding box of the joints (1 for a single point).
double frame_size(const Frame& frame);

// Displacements at or below this are rounding: single precision's relative
// rounding (2^-23) of the largest strain a frame's material holds (1E-3)
// over the frame's size. A frame that truly moves moves far more.
double displacement_rounding(const Frame& frame);

// The largest force the loads put on the frame: joint forces, and the
// fixed-end forces of every member load (couples as forces over the frame's
// size). N and Q at or below kForceRounding of it, and M at or below that
// times the frame's size, are rounding.
double force_scale(const Frame& frame);
inline constexpr double kForceRounding = 1e-5;  // some 80 single roundings

}  // namespace plot
