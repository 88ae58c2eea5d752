// pframe-plot's calculation report of one load case as one HTML page: the
// title block (the data file and its SHA-256, the version, the date), the
// model as entered in words, the checker's findings, the results tables,
// the reactions and equilibrium, the precision, and the drawing inline.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "files/units.h"
#include "frame/analysis.h"
#include "plot/report.h"

namespace plot {

inline constexpr std::string_view kHtmlMark = "<!DOCTYPE html>\n<!-- pframe-plot report -->";

std::string report_html(const std::string& data, const std::string& data_sha256,
                        const Analysis& analysis, const Findings& findings,
                        const std::vector<Finding>& checker, const audit::Units& units,
                        const std::string& drawing);

}  // namespace plot
