// The checks of the data file as input: the faults of the analysis program's
// reading and of its refusals of data outside the model, placed at the value
// concerned, and the doubts about values that read but are not what a user
// meant. Every place comes from the watched reading pass (layout.h); the
// rules themselves are in the input_*.cpp files, one a family.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "files/text.h"
#include "frame/analysis.h"
#include "rules/file_text.h"
#include "rules/findings.h"
#include "rules/frame_checks.h"
#include "rules/layout.h"

namespace audit {

// Appends the findings of the input rules.
void input_findings(const Analysis& analysis, const Reading& reading,
                    const Layout& layout, const Lines& lines,
                    std::vector<Finding>& findings);
// The same from the file's text as one pass over its bytes kept it
// (file_text.h): what check_file calls, whatever the file's size.
void input_findings(const Analysis& analysis, const Reading& reading,
                    const Layout& layout, const FileText& text,
                    std::vector<Finding>& findings);

}  // namespace audit
