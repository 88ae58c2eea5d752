// What the companions say about a data file: each finding is one fault or
// doubt, placed at the byte of the file that it concerns, and made by one
// rule of the checker's table (rules.def).
#pragma once

#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace audit {

enum class Severity { kError, kWarning, kNote };

// A place in the data file. line: the reader's record (LF or CR LF ends one,
// a lone CR does not), 1-based; column: the 1-based byte offset of the
// value's first byte. line 0 is the file as a whole (one that cannot be
// opened, say); column 0 the line as a whole.
struct Location {
  int line = 0;
  int column = 0;
};

// One rule: a stable name (what --json calls `code` where the analysis
// program has no number), its severity, the analysis program's code where
// the rule reports one of its faults (0 where it has none, or where the code
// comes with the fault), and what it checks, in one line (--help and the
// README's table are made from it).
struct Rule {
  std::string_view name;
  Severity severity;
  int code;
  std::string_view checks;
};

// Where a rule of the checker is checked: the file as a whole
// (check.cpp, input_checks.cpp), a family of the input rules
// (input_rules.h), or the frame rules (frame_checks.cpp).
enum class Family { kFile, kReader, kRefusals, kFaults, kDoubts, kLayout, kText, kTrials, kFrame };

// The checker's rules, one enumerator a row of rules.def: a rule misspelt
// fails to compile.
enum class RuleId : int {
#define RULE(id, name, severity, code, family, checks) id,
#include "rules/rules.def"
#undef RULE
};

// Every rule of the checker, in the order of rules.def, the order of the
// table of checks.
const std::vector<Rule>& rules();
const Rule& rule(RuleId id);
Family family(RuleId id);

struct Finding {
  const Rule* rule = nullptr;
  int code = 0;  // the analysis program's code, else 0: the rule's name
  Location where;
  std::string message;  // an engineer's words; file text already quoted
  // pframe's solver met a zero pivot: the same error as the mechanism that
  // the frame rules find behind it, which takes this finding in.
  bool zero_pivot = false;

  // Whether the checker's rule `id` made it.
  bool is(RuleId id) const { return rule == &audit::rule(id); }
};

// "error", "warning", "note".
const char* severity_word(Severity severity);

// One finding as compilers write theirs, with its line end:
// "FILE:LINE:COLUMN: error: MESSAGE [CODE]", CODE the analysis program's
// number or the rule's name; no LINE for the file as a whole, no COLUMN for a
// line as a whole.
std::string finding_line(const std::string& path, const Finding& finding);

// Findings in the order a reader meets them: by line, then column; the file
// as a whole first.
void sort_by_place(std::vector<Finding>& findings);

}  // namespace audit
