// The checks of the data file as input: the faults of the analysis program's
// reading and of its refusals of data outside the model, placed at the value
// concerned, and the doubts about values that read but are not what a user
// meant. Every place comes from the watched reading pass.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "audit/analysis.h"
#include "audit/findings.h"
#include "audit/frame_checks.h"
#include "recio/recio.h"

namespace audit {

// Text from the file for a message: in apostrophes, every byte outside
// printable ASCII written as \xNN.
std::string quoted(std::string_view text);

// One item of a statement as the reader gave it.
struct Item {
  int statement = 0, index = 0;
  bool integer = false;
  recio::ReadKind kind = recio::ReadKind::kValue;
  bool repeated_null = false;
  Location where;
  std::string text;
  double value = 0;
};

struct Statement {
  std::vector<Item> items;
  std::string skipped;  // the rest of its last record, "" when none
  Location skipped_at;
};

struct ReadFailure {
  Item item;  // the item that received nothing, with the text read of it
  int code = 0;
};

// The watched reading pass: statements in order, and where it stopped.
struct Reading {
  std::vector<Statement> statements;
  std::optional<ReadFailure> failure;
};

// The records of the file as the reader splits them (LF or CR LF ends one,
// the byte 1A ends the file), for quoting lines and for the lines that no
// statement reads.
enum class LineEnd { kCrLf, kLf, kNone };
struct Lines {
  std::vector<std::string_view> text;  // views into the file's bytes
  std::vector<LineEnd> ending;
  Location past_end;
};
Lines split_records(std::string_view bytes);

// Which group each statement read. Groups 6 and 7 stand only where their
// counts are not 0; one group 8 follows for each member-load record of type
// 7 or 8.
struct Layout {
  struct Group {
    int number = 0;       // 1 to 8; 0: a statement beyond the model's groups
    int load_record = 0;  // group 8: its member-load record
    int load_type = 0;    // group 8: 7 or 8
  };
  std::vector<Group> groups;  // per statement
  // The counts of group 1 where it read: MI, MJ, PI, PJ, PN.
  bool counts_read = false;
  int MI = 0, MJ = 0, PI = 0, PJ = 0, PN = 0;
  // Statement of each group 1..7 (0 where it was not read).
  int statement_of[8] = {};
  const Reading* reading = nullptr;

  // The item of group `group` at 1-based `index`, nullptr where it was not
  // read.
  const Item* item(int group, int index) const;
  // "group 2, joint 3, code in y" and the like; `index` 1-based.
  std::string describe(int group, int index, int statement = 0) const;
  // How many values the group asks for.
  int values_needed(int group, int statement) const;
};
Layout lay_out(const Reading& reading);

Places places_of(const Layout& layout);

// Appends the findings of the input rules.
void input_findings(const Analysis& analysis, const Reading& reading,
                    const Layout& layout, const Lines& lines,
                    std::vector<Finding>& findings);

}  // namespace audit
