// The envelope diagrams: for each envelope, N, Q and M along every member,
// the band between the largest and the smallest value, the extremes
// labelled with the combination that governs.
#pragma once

#include <string>

#include "combine/results.h"

namespace combine {

inline constexpr int kSvgWidth = 1240;

std::string render_svg(const Results& results);

}  // namespace combine
