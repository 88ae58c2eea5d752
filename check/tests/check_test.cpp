// pframe-check on small data files, one per check: the exact findings
// (severity, line, column, code, the words that matter); pframe itself on
// every one, whose report must be one of the checker's errors; clean frames
// that must give no finding; the command line; and the guide's example run
// and table of checks against the program and the table of rules.
//
// Lines and columns are counted by hand on the fixture bytes (a column is the
// 1-based byte of the value in its line; the end of the file is just past its
// last byte). Codes are pframe's where pframe ends the run there: the tests
// below run pframe on the same files and find the same codes.
#include "rules/check.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "check/cli.h"
#include "tests/child_process.h"
#include "tests/harness.h"

namespace {

namespace fs = std::filesystem;

const fs::path kHere = CHECK_TESTS;
const fs::path kRoot = PFRAME_SOURCE;
// The one corpus of clean frames, which the frame findings' tests and the
// drawing's tests read as well.
const fs::path kClean = kRoot / "rules" / "tests" / "frames" / "clean";

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

const char* severity_name(audit::Severity s) {
  return s == audit::Severity::kError     ? "error"
         : s == audit::Severity::kWarning ? "warning"
                                          : "note";
}

std::string code_of(const audit::Finding& f) {
  return f.code != 0 ? std::to_string(f.code) : std::string(f.rule->name);
}

struct Expected {
  const char* severity;
  int line, column;
  const char* code;
  std::vector<const char*> words;
};

struct Fixture {
  const char* file;
  std::vector<Expected> findings;
};

std::string shown(const audit::Finding& f) {
  return std::string(severity_name(f.rule->severity)) + " " +
         std::to_string(f.where.line) + ":" + std::to_string(f.where.column) +
         " [" + code_of(f) + "] " + f.message;
}

// clang-format off
const Fixture kFixtures[] = {
  // The reader's failures, with the text that failed and what hides in it.
  {"bad-integer.dat", {{"error", 1, 1, "1274", {"'1.5'", "whole number", "group 1", "MI"}}}},
  {"bad-real.dat", {{"error", 4, 6, "1236", {"'4x'", "not a number", "group 4", "X of joint 2"}}}},
  {"star-in-parens.dat", {{"error", 3, 1, "1281", {"asterisk inside parentheses", "group 3, member 1, end i"}}}},
  {"second-star.dat", {{"error", 4, 6, "1282", {"two asterisks", "'2**'"}}}},
  {"empty-repeat.dat", {{"error", 3, 3, "1283", {"repeat count", "'*'", "group 3, member 1, end j"}}}},
  {"byte-order-mark.dat", {{"error", 1, 1, "1274", {"'\\xEF\\xBB\\xBF1'", "byte-order mark"}}}},
  {"lone-cr.dat", {{"error", 1, 9, "1274", {"'0\\x0D0'", "CR alone", "PN"}}}},
  // X of joint 2 written 4, CR, 0 reads 40; the next line gives Y of joint
  // 2, so every later group starts a line late and the file ends in group 6.
  {"lone-cr-in-real.dat", {{"warning", 4, 6, "lone-cr", {"'4\\x0D0'", "X of joint 2", "reads as 40"}},
                           {"warning", 5, 5, "dropped-value", {"'1E4'", "group 4"}},
                           {"warning", 6, 5, "dropped-value", {"'-1'", "group 5"}},
                           {"error", 7, 1, "1298", {"ends inside group 6", "4 are missing"}}}},
  // Well written, too large: beyond the single range (3.4E+38), beyond 32 bits.
  {"real-too-large.dat", {{"error", 6, 7, "1236", {"'-1E39'", "too large", "q", "single-precision range"}}}},
  {"integer-too-large.dat", {{"error", 1, 3, "1274", {"'3000000000'", "too large", "MJ", "INTEGER range"}}}},
  {"letter-o.dat", {{"error", 4, 8, "1236", {"'O'", "letter O or l", "Y of joint 2"}}}},
  {"letter-l.dat", {{"error", 5, 5, "1236", {"'l0000'", "letter O or l", "'10000' would read", "EI of member 1"}}}},
  {"non-ascii.dat", {{"error", 6, 5, "1236", {"'\\xE2\\x88\\x921'", "outside ASCII", "force in y"}}}},
  // Files that are not text: one error that says what they are, with
  // pframe's code where it stops on them (each is pframe's 1274 on its first
  // bytes), and nothing of what their bytes read as.
  {"not-text-gzip.dat", {{"error", 0, 0, "1274", {"not a text file", "gzip-compressed", "1F 8B", "take the data file out of it"}}}},
  {"not-text-zip.dat", {{"error", 0, 0, "1274", {"not a text file", "zip archive", "take the data file out"}}}},
  {"not-text-pdf.dat", {{"error", 0, 0, "1274", {"not a text file", "PDF document", "save the data as plain text"}}}},
  {"not-text-utf16.dat", {{"error", 0, 0, "1274", {"UTF-16", "byte-order mark FF FE", "ASCII or UTF-8"}}}},
  // '3', then NUL: the first NUL is line 1, byte 2.
  {"not-text-utf16-unmarked.dat", {{"error", 1, 2, "1274", {"UTF-16 text without a byte-order mark", "every other byte is NUL"}}}},
  // pframe reads this frame (the NUL stands in a comment), status 0: the
  // error is the rule's own. Line 3 '1 2   column', the NUL at byte 13.
  {"nul-in-comment.dat", {{"error", 3, 13, "not-text", {"1 NUL byte", "the first here"}}}},
  // Six lines ending with CR alone, one record to the reader: group 1 reads
  // its five values from it and skips the rest, group 2 finds the end of the
  // file. Placed at the first CR, after '3 4 0 1 0 ' (10 bytes).
  {"cr-line-ends.dat", {{"error", 1, 11, "1298", {"ends inside group 2", "12 are missing", "end with CR alone (6 CRs, the first here)", "whole file as one line", "LF or CR LF"}}}},
  // E times I typed for EI: the reader takes 2.1E8 for a repeat count.
  // 2.1E8 x 8.356E-5 = 17547.6; after '1.12980E6 ' (10 bytes), column 11.
  {"product-as-value.dat", {{"error", 5, 11, "1283", {"'2.1E8*8.356E-5' is a product", "reads no formulas", "write its value, 17547.6", "EI of member 1"}}}},
  // No member, and group 4 meets text at its first value: nothing for the
  // swapped-groups words to count (a fuzzed file once read past an empty
  // list here).
  {"no-members-comment.dat", {{"error", 4, 1, "1236", {"text 'X' stands where pframe reads group 4, X of joint 1"}}}},
  // Comments where the reader wants a value.
  {"comment-in-group.dat", {{"error", 2, 10, "1274", {"'joint'", "group 2, joint 2", "may only follow the last value of a group"}}}},
  {"comment-first.dat", {{"error", 1, 1, "1274", {"'Cantilever'", "group 1", "may only follow the last value"}}}},
  // Group 5 of one member needs EA and EI; the file ends after EA, with CR LF.
  {"end-of-file.dat", {{"error", 6, 1, "1298", {"ends inside group 5", "needs 2 values", "1 is missing"}}}},
  // Refusals, in pframe's words, at the value refused.
  {"count-outside.dat", {{"error", 1, 3, "1301", {"100 joints, at most 99", "MJ"}}}},
  // The largest INTEGER as a count: refused as any other, with nothing
  // placed beyond the store (a fuzzed file once asked for 2 GB of places).
  {"count-huge.dat", {{"error", 1, 3, "1301", {"2147483647 joints, at most 99", "MJ"}}}},
  {"restraint-outside.dat", {{"error", 2, 10, "1302", {"restraint code 3 at joint 2", "code in y"}}}},
  {"member-end-outside.dat", {{"error", 3, 3, "1303", {"member 1 end j: joint 3, outside 1..2"}}}},
  {"loaded-joint-outside.dat", {{"error", 6, 1, "1305", {"joint-load record 1: joint 3, outside 1..2"}}}},
  {"loaded-member-outside.dat", {{"error", 6, 1, "1306", {"member-load record 1: member 2, outside 1..1"}}}},
  // Records of members 1, 2, 1 fill three rows.
  {"rows-differ.dat", {{"error", 1, 5, "1307", {"PI = 1", "fill 3 rows"}},
                       {"note", 1, 5, "fixed-end-rows", {"need PI = 3", "members 1, 2, 1"}}}},
  // PN = 1, but two member-load records are written, members 1 and 2: the
  // two would fill PI = 2 rows, as written, so PN is the count to mend, at
  // its place (line 1, column 9).
  {"pn-too-small.dat", {{"error", 1, 5, "1307", {"PI = 2", "fill 1 row"}},
                        {"note", 1, 9, "count-advice", {"holds 2 member-load records", "PN = 1 reads 1", "line 7 after them is never read", "set PN = 2"}}}},
  // PJ = 3, two joint-load lines (6 and 7), then notes: the reader meets
  // 'wind' where record 3 would begin.
  {"pj-too-large.dat", {{"note", 1, 7, "count-advice", {"PJ = 3", "group 6 holds 2 (lines 6 to 7)", "text on line 8", "set PJ = 2"}},
                        {"error", 8, 1, "1236", {"'wind'", "joint-load record 3", "PJ may count more records"}}}},
  // PN = 3, two member-load lines: the file ends where record 3 would begin.
  {"pn-too-large.dat", {{"note", 1, 9, "count-advice", {"PN = 3", "group 7 holds 2 (lines 6 to 7)", "end of the file", "set PN = 2"}},
                        {"error", 8, 1, "1298", {"ends inside group 7", "4 are missing", "PN may count more records"}}}},
  // Two records of member 1 in a row fill one row.
  {"rows-one.dat", {{"error", 1, 5, "1307", {"PI = 2", "fill 1 row"}},
                    {"note", 1, 5, "fixed-end-rows", {"need PI = 1", "(member 1)"}}}},
  // 39 members from joint 1 to each other joint, joint 40 clamped: 117
  // equations, every column reaches up to equation 1, 117 * 118 / 2 = 6903
  // entries, beyond the 4000 the store once held and well inside the full
  // triangle it holds now. The frame runs; joint 1's equations gather the
  // stiffness of all 39 members and give most of it back in the reduction,
  // so single precision keeps little of joint 1's y, whose double-precision
  // value is .7605E-01 (tests/largest/check_frame.py, an independent
  // solution, gives the same).
  // Its star of members from joint 1 lies along three lines, so members
  // pass through joints they do not join, and joints 2 to 39 hang free.
  {"skyline-beyond-4000.dat", {{"warning", 2, 1, "few-digits", {"joint 1's NY", ".7605E-01"}},
                               {"note", 2, 15, "member-carries-nothing", {"member 2 (1 3)", "joint 3", "hangs from joint 1", "32 more"}},
                               {"warning", 3, 6, "member-through-joint", {"member 2 (1 3)", "through joint 2", "lies over member 1 (1 2)"}}}},
  // Faults of the later phases, at the value or member behind them.
  {"type-beyond-integer.dat", {{"error", 6, 3, "2136", {"member-load record 1", "'3E9'", "INTEGER range"}}}},
  {"zero-length.dat", {{"error", 3, 1, "2136", {"member 1 has zero length", "joints 1 and 2", "(0, 0)"}}}},
  // Joint 3 is free and no member reaches it: its x is equation 4. pframe's
  // zero pivot and the mechanism are one error.
  {"zero-pivot.dat", {{"error", 2, 15, "2136", {"mechanism", "no member stiffens it", "equation 4", "joint 3 in x"}}}},
  {"depth-zero.dat", {{"error", 6, 12, "2100", {"temperature load", "depth", "divide by zero"}}}},
  // Doubts about values that read.
  // EI written 0 on a member whose far joint is held in rotation (codes
  // 1 0 0): a bar, sound, so a note.
  {"stiffness-not-positive.dat", {{"note", 5, 5, "bar-without-bending", {"EI of member 1 is 0", "axial force only", "pin-ended bar"}}}},
  // A brace of EI 0 between pinned feet and a rigid corner: the columns
  // hold joints 1 and 3 in rotation, no mechanism, a note.
  {"brace-ei-zero.dat", {{"note", 5, 32, "bar-without-bending", {"EI of member 4 is 0"}}}},
  // EI 0 on the last member of a cantilever, whose tip is free: the
  // mechanism is the error (joint 3 in y and rotation), the bar a note.
  {"ei-zero-mechanism.dat", {{"error", 2, 15, "2136", {"mechanism", "joint 3 in y and rotation"}},
                             {"note", 5, 14, "bar-without-bending", {"EI of member 2 is 0"}}}},
  // EA -2E6 (a sign slipped): still a warning.
  {"stiffness-negative.dat", {{"warning", 6, 1, "stiffness-not-positive", {"EA of member 2 is -2000000"}}}},
  // A hinge at 4 m meant by joints 2 and 3 at (4, 0), joint 3 left with
  // codes 1 1 1 of its own: the second span falls (a mechanism, with
  // pframe's zero pivot), and the warning says why, at joint 3's codes.
  {"coincident-joints.dat", {{"warning", 2, 15, "coincident-joints", {"joints 2 and 3 stand at one place, (4, 0)", "share no displacement", "joint 3: 2 2 1"}},
                             {"error", 2, 15, "2100", {"mechanism", "joint 3 in y and rotation"}}}},
  {"load-type-unknown.dat", {{"warning", 6, 3, "load-type-unknown", {"type '9'", "acts as type 1"}}}},
  {"not-whole.dat", {{"warning", 6, 1, "not-whole", {"joint '2.5'", "loads joint 2"}},
                     {"warning", 7, 3, "not-whole", {"type '2.7'", "acts as type 2"}}}},
  {"position-outside.dat", {{"warning", 6, 5, "position-outside-member", {"a = '12'", "L = 10"}},
                            {"warning", 7, 5, "position-outside-member", {"loaded length", "'-1'", "below 0"}}}},
  // Member 1 is 5 by 5, L = sqrt(50) = 7.0710678. 7.0711 and 70711E-4 are L
  // rounded up in their last digit (3.2E-05 beyond, half a unit 5E-05): no
  // doubt. 7.1 is 2.9E-02 beyond, within half its unit (0.05) but above
  // 1E-04 of L (7.1E-04); 7.08 is 8.9E-03 beyond, more than half its unit.
  {"position-rounded.dat", {{"warning", 7, 5, "position-outside-member", {"a = '7.1'", "L = 7.071068"}},
                            {"warning", 8, 5, "position-outside-member", {"a = '7.08'", "L = 7.071068"}}}},
  {"decimal-comma.dat", {{"warning", 6, 9, "dropped-value", {"'-10'", "group 7", "'5,5' reads as two values"}}}},
  // Comments that start with a number and go on with a word give nothing
  // (line 5 '2 values', line 8 '12 Jan'); two zeros too many on line 6 are
  // values (the first at column 10, after '2 0 -1 0 '); a decimal comma
  // drops -10 whatever follows it.
  {"number-then-word.dat", {{"warning", 6, 10, "dropped-value", {"'0'", "group 6", "holds 4 values"}},
                            {"warning", 7, 9, "dropped-value", {"'-10'", "'5,5' reads as two values"}}}},
  // Y of joint 2 is missing: group 4 takes 1E6 from line 5 as that Y and
  // drops 1E4 (column 5); group 5 then reads 1 1 from line 6 and drops
  // 5 -10, and the file ends where group 7 begins. The first dropped value
  // says that a value is missing above it.
  {"missing-value.dat", {{"warning", 5, 5, "dropped-value", {"'1E4'", "group 4 takes its last value from this line", "a value is missing"}},
                         {"warning", 6, 5, "dropped-value", {"'5'", "after the last value of group 5"}},
                         {"error", 7, 1, "1298", {"ends inside group 7", "4 are missing"}}}},
  // '2 3 9/2 -12': a is 9 (beyond member 2, L = 6), the slash (column 6)
  // ends group 7, q keeps 0, and -12 is skipped with the rest of the line.
  {"slash-fraction.dat", {{"warning", 6, 5, "position-outside-member", {"a = '9'", "L = 6"}},
                          {"warning", 6, 6, "slash-ends-group", {"ends group 7", "q is never read and keeps 0", "'9/2' reads as 9", "write 4.5", "'-12' after it is never read", "with status 0"}}}},
  // '1 1 /' for joint 3 (the slash at column 19): its rotation and joint
  // 4's three codes are never read and stay 0, held.
  {"slash-in-codes.dat", {{"warning", 2, 19, "slash-ends-group", {"ends group 2", "joint 3, restraint code in rotation and the 3 values after it", "keep 0", "holds its direction", "'0 0 0' after it"}}}},
  // The layout of a group's lines. Four members, EA and EI a line (lines
  // 16 to 19); '5,5E4' on line 17 gives it three values, so group 5 reads
  // one value early from member 2's EI on and never reads line 19's 5E4.
  // pframe runs to the end with status 0.
  // Members 3 and 4 then read EA 5E4 and EI 2E6: sqrt(2E6 / 5E4) = 6.32456,
  // 1.26491 of their 5 m.
  {"decimal-comma-inside.dat", {{"warning", 17, 5, "decimal-comma", {"'5,5E4' reads as two values, 5 and 5E4", "this line holds 3 values", "EI of member 2 '5'", "one place early", "on line 19, is never read", "write a decimal point, '5.5E4'", "status 0"}},
                                {"warning", 17, 7, "radius-of-gyration", {"member 3", "6.32455", "1.26491"}},
                                {"warning", 18, 5, "radius-of-gyration", {"member 4", "6.32455", "1.26491"}},
                                {"warning", 19, 5, "dropped-value", {"'5E4'", "the layout of line 17 is the cause"}}}},
  // Members a line; '2 3 3' on line 8 gives member 3 the ends 3 and 3 (an
  // error of its own) and drops member 4's last end, 5 on line 10.
  {"member-line-too-long.dat", {{"warning", 8, 1, "record-layout", {"this line holds 3 values", "a member's two ends each (2)", "member 3 end i '3'", "one place early from member 2 on", "on line 10, is never read"}},
                                {"error", 8, 5, "2136", {"member 3 has zero length", "both its ends are joint 3"}},
                                {"warning", 10, 3, "dropped-value", {"'5'", "line 8 is the cause"}}}},
  // Three codes a line but line 3 has two: group 2 takes its twelfth code
  // from line 6, the first member line (its '2' is dropped), and group 3
  // reads on to line 9, the coordinates '0 0': joint 0 is refused there.
  {"codes-line-short.dat", {{"warning", 3, 1, "record-layout", {"holds 2 values", "three restraint codes each (3)", "one place late from joint 2 on", "takes its last value from line 6", "every later group starts a line late", "add the value missing"}},
                            {"warning", 6, 3, "dropped-value", {"'2'", "line 3 is the cause"}},
                            {"error", 9, 1, "1303", {"member 3 end i: joint 0"}}}},
  // Group 3's member ends written after group 2's codes on line 2 (from
  // column 29): skipped, and group 3 read from the coordinates on line 3.
  {"two-groups-one-line.dat", {{"warning", 2, 29, "groups-on-one-line", {"'1 2  2 3  3 4'", "looks like group 3 (6 values)", "each group starts on a line of its own", "reads group 3 from line 3", "put group 3 on a new line"}},
                               {"error", 3, 1, "1303", {"member 1 end i: joint 0"}},
                               {"warning", 3, 16, "dropped-value", {"'8'", "group 3"}}}},
  // Values that read and fit but that no real frame has (the README's
  // plausibility table). A portal in kN and m, HEB 300 columns and an
  // IPE 300 beam of 6 m with EA and EI swapped: sqrt(1.1298E6 / 1.75476E4)
  // = 8.02402, 1.33734 of L.
  {"ea-ei-swapped.dat", {{"warning", 6, 1, "radius-of-gyration", {"member 2", "sqrt(EI/EA) = 8.0240", "1.3373", "L = 6", "EA and EI may be swapped", "with status 0, and they are not those of the frame meant"}}}},
  // The same HEB 300 as a 900 mm stub in N and mm, swapped: sqrt(3.1311E9
  // / 5.2857E13) = 7.6966E-03 mm, 8.5517E-06 of L.
  {"ea-ei-swapped-mm.dat", {{"warning", 5, 1, "radius-of-gyration", {"member 1", "= 0.0076965", "8.5517", "L = 900", "millimetres"}}}},
  // A 300 x 300 concrete column of 3 m, EI 2.025E-4 for 2.025E4:
  // sqrt(2.025E-4 / 2.7E6) = 8.66025E-06, 2.88675E-06 of L.
  {"exponent-slip.dat", {{"warning", 5, 1, "radius-of-gyration", {"= 8.66025", "2.88675", "exponent's sign may have slipped"}}}},
  // Codes written 1 for held: the one loaded joint, 2, has codes 0 0 0
  // (line 2, column 8) and the load's x and y both act on them.
  {"codes-reversed.dat", {{"warning", 2, 8, "loads-on-held-directions", {"joint 2 is loaded in x and y", "nothing moves", "every displacement pframe prints is 0", "other way round"}}}},
  // a = 0.6 and q = 1.2E-5 swapped on a temperature record: 0.6 x 30 = 18.
  {"thermal-swapped.dat", {{"warning", 6, 5, "thermal-strain", {"a = 0.6", "largest temperature, 30", "strain of 18", "swapped", "with status 0"}}}},
  // A portal (4 joints, 3 members) with its EA EI lines (4 to 6) before
  // its X Y lines: group 4 meets the comment after line 6's values, after
  // three lines of two values above 0, as many as the members.
  {"groups-swapped.dat", {{"error", 6, 13, "1236", {"text 'EA' stands where pframe reads group 4, X of joint 4", "the 3 lines from line 4 hold two values each", "MI = 3", "groups 4 and 5 are swapped"}}}},
  // A triangle (3 joints, 3 members) the same way round reads to the end:
  // as written member 1 has EA = EI = 0 (joint 1's X and Y, 0 0), the other
  // way round every member is sound (sqrt(5E4 / 2E6) = 0.158 on 5 m).
  {"groups-swapped-triangle.dat", {{"warning", 4, 1, "field-overflow", {"'2E6' prints as *******"}},
                                   {"warning", 4, 1, "groups-swapped", {"groups 4 and 5 look swapped", "read the other way round, every member"}},
                                   {"warning", 7, 1, "stiffness-not-positive", {"EA of member 1 is 0"}},
                                   {"warning", 7, 3, "stiffness-not-positive", {"EI of member 1 is 0"}},
                                   {"note", 9, 3, "bar-without-bending", {"EI of member 3 is 0"}}}},
  // The same swap with both ends held: MI = -(T1 - T2) EI a / q = -40 x
  // 4.2E4 x 0.6 / 1.2E-5 = -8.4E10, too wide for its field, and no force
  // unit is advised for it.
  // Its held expansion, N = -EA a T0 = -2.1E6 x 0.6 x 10 = -1.26E7, is
  // 0.008225 of the member's clamped buckling load 4 pi^2 EI/L^2 = 1.036E5.
  {"thermal-swapped-clamped.dat", {{"warning", 3, 1, "field-overflow", {"MI = -8.400E+10", "strain no material has", "not the force unit"}},
                                   {"warning", 3, 1, "near-buckling", {"alpha_cr = 0.008225", "beyond the frame's elastic critical load", "member 1 buckles between its joints"}},
                                   {"warning", 6, 5, "thermal-strain", {"strain of 18"}}}},
  // Read with PJ = 2 the line after the last group is joint-load record 2:
  // the count is the cause, and the dropped line's warning gives way to it.
  {"after-last-group.dat", {{"warning", 1, 7, "count-or-order-runs", {"PJ = 1", "holds 2 joint-load records", "write 2"}}}},
  {"millimetres.dat", {{"warning", 4, 6, "field-overflow", {"X of joint 2", "'4000'", "*******", "lengths / 1000"}}}},
  // T1 = 12000 with a = 1.2E-5: a strain of 0.144 as well.
  {"temperature-overflow.dat", {{"warning", 6, 5, "thermal-strain", {"strain of 0.144"}},
                                {"warning", 7, 1, "field-overflow", {"T1", "'12000'", "F7.2"}}}},
  // Line 3 ends with LF alone, the others with CR LF.
  {"mixed-line-ends.dat", {{"note", 3, 4, "mixed-line-ends", {"LF alone", "5 lines end with CR LF, 1 with LF"}}}},
  // The frame as the file draws it: slips that read, solve and print with
  // status 0. Places by hand as above; the geometry by hand from the
  // coordinates.
  // Joint 3 at (10, 0) is halfway along member 3 from (5, 0) to (15, 0);
  // member 3's end i is byte 11 of '1 2  2 3  2 4'.
  {"member-through-joint.dat", {{"warning", 3, 11, "member-through-joint", {"member 3 (2 4)", "through joint 3", "lies over member 2 (2 3)", "written 2 3"}}}},
  // Member 5's end i is byte 21 of its line; the coordinates in mm overflow
  // the echo's F7.3 as their own warning says.
  {"member-twice.dat", {{"warning", 3, 21, "member-twice", {"members 4 and 5", "joints 1 and 3", "copied"}},
                        {"warning", 4, 8, "field-overflow", {"'4000'", "the lengths / 1000"}}}},
  {"loaded-length-zero.dat", {{"warning", 7, 1, "load-loads-nothing", {"member-load record 2", "loaded length a is 0", "6 for the whole member"}}}},
  // At the record's group 8, line 7.
  {"temperature-changes-nothing.dat", {{"warning", 7, 1, "load-loads-nothing", {"T1 = T2 = 20 and T0 = 0", "changes nothing", "20 0 0"}}}},
  {"record-twice.dat", {{"note", 7, 1, "record-twice", {"member-load record 2 repeats record 1", "acts twice"}}}},
  // Joint 1 is fixed and joined to joint 2 alone, which carries no load.
  {"joint-load-on-support.dat", {{"note", 6, 1, "joint-load-on-support", {"joint-load record 1", "joint 1 in x", "codes 0 0 0", "(joint 2?)"}}}},
  // Member 2 runs from (10, 0) to (5, 0): local y is global -y, so q = -8
  // acts along +y.
  {"load-against-neighbours.dat", {{"note", 7, 1, "load-against-neighbours", {"q = -8 on member 2 (3 2)", "upward", "member 1", "write q = 8", "2 3"}}}},
  // Joint 4 at (6, 0), joint 2 at (0, 4): sqrt(36 + 16) = 7.2111 apart;
  // joint 4's first code is byte 22 of line 2.
  {"far-tie.dat", {{"note", 2, 22, "far-tie", {"joint 4's code 2 in rotation", "joint 2, 7.211103 away"}}}},
  {"foot-left-free.dat", {{"note", 2, 22, "member-carries-nothing", {"member 3 (4 3)", "joint 4", "hangs from joint 3", "0 0 0 fixed"}}}},
  // A propped cantilever whose prop settles d turns there by 3d / 2L:
  // 3 x 15 / 8 = 5.625 rad.
  {"settlement-in-mm.dat", {{"warning", 6, 1, "beyond-small-displacements", {"joint 2's NF is -5.62 rad", "member-load record 1", "settlement in mm"}}}},
  // A fixed portal under q on its beam turns each knee by (qL^2/12) /
  // (2EI/L + 4EI/h) = 75000 / 23333 = 3.21 rad (axial strain aside).
  // Numbers as spreadsheets and documents write them, each named with its
  // fix. '35 000' ends line 5: the reader takes 35 and drops '000' (byte 27).
  {"thousands-blanks.dat", {{"warning", 5, 27, "dropped-value", {"'35 000' is one number", "blanks between its thousands", "write 35000"}}}},
  // '2,230,000' reads as 2, 230 and 000: member 2 gets EA = 2, EI = 230,
  // and '000' (byte 22) is left over; 1.778 would be wrong by 1E6, so no
  // decimal point is advised.
  {"thousands-commas.dat", {{"warning", 5, 16, "radius-of-gyration", {"EA = 2, EI = 230"}},
                            {"warning", 5, 22, "dropped-value", {"'2,230,000' is one number", "commas between its thousands", "write 2230000"}}}},
  // '0,0,1,,,': three codes and three nulls, no decimal comma; the shift
  // leaves joint 2 held and two values of line 4 unread.
  {"csv-empty-fields.dat", {{"warning", 2, 1, "record-layout", {"this line holds 5 values", "empty fields between commas", "nulls", "remove them"}},
                            {"warning", 2, 7, "loads-on-held-directions", {"joint 2 is loaded in y"}},
                            {"warning", 4, 3, "dropped-value", {"the layout of line 2 is the cause"}}}},
  {"power-times-ten.dat", {{"error", 5, 9, "1236", {"EI of member 1", "power of ten", "3.5E4"}}}},
  {"power-x-ten.dat", {{"error", 5, 9, "1236", {"'3.5x10^4'", "power of ten", "3.5E4"}}}},
  {"power-dot-ten.dat", {{"error", 5, 9, "1236", {"power of ten", "3.5E4"}}}},
  {"quoted-values.dat", {{"error", 5, 1, "1236", {"'\"2230000\"'", "in quotes", "export without them"}}}},
  {"semicolons.dat", {{"error", 2, 1, "1274", {"semicolons separate the values", "a blank for each ';'"}}}},
  // The same frame with a comma between every two values: sound.
  {"commas-between-values.dat", {}},
  // Coordinates in mm, EA and EI in kN and m: a regular frame whose pivot
  // single precision loses (pframe's 2100). Member 2: EA L^2 / 12 EI =
  // 2E6 x 6000^2 / (12 x 3E4) = 2E8.
  {"millimetres-kn-pivot.dat", {{"error", 2, 15, "2100", {"no mechanism", "member 2 EA/L is 2E+08 times 12EI/L^3", "coordinates in mm"}},
                                {"warning", 4, 8, "field-overflow", {"'4000'", "the lengths / 1000"}}}},
  // a = 12 for 1.2E-5 on the beam: its strain of 240 makes every member's
  // end forces overflow; the columns' warnings point at the beam's record
  // (line 7), not at a force unit.
  {"thermal-coefficient-overflow.dat", {{"warning", 3, 1, "field-overflow", {"member 1", "temperature load of member-load record 1 (line 7)", "not the force unit"}},
                                        {"warning", 3, 6, "field-overflow", {"member 2", "its temperature load"}},
                                        // The beam's thrust, the columns' shear of 2.948E+07, against the
                                        // beam's buckling load between pin-ended (pi^2 EI/L^2 = 4.1E+04) and
                                        // clamped (1.6E+05): alpha_cr between 0.0014 and 0.0056, far below 1.
                                        {"warning", 3, 6, "near-buckling", {"alpha_cr = 0.00", "beyond the frame's elastic critical load", "member 2 buckles most"}},
                                        {"warning", 3, 11, "field-overflow", {"member 3", "member-load record 1 (line 7)"}},
                                        {"warning", 7, 5, "thermal-strain", {"a = 12", "strain of 240"}}}},
  // The count or the group order by trial: each file reads every line as
  // written with exactly one change, counted by hand on its lines.
  // Group 7 holds two records; PN = 3 counts the temperature line too.
  {"trial-pn-counts-line.dat", {{"error", 1, 9, "count-or-order", {"PN = 3", "holds 2 member-load records", "write 2"}},
                                {"error", 7, 28, "1236", {"'member'", "member-load record 3"}}}},
  // Two joint-load records on joint 2, PJ = 1 (one loaded joint): pframe
  // runs, reading the second record as nothing.
  {"trial-pj-records.dat", {{"warning", 1, 7, "count-or-order-runs", {"PJ = 1", "holds 2 joint-load records", "write 2"}}}},
  // The member load (line 6) before the two joint loads (lines 7 and 8).
  {"trial-groups-6-7.dat", {{"error", 6, 0, "count-or-order", {"groups 6 and 7 stand the other way round"}},
                            {"error", 6, 28, "1236", {"'roof'", "joint-load record 2"}}}},
  // MI = 3 with two members written: group 3 reads member 3's ends from
  // the coordinates' line, '0 0'.
  {"trial-mi-one-more.dat", {{"error", 1, 1, "count-or-order", {"MI = 3", "holds 2 members", "write 2"}},
                             {"error", 4, 1, "1303", {"member 3 end i: joint 0"}}}},
  // '4 3' for three members and four joints.
  {"trial-mi-mj.dat", {{"error", 1, 1, "count-or-order", {"MI and MJ stand the other way round", "3 members and 4 joints", "write 3 4"}},
                       {"error", 3, 11, "1303", {"member 3 end i: joint 4"}}}},
  // Codes for three joints, MJ = 4: group 2 reads member 1's ends as codes.
  {"trial-mj-one-more.dat", {{"error", 1, 3, "count-or-order", {"MJ = 4", "holds 3 joints", "write 3"}},
                             {"error", 4, 1, "1303", {"joint 0"}}}},
  // EA and EI (line 4) before the coordinates (line 5), two members and
  // three joints: group 4 reads 6 values from both lines.
  {"trial-groups-4-5.dat", {{"error", 4, 0, "count-or-order", {"groups 4 and 5 stand the other way round"}},
                            {"error", 7, 1, "1298", {"ends inside group 6"}}}},
  // 75000 on each column of the clamped portal (h 4, beam 6, EI 1.75E4, k =
  // 2/3): the sway equation tan phi = -phi/6k gives phi = 2.575 and 0.0967
  // of it with no force in the beam; the beam's thrust takes it to 0.09414.
  {"loads-in-newtons.dat", {{"warning", 3, 11, "near-buckling", {"alpha_cr = 0.09414", "beyond the frame's elastic critical load", "buckles most"}},
                            {"warning", 6, 1, "beyond-small-displacements", {"joint 2's NF is -3.22 rad", "member-load record 1", "loads in N with EA and EI in kN"}}}},
};
// clang-format on

fs::path fixture(const char* name) { return kHere / "fixtures" / name; }

class Fixtures : public ::testing::TestWithParam<Fixture> {};

TEST_P(Fixtures, ExactFindings) {
  const Fixture& fx = GetParam();
  const audit::FileCheck c = audit::check_file(fixture(fx.file).string());
  ASSERT_TRUE(c.opened);
  std::string all;
  for (const audit::Finding& f : c.findings) all += shown(f) + "\n";
  ASSERT_EQ(c.findings.size(), fx.findings.size()) << all;
  for (std::size_t k = 0; k < fx.findings.size(); ++k) {
    const audit::Finding& f = c.findings[k];
    const Expected& e = fx.findings[k];
    EXPECT_STREQ(severity_name(f.rule->severity), e.severity) << shown(f);
    EXPECT_EQ(f.where.line, e.line) << shown(f);
    EXPECT_EQ(f.where.column, e.column) << shown(f);
    EXPECT_EQ(code_of(f), e.code) << shown(f);
    for (const char* w : e.words)
      EXPECT_NE(f.message.find(w), std::string::npos)
          << "no \"" << w << "\" in " << shown(f);
  }
}

INSTANTIATE_TEST_SUITE_P(Check, Fixtures, ::testing::ValuesIn(kFixtures),
                         [](const ::testing::TestParamInfo<Fixture>& info) {
                           std::string name;
                           for (const char* p = info.param.file; *p != '.'; ++p)
                             name +=
                                 std::isalnum(static_cast<unsigned char>(*p))
                                     ? *p
                                     : '_';
                           return name;
                         });

// Every fixture has a row, and every rule of the input side a fixture.
TEST(Fixtures, EveryFileAndEveryRuleHasARow) {
  std::set<std::string> files, rows, rules_met;
  for (const auto& e : fs::directory_iterator(kHere / "fixtures"))
    files.insert(e.path().filename().string());
  for (const Fixture& fx : kFixtures) {
    rows.insert(fx.file);
    for (const audit::Finding& f :
         audit::check_file(fixture(fx.file).string()).findings)
      rules_met.insert(std::string(f.rule->name));
  }
  rules_met.insert("cannot-open");  // the command-line test below
  EXPECT_EQ(files, rows);
  for (const audit::Rule& r : audit::rules()) {
    // The frame as a whole is checked, and has its fixtures, elsewhere.
    if (&r == &audit::rule(audit::RuleId::kMechanism) ||
        &r == &audit::rule(audit::RuleId::kFewDigits))
      continue;
    EXPECT_EQ(rules_met.count(std::string(r.name)), 1u) << r.name;
  }
}

// pframe itself on each fixture: wherever it ends with a report, the checker
// has an error with that code.
std::vector<fs::path> all_data_files() {
  std::vector<fs::path> files;
  for (const fs::path& dir : {kHere / "fixtures", kClean})
    for (const auto& e : fs::directory_iterator(dir))
      files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

int pframe_code(const std::string& data, int& status) {
  const pframe_test::Outcome out =
      pframe_test::run_frame({{"D.DAT", data}}, "D.DAT\r\nR.OUT\r\n");
  status = out.status;
  const std::size_t at = out.console.find("\r\n  Error Code");
  if (at == std::string::npos) return 0;
  return std::atoi(out.console.substr(at + 14, 5).c_str());
}

TEST(PframeAgrees, EveryReportIsAnErrorWithItsCode) {
  int reports = 0;
  for (const fs::path& p : all_data_files()) {
    int status = -1;
    const int code = pframe_code(slurp(p), status);
    const audit::FileCheck c = audit::check_file(p.string());
    EXPECT_EQ(c.analysis.status, status) << p;
    if (status == 0) continue;
    ++reports;
    ASSERT_NE(code, 0) << p;
    const bool found = std::any_of(
        c.findings.begin(), c.findings.end(), [&](const audit::Finding& f) {
          return f.rule->severity == audit::Severity::kError && f.code == code;
        });
    EXPECT_TRUE(found) << p << ": pframe ends with " << code;
  }
  EXPECT_GE(reports, 20);
}

// The places the reader gives are the bytes of the file's lines as split
// for quoting: the text of every value stands at its line and column.
TEST(Places, ValuesStandWhereTheReaderSaysOnEveryFile) {
  for (const fs::path& p : all_data_files()) {
    const std::string bytes = slurp(p);
    const audit::Lines lines = audit::split_records(bytes);
    audit::Reading reading;
    struct Keep final : recio::ReadObserver {
      std::vector<recio::ReadItem> items;
      std::vector<std::string> texts;
      void item(const recio::ReadItem& it) override {
        if (it.kind != recio::ReadKind::kValue) return;
        items.push_back(it);
        texts.emplace_back(it.text);
      }
      void skipped(const recio::ReadSkip&) override {}
      void failed(const recio::ReadItem&, int) override {}
    } keep;
    audit::analyse(p.string(), -1, &keep);
    for (std::size_t k = 0; k < keep.items.size(); ++k) {
      const recio::ReadItem& it = keep.items[k];
      ASSERT_GE(it.record, 1) << p;
      ASSERT_LE(it.record, static_cast<int>(lines.text.size())) << p;
      const std::string_view line =
          lines.text[static_cast<std::size_t>(it.record - 1)];
      EXPECT_EQ(line.substr(static_cast<std::size_t>(it.column - 1),
                            keep.texts[k].size()),
                keep.texts[k])
          << p << " line " << it.record;
    }
  }
}

// No false alarm: sound frames give no finding from the input rules.
TEST(Clean, SoundFramesGiveNoFinding) {
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(kClean))
    files.push_back(e.path());
  for (const char* bundled :
       {"examples/PORTAL.DAT", "tests/golden/cantilever/before/CANT.DAT",
        "tests/golden/portal/before/PORTAL.DAT",
        "tests/golden/names-from-command-line/before/IN.DAT",
        "tests/frames/BEAMS.DAT", "tests/frames/COLUMN.DAT",
        "tests/frames/HINGE.DAT", "tests/frames/IMPOSED.DAT",
        "tests/frames/PORTAL2.DAT", "plot/tests/data/supports.dat",
        "plot/tests/data/slender.dat", "bench/models/FRAME40.DAT"})
    files.push_back(kRoot / bundled);
  EXPECT_GE(files.size(), 30u);
  // Sound frames near their buckling load, which the checker warns of
  // alone: the golden column, 50 on a cantilever of 2 m with EI 100, at
  // pi^2 EI/(4 L^2 P) = 1.234; the beam in a fire, its held expansion
  // EA a T0 = 1.1298E6 x 1.2E-5 x 500 against 4 pi^2 EI/L^2 (EI 1.75476E4,
  // L 6) at 2.839.
  const std::map<std::string, std::string> near = {
      {"COLUMN.DAT", "alpha_cr = 1.234 is below 10"},
      {"temperature_fire.dat", "alpha_cr = 2.839 is below 10"}};
  for (const fs::path& p : files) {
    const audit::FileCheck c = audit::check_file(p.string());
    EXPECT_EQ(c.analysis.status, 0) << p;
    EXPECT_TRUE(c.analysis.complete) << p;
    const auto warned = near.find(p.filename().string());
    bool buckling = false;
    for (const audit::Finding& f : c.findings) {
      if (f.is(audit::RuleId::kMechanism) || f.is(audit::RuleId::kFewDigits)) continue;
      if (f.is(audit::RuleId::kNearBuckling) && warned != near.end() &&
          f.message.find(warned->second) != std::string::npos) {
        buckling = true;
        continue;
      }
      ADD_FAILURE() << p << ": " << shown(f);
    }
    EXPECT_EQ(buckling, warned != near.end()) << p;
  }
}

// The whole program in-process.
struct Program {
  int status;
  std::string out, err;
};
Program run(std::vector<std::string> words) {
  Program r;
  r.status = check::run(words, r.out, r.err);
  return r;
}

TEST(CommandLine, StatusesAndOutput) {
  const std::string clean = (kClean / "ss_central.dat").string();
  const std::string warned = fixture("millimetres.dat").string();
  const std::string bad = fixture("count-outside.dat").string();

  Program r = run({clean});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, clean + ": 0 errors, 0 warnings\n");
  r = run({warned});
  EXPECT_EQ(r.status, 0);  // warnings allowed
  EXPECT_EQ(r.out.substr(0, warned.size() + 10), warned + ":4:6: warn");
  r = run({clean, bad});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find(bad + ":1:3: error: 100 joints, at most 99"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find(bad + ": 1 error, 0 warnings\n"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find(" [1301]\n"), std::string::npos) << r.out;

  // pframe's own reports on files it cannot open: 1032, File not found;
  // a folder, 1051 (the platform's EISDIR, 21, after 1030).
  r = run({"no-such-file.dat"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out,
            "no-such-file.dat: error: cannot open the data file: No such file "
            "or directory (pframe: File not found error) "
            "[1032]\nno-such-file.dat: 1 error, 0 warnings\n");
  const std::string folder = kClean.string();
  r = run({folder});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, folder +
                       ": error: cannot open the data file: it is a folder "
                       "(pframe: File system error) [1051]\n" +
                       folder + ": 1 error, 0 warnings\n");

  // JSON Lines: one object per finding, the code a number or a name.
  r = run({"--json", fixture("rows-differ.dat").string()});
  EXPECT_EQ(r.status, 1);
  const std::string file = fixture("rows-differ.dat").string();
  EXPECT_EQ(
      r.out,
      "{\"file\":\"" + file +
          "\",\"line\":1,\"column\":5,\"severity\":\"error\",\"code\":1307,"
          "\"message\":\"PI = 1, but the member loads fill 3 rows (group 1, "
          "PI, the number of "
          "fixed-end rows)\"}\n"
          "{\"file\":\"" +
          file +
          "\",\"line\":1,\"column\":5,\"severity\":\"note\",\"code\":"
          "\"fixed-end-rows\",\"message\":\"the member loads need PI = 3, one "
          "row for each run of "
          "records of one member (members 1, 2, 1)\"}\n"
          "{\"file\":\"" +
          file + "\",\"summary\":true,\"errors\":1,\"warnings\":0,\"notes\":1}\n");
  // A clean file: its summary alone.
  r = run({"--json", clean});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "{\"file\":\"" + clean +
                       "\",\"summary\":true,\"errors\":0,\"warnings\":0,\"notes\":0}\n");
  r = run({"--json", fixture("non-ascii.dat").string()});
  EXPECT_NE(
      r.out.find("\"message\":\"'\\\\xE2\\\\x88\\\\x921' is not a number"),
      std::string::npos)
      << r.out;

