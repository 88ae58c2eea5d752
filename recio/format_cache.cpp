// The format cache: recording the steps of the scanner by state, and
// replaying them for later statements on the same format text.
#include "recio/format_cache.h"

#include <cstring>

namespace recio::format {

namespace {

// Defined here, apart from every other object: the page its nodes start
// on moves nothing else onto a page of its own.
constinit FormatCache cache{};

}  // namespace

FormatCache& program_cache() { return cache; }

void FormatCache::clear() {
  entry_count_ = 0;
  node_count_ = 0;
  kept_ = recorded_ = 0;
  piece_count_ = 0;
}

// The same pointer with other contents (a buffer used again) is another
// text: the contents decide, the pointer only finds the candidate fast.
// At most one entry holds a text at its pointer, so the one found last,
// asked first (a table's line goes to the console, then to the file, on
// the same text), is the one the search would find.
int FormatCache::find(std::string_view text) {
  if (text.size() > kTextMax) return -1;
  const auto holds = [&](const Entry& entry) {
    return entry.pointer == text.data() && entry.length == text.size() &&
           std::memcmp(entry.text, text.data(), text.size()) == 0;
  };
  if (last_found_ < entry_count_ && holds(entries_[last_found_])) {
    if (entries_[last_found_].uses < 2) ++entries_[last_found_].uses;
    return last_found_;
  }
  for (int e = 0; e < entry_count_; ++e) {
    if (holds(entries_[e])) {
      if (entries_[e].uses < 2) ++entries_[e].uses;  // only "once" or "again" counts
      return last_found_ = e;
    }
  }
  if (entry_count_ == kTexts || node_count_ > kStates - 8 || kept_ > kActions - 64 ||
      piece_count_ > kPieces - 64)
    clear();
  Entry& entry = entries_[entry_count_];
  entry.pointer = text.data();
  entry.length = text.size();
  if (!text.empty()) std::memcpy(entry.text, text.data(), text.size());
  entry.uses = 1;
  entry.start = -1;
  for (std::int16_t& bucket : entry.buckets) bucket = -1;
  return last_found_ = entry_count_++;
}

std::uint64_t FormatCache::PackedState::hash() const {
  std::uint64_t h = 0;
  for (std::size_t at = 0; at < sizeof bytes; at += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes + at, 8);
    h = (h ^ word) * 0x9E3779B97F4A7C15u;
  }
  return h ^ (h >> 29);
}

// Only the text's nodes of the state's bucket are searched, the newest
// first: a reversion leads back to a recent state.
int FormatCache::node_of(int entry, const FormatScanner::State& unpacked) {
  const PackedState state = pack(unpacked);
  const std::uint64_t hash = state.hash();
  std::int16_t& bucket = entries_[entry].buckets[hash % kBuckets];
  for (int n = bucket; n >= 0; n = nodes_[n].node.previous_in_bucket)
    if (nodes_[n].node.state_hash == hash && nodes_[n].node.state == state) return n;
  if (node_count_ == kStates) return -1;
  const int n = node_count_++;
  Node* node = std::construct_at(&nodes_[n].node);
  node->entry = entry;
  node->state = state;
  node->state_hash = hash;
  node->previous_in_bucket = bucket;
  bucket = static_cast<std::int16_t>(n);
  return n;
}

namespace {

static_assert(FormatCache::kStates <= 32767, "a bucket holds a node's number in 16 bits");
static_assert(FormatCache::kTextMax < 256 && kMaxNumber < 65536,
              "a packed state holds positions in a byte and counts in two");
// Position and level, the levels, the descriptor and its repetitions, the
// reversion point, the two flags.
constexpr std::size_t kPackedBytes = 2 + 5 * kMaxLevels + 7 + 2 + 4 + 2;
static_assert(kPackedBytes <= sizeof(FormatCache::PackedState::bytes));

class Packer {
 public:
  explicit Packer(std::uint8_t* bytes) : p_(bytes) {}
  void byte(std::size_t value) { *p_++ = static_cast<std::uint8_t>(value); }
  void word(int value) {
    byte(static_cast<unsigned>(value) & 0xFFu);
    byte((static_cast<unsigned>(value) >> 8) & 0xFFu);
  }

