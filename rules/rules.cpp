// The table of the checker's rules: one row a rule, the one place its name,
// severity and meaning are written.
#include <algorithm>
#include <cstdlib>

#include "rules/findings.h"
#include "model/store.h"
#include "recio/codes.h"

namespace audit {

// The outside-model rule names the store's capacities in its words.
static_assert(pframe::MAXJNT == 99 && pframe::MAXMEM == 99 && pframe::MAXFF == 999 &&
                  pframe::MAXP1 == 999 && pframe::MAXP2 == 999,
              "the capacities in the outside-model rule's words");

namespace {

constexpr Severity E = Severity::kError;
constexpr Severity W = Severity::kWarning;
constexpr Severity N = Severity::kNote;

// One row a rule. The messages are made where the rule is checked; a rule's
// row is the one place its name, severity and meaning are written.
const std::vector<Rule> kRules = {
    {"unreadable-value", E, 0,
     "a value the reader cannot convert (1236, 1274, 1281 to 1283), with the "
     "invisible causes named: a byte-order mark, lone CR line ends, a letter O "
     "or l among digits, a byte outside ASCII; a product typed as a value "
     "(2.1E8*8.356E-5) named as a formula, with its value"},
    {"not-text", E, 0,
     "a file that is not text: compressed (gzip, bzip2, xz, zstd), an archive "
     "(zip, 7-Zip), a PDF or office document, UTF-16, or holding NUL bytes; "
     "with pframe's code where it stops on it"},
    {"comment-inside-group", E, 0,
     "text inside a group or before the first one: text may only follow the "
     "last value of a group"},
    {"end-of-file", E, recio::kCodeEndOfFile,
     "the file ends inside a group: which group, and how many values it still "
     "needed; where the lines end with CR alone (the file is one line to the "
     "reader), says so at the first CR"},
    {"outside-model", E, 0,
     "counts beyond what the model holds (99 joints, 99 members, 999 "
     "fixed-end rows, 999 joint loads, 999 member loads), restraint codes, "
     "member ends and load records outside the model (1301 to 1308)"},
    {"integer-range", E, recio::kIndefinite,
     "a member-load type beyond the INTEGER range (a joint or member number "
     "that large is outside the model)"},
    {"zero-length-member", E, recio::kIndefinite, "a member whose two ends coincide"},
    {"run-fault", E, 0,
     "any other fault that ends the analysis program's run, with its code: a "
     "zero pivot at its joint and direction, a temperature load of depth 0, "
     "a file name it refuses"},
    {"cannot-open", E, 0,
     "a data file that cannot be opened, or that is a device or a pipe (read "
     "once at most, it is not checked), with pframe's code where it reports "
     "one (1032 no such file, 1051 a folder, 1298 an empty device or a pipe "
     "that nobody writes)"},
    {"mechanism", E, 0,
     "the frame can move without straining any member (its stiffness in "
     "double precision, scaled to a unit diagonal, keeps no pivot above "
     "1E-11 for some motion), also where the analysis program prints numbers: "
     "the joints and directions that move, or a free direction that no member "
     "stiffens"},
    {"coincident-joints", W, 0,
     "two joints at one place that share no displacement in x or y (a hinge "
     "meant by coincident joints, one left with codes of its own)"},
    {"stiffness-not-positive", W, 0,
     "EA zero or negative, EI negative or left empty (a null keeps 0)"},
    {"load-type-unknown", W, 0,
     "a member-load type outside 1 to 8 (it acts as type 1)"},
    {"not-whole", W, 0,
     "a load type, joint or member number that is not a whole number (2.7 "
     "acts as 2)"},
    {"position-outside-member", W, 0,
     "a position or loaded length outside 0 to L (types 1 to 6); L rounded up "
     "in the last digit written, by at most 1E-04 of L, is L"},
    {"radius-of-gyration", W, 0,
     "a member whose radius of gyration sqrt(EI/EA) is more than its length "
     "or less than 1E-05 of it (real sections: 2.5E-04 to 0.3): EA and EI "
     "swapped, an exponent's sign slipped"},
    {"groups-swapped", W, 0,
     "groups 4 and 5 the other way round: read so every member is sound, "
     "read as written one is not (with as many joints as members; otherwise "
     "the reader's error says it)"},
    {"thermal-strain", W, 0,
     "a temperature load whose strain, the coefficient a times the largest "
     "temperature, passes 0.05 (no material expands so far): a and the depth "
     "q swapped"},
    {"loads-on-held-directions", W, 0,
     "every joint load on a held direction and no member load: nothing "
     "moves (restraint codes written the other way round)"},
    {"dropped-value", W, 0,
     "a number left after the last value of a group, or after the last group: "
     "a value the reader drops (a number with a word after it, 20 kN, starts "
     "a comment)"},
    {"record-layout", W, 0,
     "a line of a group holding a value more or fewer than its record, where "
     "two other lines of the group hold one record each: every later value "
     "of the group moves (a record carried on to the next line is no fault)"},
    {"decimal-comma", W, 0,
     "a decimal comma (digit, comma, digit: 5,5E4) that leaves its line a "
     "value too many or pushes a value out of its group, wherever in the "
     "group it stands; values separated by commas (1,2, 2,3) are no fault"},
    {"groups-on-one-line", W, 0,
     "the next group written on the last line of the one before: the reader "
     "skips it with the rest of that line"},
    {"slash-ends-group", W, 0,
     "a slash that ends a group before its last value: the values never read "
     "and what they keep (9/2 is no fraction: it reads as 9 and ends the "
     "group)"},
    {"lone-cr", W, 0,
     "a CR alone inside a value that still reads: it ends no line here, so "
     "the value runs on into the next line (4, CR, 0 reads as 40)"},
    {"field-overflow", W, 0,
     "a coordinate, temperature or end force that prints as asterisks, with "
     "the scale that fits"},
    {"few-digits", W, 0,
     "fewer than 3 significant digits of the printed displacements or end "
     "forces can be trusted: each against a double-precision solution, a "
     "difference beyond the printed field measured against the frame's "
     "largest force, moment, translation or rotation"},
    {"bar-without-bending", N, 0,
     "EI written as 0 with EA above 0: a bar that carries axial force only "
     "(sound on a pin-ended brace; a mechanism it leaves is an error of its "
     "own)"},
    {"fixed-end-rows", N, 0,
     "beside a PI that differs (1307): the PI that the member loads need and "
     "the members of its rows"},
    {"count-advice", N, 0,
     "the count of group 1 that the records say is wrong, at that count: PN "
     "where member-load records follow the last one read and with them fill "
     "PI rows (1307), PJ or PN where their group meets text or the end of the "
     "file at a record's first value"},
    {"mixed-line-ends", N, 0, "LF and CR LF line ends in one file"},
};

}  // namespace

const std::vector<Rule>& rules() { return kRules; }

const Rule& rule(std::string_view name) {
  for (const Rule& r : kRules)
    if (r.name == name) return r;
  std::abort();  // a rule the table does not have is a defect of the caller
}

const char* severity_word(Severity severity) {
  switch (severity) {
    case Severity::kError:
      return "error";
    case Severity::kWarning:
      return "warning";
    case Severity::kNote:
      return "note";
  }
  return "error";
}

std::string finding_line(const std::string& path, const Finding& f) {
  std::string out = path;
  if (f.where.line > 0) {
    out += ":" + std::to_string(f.where.line);
    if (f.where.column > 0) out += ":" + std::to_string(f.where.column);
  }
  out += ": ";
  out += severity_word(f.rule->severity);
  out += ": " + f.message + " [" +
         (f.code != 0 ? std::to_string(f.code) : std::string(f.rule->name)) +
         "]\n";
  return out;
}

void sort_by_place(std::vector<Finding>& findings) {
  std::stable_sort(findings.begin(), findings.end(),
                   [](const Finding& a, const Finding& b) {
                     if (a.where.line != b.where.line)
                       return a.where.line < b.where.line;
                     return a.where.column < b.where.column;
                   });
}

}  // namespace audit
