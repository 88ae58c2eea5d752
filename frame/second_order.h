// The frame's answer with the moments of its axial forces on its deflected
// shape (second order: the sway of the joints, P-Delta, and the bow of each
// member between them, P-delta), in double precision. The members' exact
// stability functions carry both; their axial forces, unknown until the
// frame is solved, are iterated to convergence from the first-order ones.
//
// A member's loads bow it between its ends, and its axial force amplifies
// the bow too: their fixed-end forces are the members' under their axial
// forces (tangent_fixed_end_forces).
#pragma once

#include <string>
#include <vector>

#include "frame/mechanics.h"
#include "frame/stability.h"

namespace audit {

enum class SecondOrderStatus {
  kConverged,
  kBeyondCritical,  // the loads reach the critical load: no answer exists
  kNotConverged,    // kMostIterations without settling
  kNotSolved,       // the frame moves freely
};

struct SecondOrder {
  SecondOrderStatus status = SecondOrderStatus::kNotSolved;
  int iterations = 0;
  // The last iteration's largest change of a joint displacement (rotations
  // times the frame's size) over the largest displacement.
  double change = 0;
  // The critical load factor under the first-order axial forces, which
  // refuses loads at or past it.
  CriticalLoad critical;
  Solution solution;  // displacements and end forces, printed convention
  std::vector<AxialForce> forces;  // the converged axial forces
};

// Settled where the change falls to kSettled, or stops falling below
// kRoundingFloor (the rounding of the solution itself).
inline constexpr int kMostIterations = 50;
inline constexpr double kSettled = 1e-10;
inline constexpr double kRoundingFloor = 1e-6;

SecondOrder second_order(const Frame& frame);

// Why there is no second-order answer, in words; empty where there is.
std::string refusal(const SecondOrder& result);

}  // namespace audit
