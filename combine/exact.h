// Double-precision solutions of many load sets on one frame: the stiffness
// is the same for every case and every unit, so it is factorised once and
// each load set costs a load vector and two substitutions. The equations
// are the checker's own (audit::assemble), so a solution is the checker's
// reference solution to rounding in the last digits of a double.
#pragma once

#include <vector>

#include "frame/frame_model.h"
#include "frame/mechanics.h"

namespace combine {

class ExactSolver {
 public:
  // Factorises the stiffness of `frame`'s joints and members (its loads are
  // not used). Not ok() where the stiffness is singular to double precision:
  // the checker calls such a frame a mechanism, which stops the run first.
  explicit ExactSolver(const audit::Frame& frame);
  bool ok() const { return ok_; }

  // The solution under `loaded`'s loads (the same joints and members);
  // not solved where the factorisation failed.
  audit::Solution solve(const audit::Frame& loaded) const;

 private:
  audit::Equations equations_;  // k replaced by its LU factors
  std::vector<int> pivot_;
  bool ok_ = false;
};

}  // namespace combine