  // Usage errors.
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{}, {"--frobnicate", clean}, {"--json"}}) {
    r = run(words);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("Usage: pframe-check"), std::string::npos);
  }
  r = run({"--version"});
  EXPECT_EQ(r.out, "pframe-check " PFRAME_VERSION "\n");
  r = run({"--help"});
  EXPECT_EQ(r.status, 0);
  for (const audit::Rule& rule : audit::rules())
    EXPECT_NE(r.out.find("  " + std::string(rule.name) + " ("),
              std::string::npos)
        << rule.name;
  EXPECT_NE(r.out.find("Exit status: 0"), std::string::npos);
}

// The checker writes no file: a folder holding one data file holds just it
// afterwards, whatever the file's findings.
TEST(CommandLine, WritesNoFile) {
  const fs::path dir = fs::temp_directory_path() /
                       ("pframe-check-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  for (const Fixture& fx : kFixtures) {
    fs::copy_file(fixture(fx.file), dir / fx.file,
                  fs::copy_options::overwrite_existing);
    std::string out, err;
    check::run({(dir / fx.file).string()}, out, err);
    std::size_t entries = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
      (void)e;
      ++entries;
    }
    EXPECT_EQ(entries, 1u) << fx.file;
    fs::remove(dir / fx.file);
  }
  // A name pframe refuses is its report 1027, and still no file is made.
  fs::copy_file(kClean / "ss_central.dat", dir / "a b.dat");
  std::string out, err;
  EXPECT_EQ(check::run({(dir / "a b.dat").string()}, out, err), 1);
  EXPECT_NE(out.find(": error: pframe ends the run: File name error: "),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("[1027]\n"), std::string::npos) << out;
  EXPECT_NE(out.find(": 1 error, 0 warnings\n"), std::string::npos) << out;
  EXPECT_EQ(
      std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  // Its content is checked all the same: the decimal comma of its fixture
  // (line 6, column 9) beside the name's error.
  fs::remove(dir / "a b.dat");
  fs::copy_file(fixture("decimal-comma.dat"), dir / "a b.dat");
  out.clear();
  EXPECT_EQ(check::run({(dir / "a b.dat").string()}, out, err), 1);
  EXPECT_NE(out.find("[1027]\n"), std::string::npos) << out;
  EXPECT_NE(out.find("a b.dat:6:9: warning: '-10' after the last value of "
                     "group 7"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find(": 1 error, 1 warning\n"), std::string::npos) << out;
  EXPECT_EQ(
      std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  fs::remove_all(dir);
}

// The program as a process with its standard output on a full device,
// closed, or a pipe whose reader has gone: the findings are lost, so the
// status says failure (1) and one line on standard error says why; a reader
// gone ends it by SIGPIPE, silently, as it ends programs that do not catch it.
TEST(CommandLine, OutputThatCannotBeWrittenFails) {
  using child_process::Stream;
  const std::string clean = (kClean / "ss_central.dat").string();
  const std::string bad = fixture("count-outside.dat").string();
  const std::string full =
      "pframe-check: cannot write the standard output: No space left on "
      "device\n";
  struct Row {
    std::vector<std::string> words;
    Stream out;
    int status;  // -1: killed by SIGPIPE
    std::string err;
  } rows[] = {
      {{clean}, Stream::kFull, 1, full},
      {{bad}, Stream::kFull, 1, full},
      {{"--help"}, Stream::kFull, 1, full},
      {{"--version"}, Stream::kFull, 1, full},
      {{clean},
       Stream::kClosed,
       1,
       "pframe-check: cannot write the standard output: Bad file "
       "descriptor\n"},
      {{clean}, Stream::kReaderGone, -1, ""},
      // The references: the same words, written.
      {{clean}, Stream::kCaught, 0, ""},
      {{"--", clean}, Stream::kCaught, 0, ""},
  };
  for (const Row& r : rows) {
    const child_process::Result run = child_process::run(
        CHECK_BINARY, r.words, kHere.string(), "", {r.out});
    const std::string what = r.words[0] + " " + std::to_string(int(r.out));
    if (r.status < 0) {
      EXPECT_FALSE(run.exited) << what;
      EXPECT_EQ(run.signal, SIGPIPE) << what;
    } else {
      EXPECT_TRUE(run.exited) << what << ": signal " << run.signal;
      EXPECT_EQ(run.status, r.status) << what;
    }
    EXPECT_EQ(run.err, r.err) << what;
  }
}

// A device or a named pipe as the data file: the checker does not read it
// (it reads a file more than once, a pipe can be read once), and gives
// pframe's answer on it with pframe's code. Both read /dev/null and a pipe
// that nobody writes as an empty file, without waiting: 1298.
TEST(CommandLine, DevicesAndPipesGetPframesAnswer) {
  const fs::path dir = fs::temp_directory_path() /
                       ("pframe-check-fifo-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  ASSERT_EQ(::mkfifo((dir / "PIPE").c_str(), 0600), 0);
  for (const std::string& data : {std::string("/dev/null"), std::string("PIPE")}) {
    const child_process::Result pframe = child_process::run(
        PFRAME_BINARY, {}, dir.string(), data + "\r\nR.OUT\r\n");
    EXPECT_EQ(pframe.status, 1) << data;
    EXPECT_NE(pframe.out.find("? Error: Operation error in file " + data +
                              "\r\n  Error Code 1298, Status  0003\r\n"),
              std::string::npos)
        << pframe.out;
    fs::remove(dir / "R.OUT");
    const child_process::Result check =
        child_process::run(CHECK_BINARY, {data}, dir.string(), "");
    EXPECT_TRUE(check.exited) << data;
    EXPECT_EQ(check.status, 1) << data;
    EXPECT_EQ(check.out, data +
                             ": error: cannot check the data file: not a "
                             "plain file (pframe: Operation error) [1298]\n" +
                             data + ": 1 error, 0 warnings\n");
  }
  EXPECT_TRUE(fs::is_fifo(dir / "PIPE"));
  EXPECT_EQ(
      std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  fs::remove_all(dir);
}

// The checker's memory grows with what it reports, not with the file's
// lines: a clean frame followed by 20 million blank lines (20 MB) costs it
// less than 16 MB more than the frame alone (it kept about 25 bytes a line
// once, 500 MB here, and the file's bytes besides).
long peak_kilobytes(const std::string& file) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::alarm(120);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::execl(CHECK_BINARY, CHECK_BINARY, file.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status)) return -1;
  return usage.ru_maxrss;
}

TEST(CommandLine, MemoryDoesNotGrowWithTheLines) {
  const fs::path dir = fs::temp_directory_path() /
                       ("pframe-check-memory-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string frame = slurp(kClean / "ss_central.dat");
  {
    std::ofstream(dir / "small.dat", std::ios::binary) << frame;
    std::ofstream big(dir / "big.dat", std::ios::binary);
    big << frame;
    const std::string blanks(1 << 20, '\n');
    for (int k = 0; k < 20; ++k) big << blanks;
  }
  const long small = peak_kilobytes((dir / "small.dat").string());
  const long big = peak_kilobytes((dir / "big.dat").string());
  fs::remove_all(dir);
  ASSERT_GT(small, 0);
  ASSERT_GT(big, 0);
  EXPECT_LT(big - small, 16 * 1024) << small << " kB, then " << big << " kB";
}

// A file name in UTF-8 stays that name in JSON (an engineer's Tr\u00e4ger.dat
// is found again by a tool that reads it); a byte that starts no character
// (FF; C3 with no byte after it) is escaped as its code point, so the line
// stays valid JSON.
TEST(CommandLine, JsonKeepsAUtf8Name) {
  const fs::path dir = fs::temp_directory_path() /
                       ("pframe-check-utf8-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const struct {
    std::string name, in_json;
  } names[] = {{"Tr\xC3\xA4" "ger.dat", "Tr\xC3\xA4" "ger.dat"},
               {"a\xE2\x80\x93" "b.dat", "a\xE2\x80\x93" "b.dat"},  // an en dash
               {"x\xC3.dat", "x\\u00C3.dat"},
               {"y\xED\xA0\x80.dat", "y\\u00ED\\u00A0\\u0080.dat"}};
  for (const auto& n : names) {
    fs::copy_file(fixture("decimal-comma.dat"), dir / n.name);
    std::string out, err;
    check::run({"--json", (dir / n.name).string()}, out, err);
    EXPECT_NE(out.find("{\"file\":\"" + (dir / "").string() + n.in_json +
                       "\",\"line\":6,\"column\":9,"),
              std::string::npos)
        << out;
  }
  fs::remove_all(dir);
}

// The manual page: the one version of every program (the build fills it
// in; the install test reads the filled page), every check, and a rendering
// without a warning where man is installed.
TEST(Manual, VersionChecksAndRendering) {
  const std::string page = slurp(kRoot / "man" / "pframe-check.1");
  EXPECT_NE(page.find("\"pframe @PROJECT_VERSION@\""), std::string::npos);
  for (const audit::Rule& r : audit::rules()) {
    std::string name;
    for (const char c : r.name)
      name += c == '-' ? std::string("\\-") : std::string(1, c);
    EXPECT_NE(page.find(".B " + name + "\n"), std::string::npos) << r.name;
  }
  for (const char* section :
       {".SH NAME", ".SH SYNOPSIS", ".SH DESCRIPTION", ".SH CHECKS",
        ".SH OUTPUT", ".SH EXIT STATUS", ".SH EXAMPLES", ".SH SEE ALSO"})
    EXPECT_NE(page.find(section), std::string::npos) << section;
  if (std::system("command -v man >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "no man";
  const std::string command = "LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l '" +
                              (kRoot / "man" / "pframe-check.1").string() +
                              "' 2>&1 >/dev/null";
  std::FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string warnings;
  char buffer[256];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    warnings.append(buffer, n);
  EXPECT_EQ(pclose(pipe), 0);
  EXPECT_EQ(warnings, "");
}

// The checker's guide, where its example run and its table of checks stand.
const fs::path kGuide = kRoot / "docs" / "pframe-check.md";

// The guide's example run is what the program prints, run from the root.
TEST(Guide, ExampleRunAsShown) {
  const std::string guide = slurp(kGuide);
  const std::string command = "$ pframe-check ";
  const std::size_t start = guide.find(command + "check/tests/fixtures/");
  ASSERT_NE(start, std::string::npos);
  const std::size_t words_end = guide.find('\n', start);
  const std::size_t status_at = guide.find("$ echo $?\n", words_end);
  ASSERT_NE(status_at, std::string::npos);
  std::vector<std::string> words;
  std::istringstream in(guide.substr(start + command.size(),
                                     words_end - start - command.size()));
  for (std::string w; in >> w;) words.push_back((kRoot / w).string());
  std::string out, err;
  const int status = check::run(words, out, err);
  // The program names the files as it was given them: here from the root.
  const std::string shown =
      guide.substr(words_end + 1, status_at - words_end - 1);
  std::string expected;
  std::istringstream lines(shown);
  for (std::string line; std::getline(lines, line);)
    expected +=
        (line.rfind("check/", 0) == 0 ? (kRoot / line).string() : line) + "\n";
  EXPECT_EQ(out, expected);
  EXPECT_EQ(std::to_string(status), guide.substr(status_at + 10, 1));
}

// The guide's table of checks is the table of rules: one row per rule, in
// order, with its name, severity, pframe's code and what it checks. The
// table may stand in parts, in the README and the documents of docs/, each
// part a run of the rules in order; they are read wherever they stand.
TEST(Guide, TableOfChecksIsTheTableOfRules) {
  const std::string header = "| check | severity | code | what it finds |";
  std::vector<fs::path> documents = {kRoot / "README.md"};
  if (fs::is_directory(kRoot / "docs"))
    for (const auto& e : fs::directory_iterator(kRoot / "docs"))
      if (e.path().extension() == ".md") documents.push_back(e.path());
  // Each part, at the place in the table of rules of its first row.
  const auto place_of = [](const std::string& row) {
    std::size_t k = 0;
    for (const audit::Rule& r : audit::rules()) {
      if (row.rfind("| `" + std::string(r.name) + "` |", 0) == 0) return k;
      ++k;
    }
    return k;
  };
  std::vector<std::pair<std::size_t, std::vector<std::string>>> parts;
  for (const fs::path& p : documents) {
    std::istringstream lines(slurp(p));
    for (std::string line; std::getline(lines, line);) {
      if (line != header) continue;
      std::getline(lines, line);  // rule
      std::vector<std::string> part;
      while (std::getline(lines, line) && line.rfind("| ", 0) == 0) part.push_back(line);
      if (!part.empty()) parts.emplace_back(place_of(part.front()), part);
    }
  }
  std::sort(parts.begin(), parts.end());
  std::vector<std::string> rows;
  for (const auto& part : parts) rows.insert(rows.end(), part.second.begin(), part.second.end());
  ASSERT_FALSE(rows.empty()) << "no table of checks";
  std::size_t k = 0;
  for (const audit::Rule& r : audit::rules()) {
    ASSERT_LT(k, rows.size()) << "no row for " << r.name;
    const std::string expected = "| `" + std::string(r.name) + "` | " +
                                 severity_name(r.severity) + " | " +
                                 (r.code != 0 ? std::to_string(r.code) : "") +
                                 " | " + std::string(r.checks) + " |";
    EXPECT_EQ(rows[k++], expected);
  }
  EXPECT_EQ(k, rows.size()) << "a row with no rule: " << rows[std::min(k, rows.size() - 1)];
}

}  // namespace
