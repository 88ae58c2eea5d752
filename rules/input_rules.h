// The input rules, by family, as input_findings calls them; and the words
// they share. Private to the checker: a companion calls input_findings.
//
//   input_reader.cpp    the reader's failure, with the invisible causes of a
//                       value that does not read
//   input_refusals.cpp  the refusals of data outside the model (1301-1308),
//                       placed at the value refused
//   input_faults.cpp    the faults of the later phases, at the member, record
//                       or joint behind them
//   input_doubts.cpp    values that read but are not what a user meant: EA
//                       and EI, not-whole numbers, load types, positions,
//                       values that print as asterisks
//   input_layout.cpp    the values on the lines of a group: a line with a
//                       value too many or too few for its record, a decimal
//                       comma, two groups on one line
//   input_text.cpp      the text around the values: values the reader drops,
//                       slashes, lone CRs, mixed line ends
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frame/analysis.h"
#include "rules/findings.h"
#include "rules/file_text.h"
#include "rules/frame_checks.h"
#include "rules/layout.h"

namespace audit::input {

// A finding of the rule; `code` 0 takes the rule's own.
Finding make(RuleId rule_id, Location where, std::string message,
             int code = 0);
// A value as a message shows it: %.7g.
std::string number(double value);
// Where pframe prints numbers with status 0 for a file whose values are not
// those meant: the words that say so, "" where it stops with a report.
std::string printed_all_the_same(const Analysis& analysis);
// "1 value", "3 values".
std::string plural(int n, const char* one, const char* many);

void reader_failure(const Analysis& analysis, const Reading& reading,
                    const Layout& layout, const FileText& lines,
                    std::vector<Finding>& out);

void refusal(const Analysis& analysis, const Layout& layout,
             const FileText& text,
             std::vector<Finding>& out);

void later_fault(const Analysis& analysis, const Layout& layout,
                 const Places& places, std::vector<Finding>& out);

// Where the whole file was read.
void value_doubts(const Analysis& analysis, const Layout& layout,
                  std::vector<Finding>& out);
void field_overflows(const Layout& layout, std::vector<Finding>& out);
// Values that read and fit but that no real frame has: a radius of
// gyration against the member's length, the strain of a temperature load,
// loads that all act on held directions.
void plausibility(const Analysis& analysis, const Layout& layout,
                  std::vector<Finding>& out);

// What the families of a statement's rest tell the later ones: which rest
// an earlier family has already explained, so that one cause is named once.
// Each family takes what the earlier ones found and returns it with its own
// added; the order of the calls is the order the values pass.
struct Accounted {
  // Per statement: the line whose layout moves its values (0 where none
  // does), from record_layouts.
  std::vector<int> moved_by_line;
  // Per statement: its rest holds the next group, from groups_on_one_line.
  std::vector<bool> next_group_in_rest;
};

Accounted record_layouts(const Analysis& analysis, const Reading& reading,
                         const Layout& layout, const FileText& lines,
                         std::vector<Finding>& out);
Accounted groups_on_one_line(const Analysis& analysis, const Reading& reading,
                             const Layout& layout, Accounted so_far,
                             std::vector<Finding>& out);
void dropped_values(const Analysis& analysis, const Reading& reading,
                    const Layout& layout, const FileText& lines,
                    const Accounted& so_far, std::vector<Finding>& out);
void slashes(const Analysis& analysis, const Reading& reading,
             const Layout& layout,
             std::vector<Finding>& out);
void lone_crs(const Reading& reading, const Layout& layout,
              std::vector<Finding>& out);
void line_ends(const FileText& lines, std::vector<Finding>& out);
// Where text's first word begins, if that word reads as a number with a
// digit in it (a value, not a comment).
std::optional<std::size_t> number_word(std::string_view text);
// Whether a word follows the number at `at` (a comment that starts with a
// number: '20 kN down at joint 2').
bool word_follows(std::string_view text, std::size_t at);
// A line after the last group that starts with a value, not a comment.
bool unread_number(std::string_view line);

}  // namespace audit::input
