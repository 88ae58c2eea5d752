// The data file as the checker sees it: the watched reading pass (each
// statement's items with their places), the file's records as the reader
// splits them, and the layout that says which group each statement read and
// what each value of it is. The input rules word their findings from these;
// every place comes from the reading pass.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rules/findings.h"
#include "rules/frame_checks.h"
#include "model/load_kinds.h"
#include "recio/recio.h"

namespace audit {

// A REAL's whole number as the analysis program takes it (truncated toward
// zero), if the INTEGER range holds it.
std::optional<std::int32_t> whole(double value);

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

// Everything the watched reading pass tells, kept in `reading`.
class Recorder final : public recio::ReadObserver {
 public:
  explicit Recorder(Reading& reading) : reading_(reading) {}
  void item(const recio::ReadItem& it) override;
  void skipped(const recio::ReadSkip& s) override;
  void failed(const recio::ReadItem& it, int code) override;

 private:
  Statement& statement(int number);
  Reading& reading_;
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
// counts are not 0; one group 8 follows for each member-load record whose
// kind reads extra values (its row of the load kinds says how many).
struct Layout {
  struct Group {
    int number = 0;       // 1 to 8; 0: a statement beyond the model's groups
    int load_record = 0;  // group 8: its member-load record
    pframe::LoadKind kind = pframe::LoadKind::kPointForce;  // group 8: its kind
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

// Where each joint's and member's data stand, for the findings about the
// frame.
Places places_of(const Layout& layout);

}  // namespace audit
