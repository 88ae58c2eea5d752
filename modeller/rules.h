// The table of pframe-model's findings: one row a rule, in the form of the
// checker's rules (a stable name, a severity, what it finds), so that a
// finding prints as the checker's do.
#pragma once

#include <string_view>
#include <vector>

#include "rules/findings.h"

namespace modeller {

// Every rule, in the order --help and the documentation list them.
const std::vector<audit::Rule>& rules();

// The rule of that name; a name that is not in the table is a defect.
const audit::Rule& rule(std::string_view name);

}  // namespace modeller
