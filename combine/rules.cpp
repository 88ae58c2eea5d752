// The rules of pframe-combine: the one place their names, severities and
// meanings are written.
#include "combine/rules.h"

#include <cstdlib>

namespace combine {

namespace {

// One-letter names keep each row of the table to its rule name and its wording; they are seen in
// this file alone.
constexpr audit::Severity E = audit::Severity::kError;
constexpr audit::Severity W = audit::Severity::kWarning;

// A lookup compares the first string of a row whole, so changing a name here means changing each
// caller that asks for it. The pieces of a meaning are joined by the compiler with nothing between
// them, so each piece but the last must end in its own blank. The bound in the near-buckling row
// can be followed by its formula: at a factor of 10 it gives 1/(1 - 1/10) = 1.11, about 11 % more
// sway moment, and at 2 it gives 2, twice the moment.
const std::vector<audit::Rule> kRules = {
    {"statement", E, 0,
     "a line that is no statement of the file (case, unit, combination, "
     "envelope, units), a second units line, or a statement that lacks a part or has one too many"},
    {"name", E, 0,
     "a name that is not a letter followed by letters, digits and "
     "underscores, or a unit name of the form the program gives its own "
     "units (m3, j2)"},
    {"unknown-name", E, 0,
     "a combination that names no case of the file, an envelope that names "
     "no combination of it"},
    {"repeated-name", E, 0,
     "a name given twice: cases, combinations and envelopes share one set "
     "of names, the units of a case another"},
    {"not-a-number", E, 0,
     "a factor that is not a REAL as pframe reads one (1.5, 1.5E-3, 1.5-3), "
     "with a digit in it"},
    {"cannot-open", E, 0,
     "a case's data file that cannot be opened (found relative to the "
     "combination file)"},
    {"unit", E, 0,
     "a unit line that does not follow a patterned case, a member of a unit "
     "that the frame does not have, a member in two units of one case"},
    {"frame-differs", E, 0,
     "two cases whose frames differ: MI, MJ, a restraint code, a member end, "
     "a coordinate, EA or EI, compared value for value as read (3 equals "
     "3.0); the first difference, with both files' places"},
    {"unsolved-unit", E, 0,
     "a unit of a patterned case that pframe cannot solve on its own"},
    {"no-combination", E, 0, "a file with no case or no combination"},
    {"map", E, 0,
     "a map of names (--map, or the file's map statement) that cannot be "
     "opened, a line of it that is no statement of a map, a name or a "
     "number given twice, a joint or member number the frame does not "
     "have"},
    {"unused-case", W, 0, "a case that no combination takes"},
    {"repeated-term", W, 0,
     "a case twice in one combination (the factors add), a combination "
     "twice in one envelope (it counts once)"},
    {"unloaded-unit", W, 0,
     "a member of a unit that carries no member load in the case, or a "
     "patterned case with no load at all"},
    {"few-digits", W, 0,
     "a combination whose values keep fewer than 3 significant digits to "
     "trust: its cases' errors in single precision times the factors, "
     "against the combination's own values (cases that cancel lose "
     "digits)"},
    {"near-buckling", W, 0,
     "a combination whose elastic critical load factor is below 10: a "
     "first-order analysis understates its sway moments by about "
     "1/(1 - 1/alpha_cr), and at 1 or below its loads are past the load "
     "that buckles the frame"},
};

}  // namespace

// Hands out the table itself, not a copy, in the order of its rows: moving a row moves it in
// whatever list is printed from here.
const std::vector<audit::Rule>& rules() { return kRules; }

// The reference points into the constant table, so a finding may keep its address for as long as
// the program runs.
const audit::Rule& rule(std::string_view name) {
  for (const audit::Rule& r : kRules)
    if (r.name == name) return r;
  // There is no row to return a reference to, so the program ends here, in every build, unlike an
  // assert that NDEBUG removes.
  std::abort();  // a rule the table does not have is a defect of the caller
}

}  // namespace combine
