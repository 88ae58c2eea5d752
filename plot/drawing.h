// The drawing of one analysed data file as pframe-plot writes it: the
// picture of plot/svg.h filled from the analysis, the companion's findings
// and the checker's. The program and its fuzz target draw through it.
#pragma once

#include <string>
#include <vector>

#include "plot/report.h"

namespace plot {

// `data` as given on the command line (the title shows its own name);
// `analysis` solved and `findings` free of errors.
std::string drawing_of(const std::string& data, const Analysis& analysis,
                       const Findings& findings, const std::vector<Finding>& checker);

}  // namespace plot
