// The rules of pframe-model: the one place their names, severities and
// meanings are written.
#include "modeller/rules.h"

#include <cstdlib>

namespace modeller {

namespace {

constexpr audit::Severity E = audit::Severity::kError;
constexpr audit::Severity W = audit::Severity::kWarning;

const std::vector<audit::Rule> kRules = {
    {"statement", E, 0,
     "a line that begins no statement of the model file, or a statement "
     "that lacks a part or has one too many"},
    {"name", E, 0,
     "a name that is not a letter followed by letters, digits and "
     "underscores"},
    {"unknown-name", E, 0,
     "a name that no earlier statement gives: a material, section, joint, "
     "member, case or combination is named before it is used"},
    {"repeated-name", E, 0,
     "a name given twice: materials, sections, joints and members each have "
     "their own names; cases, combinations and envelopes share one set"},
    {"not-a-number", E, 0,
     "a value that is not a REAL as pframe reads one (1.5, 1.5E-3, 1.5-3), "
     "with a digit in it"},
    {"value", E, 0,
     "a value the frame cannot have: a modulus, a dimension, a width or a "
     "height not above 0, a wall thicker than half its section, a cut or a "
     "load outside its member, a temperature on a section of no known "
     "depth, a settlement of a direction that is not held"},
    {"geometry", E, 0,
     "two joints at one place, a member whose ends coincide, a support or "
     "hinge given twice"},
    {"load-outside-case", E, 0, "a load before the first case statement"},
    {"capacity", E, 0,
     "a frame or a case beyond what pframe holds: 99 joints (with those "
     "that hinges and cuts make), 99 members (with the pieces of cut "
     "members), 999 joint loads, 999 member loads in a case"},
    {"no-case", E, 0, "a model file with no member or no load case"},
    {"no-combination", W, 0, "a model with no combination: no combination file is written"},
};

}  // namespace

const std::vector<audit::Rule>& rules() { return kRules; }

const audit::Rule& rule(std::string_view name) {
  for (const audit::Rule& r : kRules)
    if (r.name == name) return r;
  std::abort();  // a rule the table does not have is a defect of the caller
}

}  // namespace modeller
