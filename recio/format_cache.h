// What the scanner did with a format text, kept for the next statement on
// the same text.
//
// The scan of a statement is a walk from state to state of the scanner:
// from a state, a request for the next data descriptor (or the end of the
// statement) carries out the same literals, positionings and record ends
// and reaches the same state and descriptor, whatever the items are, since
// the scanner never sees them. So the first time the scanner walks a step
// the writer records what it placed and where it arrived; later statements
// on the same text replay the step, and go back to the scanner at the first
// step it has not walked yet. Nothing is interpreted here: every step kept
// is one the scanner itself took, faults included (a step that fails is
// never kept, so it fails again from the scanner).
//
// Everything is in fixed arrays; a full cache empties itself at the start
// of a statement, and a text too long for it is scanned afresh every time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "recio/format_scanner.h"

namespace recio::format {

class FormatCache {
 public:
  // Longest format text kept; the system's longest is 104 characters.
  static constexpr std::size_t kTextMax = 160;
  static constexpr int kTexts = 48;
  static constexpr int kStates = 768;
  static constexpr int kActions = 4096;
  static constexpr int kBuckets = 8;
  static constexpr int kPieces = 1024;
  // A piece is copied whole, in one fixed-size copy.
  static constexpr int kPieceChars = 16;

  // One thing a step does: place text of the format (offset, length), place
  // one apostrophe, place blanks (count), end the record.
  struct Action {
    enum Kind : std::uint8_t { kText, kApostrophe, kBlanks, kEndRecord } kind;
    std::uint16_t offset;
    std::uint16_t length;  // or the count of blanks
  };

  // What a kept step places, laid out for replay: runs of at most
  // kPieceChars characters, each followed by the end of its record or not.
  // A step whose pieces do not fit the cache's room for them is replayed
  // action by action.
  struct Piece {
    char chars[kPieceChars];  // the run, then anything
    std::uint8_t length;
    bool ends_record;
  };

  struct Step {
    bool known = false;
    int first_action = 0;
    int action_count = 0;
    int first_piece = 0;
    int piece_count = -1;  // -1: not laid out
  };

  // A state of the scanner in a few bytes: every position lies in a text
  // of at most kTextMax characters, every count and width below 2^16.
  struct PackedState {
    std::uint8_t bytes[64];
    bool operator==(const PackedState&) const = default;
    // Equal states have equal hashes: the search compares these first.
    std::uint64_t hash() const;
  };
  static PackedState pack(const FormatScanner::State& state);
  static FormatScanner::State unpack(const PackedState& packed);

  // A state of the scanner between requests, with no repetition of the
  // current descriptor left, and the steps out of it.
  struct Node {
    int entry = -1;
    PackedState state;
    std::uint64_t state_hash = 0;
    Step next;                    // a request for a descriptor
    bool has_descriptor = false;  // false: the format serves no item
    DataDescriptor descriptor;
    int repetitions = 0;          // further items the descriptor serves
    int successor = -1;           // the node after those repetitions
    Step end;                     // the end of the statement
    std::int16_t previous_in_bucket;  // the text's node made before in its bucket, -1 for none
  };

  // The text's entry, made if needed; -1 when the text is not kept. Empties
  // the cache first when it is full.
  int find(std::string_view text);
  const char* text(int entry) const { return entries_[entry].text; }

  // Statements begun on the text so far, this one included, counted up to
  // 2. A text is kept from its second statement on: most texts the system
  // writes serve one statement each, and keeping their steps would cost
  // more than scanning them.
  int uses(int entry) const { return entries_[entry].uses; }

  // The node the statement starts from, -1 until a begin has succeeded.
  int start(int entry) const { return entries_[entry].start; }
  // The node of `state` in the entry, made if needed; -1 when full.
  int node_of(int entry, const FormatScanner::State& state);
  void set_start(int entry, int node) { entries_[entry].start = node; }

  Node& node(int index) { return nodes_[index].node; }
  const Action& action(int index) const { return actions_[index]; }
  const Piece& piece(int index) const { return pieces_[index]; }

  // Recording a step: actions go after the last kept one; keep() makes
  // them the step's, and a step never kept is dropped by the next one.
  void start_recording() { recorded_ = kept_; }
  // False when the actions no longer fit.
  bool record(const Action& action);
  // Keeps the step recorded on the entry's text, laid out where it fits.
  void keep(Step& step, int entry);

  void clear();

 private:
  bool lay_out(Step& step, int entry);

  // Set in full when made.
  struct Entry {
    const char* pointer;
    std::size_t length;
    char text[kTextMax];
    int uses;
    int start;
    // The text's nodes by the hash of their state: the newest of each
    // bucket, -1 for none.
    std::int16_t buckets[kBuckets];
  };

  // Room for a node, made when first used: a cache that is never used costs
  // nothing, and a static one starts as zero pages, with nothing to run at
  // the start of the program.
  // The cache is constant-initialized to zero bytes, so it lies in
  // untouched pages until a text is kept.
  union NodeSlot {
    constexpr NodeSlot() : unused() {}
    char unused;
    Node node;
  };

  // The counts first, the pieces beside them, then the small tables and
  // the nodes from the start of a page: a run that keeps a few texts
  // touches a few pages of the cache, not one for each table.
  int entry_count_ = 0;
  int node_count_ = 0;
  int kept_ = 0;      // actions of kept steps
  int recorded_ = 0;  // actions recorded so far, kept or not
  int last_found_ = 0;  // the entry find() gave last
  int piece_count_ = 0;
  Piece pieces_[kPieces]{};
  Entry entries_[kTexts]{};
  // The actions of the steps not laid out as pieces, and of the step being
  // recorded.
  Action actions_[kActions]{};
  alignas(4096)   NodeSlot nodes_[kStates];
};

// The program's cache of the system's format texts, which are constants:
// each is scanned once.
FormatCache& program_cache();

}  // namespace recio::format
