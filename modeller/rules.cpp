// The table of pframe-model's rules, expanded from rules.def: the one place
// their names, severities and meanings are written.
#include "modeller/rules.h"

#include <cstddef>

namespace modeller {

const std::vector<audit::Rule>& rules() {
  static const std::vector<audit::Rule> all = {
#define RULE(id, name, severity, checks) {name, audit::Severity::severity, 0, checks},
#include "modeller/rules.def"
#undef RULE
  };
  return all;
}

const audit::Rule& rule(RuleId id) { return rules()[static_cast<std::size_t>(id)]; }

}  // namespace modeller
