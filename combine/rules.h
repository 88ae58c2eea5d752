// The table of pframe-combine's own findings: one row a rule, in the form of
// the checker's rules (a stable name, a severity, what it finds), so that a
// finding prints as the checker's do. The case files' findings are the
// checker's own rules.
#pragma once

#include <string_view>
#include <vector>

#include "rules/findings.h"

namespace combine {

// Every rule, in the order the README and --help list them.
const std::vector<audit::Rule>& rules();

// The rule of that name; a name that is not in the table is a defect.
const audit::Rule& rule(std::string_view name);

}  // namespace combine
