// The drawing of one analysed data file as pframe-plot writes it: the
// picture of plot/svg.h filled from the analysis, the companion's findings
// and the checker's. The program and its fuzz target draw through it.
#pragma once

#include <string>
#include <vector>

#include "files/units.h"
#include "plot/report.h"

namespace plot {

// `data` as given on the command line (the title shows its own name);
// `analysis` solved and `findings` free of errors.
// Declared `units` are named after the title; `names`: the model's, where a
// map is given.
std::string drawing_of(const std::string& data, const Analysis& analysis,
                       const Findings& findings, const std::vector<Finding>& checker,
                       const audit::Units& units = {}, const NameMap* names = nullptr);

// The most bytes a drawing of `frame` may take, set from the frame's size
// alone and never from a value in it: 48 KB for the page, its title, its
// warnings and its notes, 4 KB a joint (its circle, number, support and
// ties), 16 KB a member (its lines and name, its deformed shape and three
// diagrams with their values), 2 KB a joint load and 32 KB a member load
// (a row of at most 201 arrows, and the breaks it makes in the diagrams).
// The largest model, 40 members, 40 joints, 40 joint loads and 100 member
// loads, is bound at about 4.0 MB; its frame of the benchmarks draws 0.4 MB.
std::size_t drawing_bound(const Frame& frame);

}  // namespace plot
