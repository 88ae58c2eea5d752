// What the companion prints: support reactions, the equilibrium of the whole
// frame and the precision of the single-precision results.
#pragma once

#include <string>
#include <vector>

#include "audit/analysis.h"
#include "audit/mechanics.h"

namespace plot {

using namespace audit;

// Equilibrium is accepted while each sum stays below this share of the sum of
// the magnitudes that went into it.
inline constexpr double kBalanceTolerance = 1e-4;
// Single precision is trusted while it stays this close to double precision.
inline constexpr double kPrecisionTolerance = 1e-3;

struct Findings {
  std::vector<Reaction> reactions;
  Balance balance;
  bool resolved = false;  // the double-precision re-solve succeeded
  Precision precision;
  std::vector<std::string> warnings;
};

Findings examine(const Analysis& analysis);

// The text for standard output.
std::string report_text(const Findings& findings);

}  // namespace plot
