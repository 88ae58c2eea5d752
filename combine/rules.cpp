// The table of pframe-combine's rules, expanded from rules.def: the one
// place their names, severities and meanings are written.
#include "combine/rules.h"

#include <cstddef>

namespace combine {

const std::vector<audit::Rule>& rules() {
  static const std::vector<audit::Rule> all = {
#define RULE(id, name, severity, checks) {name, audit::Severity::severity, 0, checks},
#include "combine/rules.def"
#undef RULE
  };
  return all;
}

const audit::Rule& rule(RuleId id) { return rules()[static_cast<std::size_t>(id)]; }

}  // namespace combine
