// The frame-wide maxima of an envelope: the largest |M|, |Q| and |N| over
// every member, the largest displacement and the largest reaction of each
// kind, each with where it occurs and the combination (and units) that
// gives it.
#pragma once

#include <string>
#include <vector>

#include "combine/results.h"

namespace combine {

struct Maximum {
  std::string what;   // "largest |M|"
  double value = 0;   // signed, as the envelope holds it
  std::string where;  // "member 3 at x = 1.5"
  std::string under;  // "ULS1 (Q: m2 m3)"
  audit::Dimension unit = audit::Dimension::kNone;
};

std::vector<Maximum> frame_maxima(const Results& results, const Envelope& e);

}  // namespace combine
