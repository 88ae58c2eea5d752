// The table of pframe-model's findings (rules.def): one row a rule, in the
// form of the checker's rules (a stable name, a severity, what it finds), so
// that a finding prints as the checker's do.
#pragma once

#include <vector>

#include "rules/findings.h"

namespace modeller {

// pframe-model's rules, one enumerator a row of rules.def: a rule misspelt
// fails to compile.
enum class RuleId : int {
#define RULE(id, name, severity, checks) id,
#include "modeller/rules.def"
#undef RULE
};

// Every rule, in the order of rules.def, the order --help and the
// documentation list them.
const std::vector<audit::Rule>& rules();

const audit::Rule& rule(RuleId id);

}  // namespace modeller
