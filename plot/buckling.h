// The frame's elastic critical load factor as pframe-plot shows it: a panel
// of its own with the buckling mode and what the factor means, and the
// lines of the report.
#pragma once

#include <string>

#include "drawing/svg_writer.h"
#include "files/name_map.h"
#include "frame/stability.h"

namespace plot {

struct Context;
struct Panel;

// The mode drawn over the frame in `p`, and beside it, up to `right` on the
// page, the factor, its consequence and the members that buckle most.
void buckling_panel(audit::page::Document& svg, Panel& p, const Context& c,
                    const audit::CriticalLoad& critical, double right);

// The report's section on the factor.
std::string buckling_text(const audit::CriticalLoad& critical,
                          const audit::NameMap& names = {});

// The lines beside the mode: the factor, its consequence, the members (by
// their model's names too, where there are names).
std::vector<std::string> buckling_lines(const audit::CriticalLoad& critical,
                                        const audit::NameMap& names = {});

}  // namespace plot
