// pframe-plot's results as one JSON document, for a script: the load case
// as a combination of pframe-combine's document is laid out (its name,
// terms, trusted digits and values: displacements, end forces, reactions),
// with the equilibrium, the precision and the checker's findings. Schema 1,
// described in docs/report.md.
#pragma once

#include <string>
#include <vector>

#include "files/name_map.h"
#include "files/units.h"
#include "frame/analysis.h"
#include "plot/report.h"

namespace plot {

inline constexpr const char* kJsonMark = "{\"written_by\": \"pframe-plot\"";

// `names`: the model's, a field `name` beside each joint's and member's
// number that they name.
std::string report_json(const std::string& data, const Analysis& analysis, const Findings& findings,
                        const std::vector<Finding>& checker, const audit::Units& units,
                        const audit::NameMap& names = {});

}  // namespace plot
