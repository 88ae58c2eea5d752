// Traversal of a format text for one output statement.
//
// The scanner walks the format from one data descriptor to the next. On the
// way it carries out literals, X positionings and slashes, re-enters groups
// with repetitions left, and reverts at the outer parenthesis, all through a
// FormatOutput that only places text and ends records. What the data
// descriptor does with an item is the caller's business.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "recio/codes.h"

namespace recio::format {

// Outer parentheses are level 1.
inline constexpr int kMaxLevels = 8;
// Counts, widths and digits above this are malformed: no format needs them,
// and the bound keeps every field and count arithmetic small.
inline constexpr int kMaxNumber = 32767;

// Where the scan places characters and ends records.
class FormatOutput {
 public:
  virtual void place(std::string_view text) = 0;
  virtual void place_blanks(int count) = 0;
  virtual void end_record() = 0;
  // Ends the statement with a "Data format" error; must not return.
  [[noreturn]] virtual void fail(int code) = 0;

 protected:
  ~FormatOutput() = default;
};

struct DataDescriptor {
  char kind = 0;           // 'I', 'F', 'E' or 'A'
  int width = 0;           // 0 only for A without a width
  int digits = 0;          // d of F and E
  int exponent_digits = 2; // e of E
  // Not the scanner's: the writer's key of the descriptor's fields, kept
  // with a descriptor it replays (0 in every descriptor the scanner makes).
  std::uint64_t field_key = 0;
  bool operator==(const DataDescriptor&) const = default;
};

class FormatScanner {
 public:
  explicit FormatScanner(FormatOutput& output) : output_(output) {}

  // Starts a statement on `text`; the scan stops at the outer ")" and never
  // reads beyond the view. A text without a leading "(" fails here.
  void begin(std::string_view text);

  // The descriptor for the next item, after the literals, positionings,
  // slashes and reversions before it have been carried out; nullptr when the
  // outer ")" is reached and the format cannot serve an item (no data
  // descriptor in it).
  const DataDescriptor* next_data_descriptor() { return scan(false); }

  // The end of the statement: stops at once if the current descriptor has
  // repetitions left, else carries out what precedes the next data
  // descriptor or the outer ")" (never reverting). The caller finishes the
  // record in progress.
  void end_statement() { scan(true); }

  struct Level {
    std::size_t start = 0;  // just after its "("
    int remaining = 1;
    int count = 1;
    bool operator==(const Level&) const = default;
  };

  // Everything the scan of one statement keeps between two requests. Two
  // equal states on the same text go on alike, whatever led to them.
  struct State {
    std::size_t position = 0;
    int level = 1;
    Level levels[kMaxLevels + 1];  // [1..level] in use, the rest cleared

    DataDescriptor current;
    int current_left = 0;  // repetitions of current not yet used

    std::size_t revert_start = 0;
    int revert_level = 1;
    int revert_count = 1;

    bool met_any = false;       // a data descriptor anywhere so far
    bool met_in_group = false;  // one since the current level-2 group opened
    bool operator==(const State&) const = default;
  };

  // The state between requests, levels above the current one cleared.
  State state() const;
  // Goes on with a statement on `text` from a state that state() gave on
  // the same text.
  void resume(std::string_view text, const State& state);

 private:
  const DataDescriptor* scan(bool at_end);
  void read_data_descriptor(char kind);
  void place_literal();
  // The next character that is not a blank, '\0' at the end of the text.
  char look();
  bool at_digit();
  // An unsigned number (blanks inside ignored); fails when there is none.
  int read_number();

  FormatOutput& output_;
  std::string_view text_;
  State s_;
};

}  // namespace recio::format
