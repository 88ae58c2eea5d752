// The combination file: the load cases (one data file each, some of them
// patterned, with the units their loads fall into), the combinations of
// factored cases and the envelopes over combinations; and the findings of
// its reader, each at the line and column of the text it concerns.
//
// The reader knows nothing of the data files: it checks what the file says
// on its own (statements, names, factors, references). What needs the data
// files (that they open, that they hold one frame, that a unit's members
// exist) is checked where the cases are loaded.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "rules/findings.h"

namespace combine {

using audit::Finding;
using audit::Location;

// A unit line: `unit NAME = MEMBER...` below a patterned case. Its members'
// loads are present or absent together.
struct UnitLine {
  std::string name;
  Location where;  // the name
  std::vector<int> members;
  std::vector<Location> member_places;
};

// `case NAME FILE [pattern]`.
struct CaseLine {
  std::string name;
  Location where;  // the name
  std::string file;  // as written: relative to the combination file's folder
  Location file_at;
  bool pattern = false;
  std::vector<UnitLine> units;
};

// One term of a combination: factor times case. The factor is the REAL that
// pframe's reader makes of its text, with the sign of its joiner applied.
struct Term {
  float factor = 1;
  int case_index = -1;  // into Plan::cases
  Location where;       // the case's name in the term
};

// `combination NAME = [FACTOR] CASE {+|- [FACTOR] CASE}`.
struct CombinationLine {
  std::string name;
  Location where;
  std::vector<Term> terms;
};

// `envelope NAME = COMBINATION...`.
struct EnvelopeLine {
  std::string name;
  Location where;
  std::vector<int> combinations;  // into Plan::combinations, each once
};

struct Plan {
  // A units line: "units kN m", the force and the length; none where
  // undeclared.
  std::string force_unit, length_unit;
  Location units_at;
  std::vector<CaseLine> cases;
  // `map FILE`: the names of the model's joints and members, as pframe-model
  // writes them beside the files (relative to the combination file's
  // folder); empty where the file names none.
  std::string map;
  Location map_at;
  std::vector<CombinationLine> combinations;
  std::vector<EnvelopeLine> envelopes;  // as written; may be none
};

struct PlanReading {
  Plan plan;
  std::vector<Finding> findings;  // sorted by place
  bool has_errors() const;
};

// Reads the text of a combination file. Never fails: every mistake is a
// finding, and the plan holds what could be read (with errors it is not fit
// to run).
PlanReading read_plan(std::string_view text);

// The name rule: a letter, then letters, digits and underscores.
bool valid_name(std::string_view name);

// A factor's text as pframe reads a REAL (1.5-3 is 0.0015), holding at least
// one digit; false where it is none.
bool read_factor(std::string_view text, float& factor);

// "1.35 G + 1.5 Q - W": a combination's terms as the report shows them.
std::string terms_text(const Plan& plan, const CombinationLine& combination);

}  // namespace combine