 private:
  std::uint8_t* p_;
};

class Unpacker {
 public:
  explicit Unpacker(const std::uint8_t* bytes) : p_(bytes) {}
  std::uint8_t byte() { return *p_++; }
  int word() {
    const int low = byte();
    return low | (byte() << 8);
  }

 private:
  const std::uint8_t* p_;
};

}  // namespace

// The same fields in the same order both ways; the bytes left over stay 0,
// so that equal states pack into equal bytes.
FormatCache::PackedState FormatCache::pack(const FormatScanner::State& s) {
  PackedState packed{};
  Packer out(packed.bytes);
  out.byte(s.position);
  out.byte(static_cast<std::size_t>(s.level));
  for (int l = 1; l <= kMaxLevels; ++l) {
    out.byte(s.levels[l].start);
    out.word(s.levels[l].remaining);
    out.word(s.levels[l].count);
  }
  out.byte(static_cast<unsigned char>(s.current.kind));
  out.word(s.current.width);
  out.word(s.current.digits);
  out.word(s.current.exponent_digits);
  out.word(s.current_left);
  out.byte(s.revert_start);
  out.byte(static_cast<std::size_t>(s.revert_level));
  out.word(s.revert_count);
  out.byte(s.met_any ? 1 : 0);
  out.byte(s.met_in_group ? 1 : 0);
  return packed;
}

FormatScanner::State FormatCache::unpack(const PackedState& packed) {
  FormatScanner::State s;
  Unpacker in(packed.bytes);
  s.position = in.byte();
  s.level = in.byte();
  for (int l = 1; l <= kMaxLevels; ++l) {
    s.levels[l].start = in.byte();
    s.levels[l].remaining = in.word();
    s.levels[l].count = in.word();
  }
  s.current.kind = static_cast<char>(in.byte());
  s.current.width = in.word();
  s.current.digits = in.word();
  s.current.exponent_digits = in.word();
  s.current_left = in.word();
  s.revert_start = in.byte();
  s.revert_level = in.byte();
  s.revert_count = in.word();
  s.met_any = in.byte() != 0;
  s.met_in_group = in.byte() != 0;
  return s;
}

bool FormatCache::record(const Action& action) {
  if (recorded_ == kActions) return false;
  actions_[recorded_++] = action;
  return true;
}

// A step laid out as pieces leaves its actions' room to the next step.
void FormatCache::keep(Step& step, int entry) {
  step.known = true;
  step.piece_count = -1;
  if (lay_out(step, entry)) {
    recorded_ = kept_;
    return;
  }
  step.first_action = kept_;
  step.action_count = recorded_ - kept_;
  kept_ = recorded_;
}

// The characters of the recorded actions in their order, cut into pieces
// at each record end and every kPieceChars characters; the characters
// after the last record end, if any, end nothing. False, with nothing
// kept, when the pieces do not fit.
bool FormatCache::lay_out(Step& step, int entry) {
  const int first_piece = piece_count_;
  int pieces = piece_count_;
  int length = 0;  // of the piece being filled, pieces_[pieces]
  const char* text = entries_[entry].text;
  const auto close = [&](bool ends_record) {
    pieces_[pieces].length = static_cast<std::uint8_t>(length);
    pieces_[pieces].ends_record = ends_record;
    ++pieces;
    length = 0;
  };
  for (int a = kept_; a < recorded_; ++a) {
    const Action& action = actions_[a];
    if (action.kind == Action::kEndRecord) {
      if (pieces == kPieces) return false;
      close(true);
      continue;
    }
    const int count = action.kind == Action::kApostrophe ? 1 : action.length;
    for (int c = 0; c < count; ++c) {
      if (length == kPieceChars) close(false);
      if (pieces == kPieces) return false;
      pieces_[pieces].chars[length++] = action.kind == Action::kText         ? text[action.offset + c]
                                        : action.kind == Action::kApostrophe ? '\''
                                                                             : ' ';
    }
  }
  if (length > 0) close(false);
  step.first_piece = first_piece;
  step.piece_count = pieces - first_piece;
  piece_count_ = pieces;
  return true;
}

}  // namespace recio::format
