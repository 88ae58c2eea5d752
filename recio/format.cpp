// Formatted output statements: the format writer on the units.
#include <bit>
#include <cstdlib>
#include <cstring>

#include "recio/format_writer.h"
#include "recio/internal.h"
#include "recio/recio.h"
#include "recio/render.h"

namespace recio {
namespace format {

FormatWriter::FormatWriter(RecordSink& sink, FormatCache* cache, FieldMemo* memo)
    : sink_(sink), scanner_(*this), cache_(cache), memo_(memo) {}


// The system's longest record is 75 characters; a longer one still goes out
// whole, the record growing for it.
void FormatWriter::grow(std::size_t count) {
  std::size_t capacity = capacity_ * 2;
  while (capacity - size_ < count) capacity *= 2;
  std::unique_ptr<char[]> bigger(new char[capacity]);
  std::memcpy(bigger.get(), data_, size_);
  heap_record_ = std::move(bigger);
  data_ = heap_record_.get();
  capacity_ = heap_capacity_ = capacity;
  in_window_ = false;
  limit_ = capacity_ - kSlack < kRecordMax ? capacity_ - kSlack : kRecordMax;
}

// A window smaller than the writer's own record is not taken: a record
// that outgrows it then grows as one in the writer would.
void FormatWriter::open_record(char* window) {
  size_ = 0;
  if (window != nullptr && room_ >= kInlineRecord) {
    data_ = window;
    capacity_ = room_;
    in_window_ = true;
  } else if (heap_record_ != nullptr) {
    data_ = heap_record_.get();
    capacity_ = heap_capacity_;
    in_window_ = false;
  } else {
    data_ = inline_record_;
    capacity_ = kInlineRecord;
    in_window_ = false;
  }
  limit_ = capacity_ - kSlack < kRecordMax ? capacity_ - kSlack : kRecordMax;
}

char* FormatWriter::extend_slowly(std::size_t count) {
  if (count > kRecordMax - size_) fail(kCodeRecordTooLong);
  if (count + kSlack > capacity_ - size_) grow(count + kSlack);
  char* at = data_ + size_;
  size_ += count;
  return at;
}

void FormatWriter::begin(std::string_view format) {
  open_record();
  text_ = format;
  live_ = true;
  live_items_ = 0;
  repeats_ = 0;
  recording_ = false;  // a fault may have ended the last statement midway
  unpacked_node_ = -1;  // the cache may empty itself
  entry_ = cache_ != nullptr ? cache_->find(format) : -1;
  if (entry_ < 0 || cache_->uses(entry_) == 1) return scanner_.begin(format);
  if (cache_->start(entry_) >= 0) {
    node_ = cache_->start(entry_);
    live_ = false;
    return;
  }
  scanner_.begin(format);  // a text without "(" fails here, and is not kept
  node_ = cache_->node_of(entry_, scanner_.state());
  if (node_ < 0) return;
  cache_->set_start(entry_, node_);
  live_ = false;
}

void FormatWriter::start_recording() {
  cache_->start_recording();
  recording_ = true;
  recorded_ok_ = true;
}

// A text used once is scanned rather than kept, unless its one statement
// is long: from a state between two descriptors, the rest of it goes on
// from the cache, as a second statement on the text would.
void FormatWriter::enter_cache() {
  FormatScanner::State state = scanner_.state();
  if (state.current_left != 0) return;
  const int node = cache_->node_of(entry_, state);
  if (node < 0) return;
  node_ = node;
  live_ = false;
  unpacked_ = state;
  unpacked_node_ = node;
}

// The scanner goes on from a node's state: the one it left last is at
// hand unpacked, as a long statement's next unknown step mostly starts
// where the last one ended.
void FormatWriter::resume_at(int node) {
  if (node == unpacked_node_) {
    scanner_.resume(text_, unpacked_);
  } else {
    scanner_.resume(text_, FormatCache::unpack(cache_->node(node).state));
  }
}

// Most steps place nothing, or a few characters and end no record: those
// are carried out here, with nothing to call, and the rest in
// item_descriptor_slowly().
const DataDescriptor* FormatWriter::item_descriptor() {
  if (!live_) {
    const FormatCache::Node& n = cache_->node(node_);
    const int pieces = n.next.piece_count;  // -1 for a step not kept or not laid out
    bool easy = pieces == 0;
    if (pieces == 1) {
      const FormatCache::Piece& piece = cache_->piece(n.next.first_piece);
      if (!piece.ends_record && piece.length <= limit_ - size_) {
        std::memcpy(data_ + size_, piece.chars, FormatCache::kPieceChars);
        size_ += piece.length;
        easy = true;
      }
    }
    // A slash and what follows it: the record ends, and the next begins
    // with a few characters.
    if (pieces == 2) {
      const FormatCache::Piece& end = cache_->piece(n.next.first_piece);
      const FormatCache::Piece& next = cache_->piece(n.next.first_piece + 1);
      if (end.length == 0 && end.ends_record && !next.ends_record) {
        put_record();
        std::memcpy(extend(next.length), next.chars, FormatCache::kPieceChars);
        easy = true;
      }
    }
    if (easy) {
      repeats_ = n.repetitions;
      served_ = n.has_descriptor ? &n.descriptor : nullptr;
      served_key_ = n.descriptor.field_key;
      node_ = n.successor;
      return served_;
    }
  }
  return item_descriptor_slowly();
}

const DataDescriptor* FormatWriter::item_descriptor_slowly() {
  if (!live_) {
    FormatCache::Node& n = cache_->node(node_);
    if (n.next.known) {
      replay_step(n.next);
      repeats_ = n.repetitions;
      served_ = n.has_descriptor ? &n.descriptor : nullptr;
      served_key_ = n.descriptor.field_key;
      node_ = n.successor;
      return served_;
    }
  }
  const DataDescriptor* d = next_descriptor();
  served_key_ = d != nullptr ? FieldMemo::descriptor_key(*d) : 0;
  return d;
}

// The scanner's steps, from the cache where it has walked them before.
const DataDescriptor* FormatWriter::next_descriptor() {
  if (live_) {
    const DataDescriptor* d = scanner_.next_data_descriptor();
    if (entry_ >= 0 && ++live_items_ >= kLiveItemsBeforeCache && d != nullptr) enter_cache();
    return d;
  }
  FormatCache::Node& n = cache_->node(node_);
  if (n.next.known) {
    replay(n.next);
  } else {
    resume_at(node_);
    start_recording();
    const DataDescriptor* d = scanner_.next_data_descriptor();
    recording_ = false;
    FormatScanner::State after = scanner_.state();
    const int repetitions = after.current_left;
    after.current_left = 0;
    const int successor = recorded_ok_ ? cache_->node_of(entry_, after) : -1;
    if (successor < 0) {  // the scanner goes on alone, where it stands
      live_ = true;
      return d;
    }
    unpacked_ = after;
    unpacked_node_ = successor;
    n.has_descriptor = d != nullptr;
    if (d != nullptr) {
      n.descriptor = *d;
      n.descriptor.field_key = FieldMemo::descriptor_key(*d);
    }
    n.repetitions = repetitions;
    n.successor = successor;
    cache_->keep(n.next, entry_);
  }
  repeats_ = n.repetitions;
  served_ = n.has_descriptor ? &n.descriptor : nullptr;
  node_ = n.successor;
  return served_;
}

// What place(), place_blanks() and end_record() do when nothing is being
// recorded, as nothing is while a step is replayed.
void FormatWriter::replay(const FormatCache::Step& step) {
  const char* text = cache_->text(entry_);
  for (int a = step.first_action; a < step.first_action + step.action_count; ++a) {
    const FormatCache::Action& action = cache_->action(a);
    switch (action.kind) {
      case FormatCache::Action::kText:
        if (action.length > 0) std::memcpy(extend(action.length), text + action.offset, action.length);
        break;
      case FormatCache::Action::kApostrophe:
        *extend(1) = '\'';
        break;
      case FormatCache::Action::kBlanks:
        // A few blanks are one fixed-size copy into the slack.
        if (action.length <= 8) {
          std::memcpy(extend(action.length), "        ", 8);
        } else {
          std::memset(extend(action.length), ' ', action.length);
        }
        break;
      case FormatCache::Action::kEndRecord:
        put_record();
        break;
    }
  }
}

// Every I, F and E descriptor has a width of at least 1; a narrow field's
// blanks may fill the slack after it.
void FormatWriter::write_integer(std::int32_t value) {
  const DataDescriptor& d = descriptor_for('I', 'I');
  char* const field = extend(static_cast<std::size_t>(d.width));
  if (d.width <= render::kSlackField) {
    render::render_integer_in_slack(value, d.width, field);
  } else {
    render::render_integer_to(value, d.width, field);
  }
}

// The key of a descriptor replayed from the cache is kept with it; the
// scanner's are worked out as the scanner hands them out.
void FormatWriter::write_real(float value) {
  const DataDescriptor& d = descriptor_for('F', 'E');
  if (memo_ != nullptr) {
    const std::uint64_t of_descriptor = served_key_;
    if (of_descriptor != 0) {
      const std::uint64_t key = of_descriptor | std::bit_cast<std::uint32_t>(value);
      FieldMemo::Entry& kept = memo_->slot(key);
      // A kept field is at most kWidthMax wide: its whole text is copied,
      // what lies beyond the width falling in the slack after the field.
      if (kept.key == key) {
        std::memcpy(extend(static_cast<std::size_t>(d.width)), kept.text, FieldMemo::kWidthMax);
        return;
      }
      return render_real(value, d, &kept, key);
    }
  }
  render_real(value, d, nullptr, 0);
}

void FormatWriter::render_real(float value, const DataDescriptor& d, FieldMemo::Entry* kept,
                               std::uint64_t key) {
  char* field = extend(static_cast<std::size_t>(d.width));
  if (d.kind == 'F') {
    render::render_fixed_to(value, d.width, d.digits, field);
  } else {
    render::render_exponent_to(value, d.width, d.digits, d.exponent_digits, field);
  }
  if (kept != nullptr) {
    kept->key = key;
    std::memcpy(kept->text, field, FieldMemo::kWidthMax);
  }
}

void FormatWriter::write_text(const char* text, std::size_t length) {
  const DataDescriptor& d = descriptor_for('A', 'A');
  const std::size_t size = d.width <= 0 ? length : static_cast<std::size_t>(d.width);
  render::render_text_to(text, length, d.width, extend(size));
}

void FormatWriter::end() {
  if (live_) {
    scanner_.end_statement();
  } else if (repeats_ == 0) {  // with repetitions left it stops at once
    FormatCache::Node& n = cache_->node(node_);
    if (n.end.known) {
      replay_step(n.end);
    } else {
      resume_at(node_);
      start_recording();
      scanner_.end_statement();
      recording_ = false;
      if (recorded_ok_) cache_->keep(n.end, entry_);
    }
  }
  end_record();
}

// While the scanner walks a step for the cache, what it places is noted:
// text by its place in the format, so that the kept copy can serve it.
void FormatWriter::place(std::string_view text) {
  if (recording_) {
    const char* start = text_.data();
    FormatCache::Action action{};
    if (!text.empty() && text.data() >= start && text.data() + text.size() <= start + text_.size()) {
      action = {FormatCache::Action::kText, static_cast<std::uint16_t>(text.data() - start),
                static_cast<std::uint16_t>(text.size())};
    } else if (text == "'") {
      action.kind = FormatCache::Action::kApostrophe;
    } else if (text.empty()) {
      action = {FormatCache::Action::kText, 0, 0};
    } else {
      recorded_ok_ = false;
    }
    if (recorded_ok_) recorded_ok_ = cache_->record(action);
  }
  if (!text.empty()) std::memcpy(extend(text.size()), text.data(), text.size());
}

void FormatWriter::place_blanks(int count) {
  if (recording_ && recorded_ok_)
    recorded_ok_ = cache_->record(
        {FormatCache::Action::kBlanks, 0, static_cast<std::uint16_t>(count)});
  if (count > 0) std::memset(extend(static_cast<std::size_t>(count)), ' ', static_cast<std::size_t>(count));
}


void FormatWriter::end_record() {
  if (recording_ && recorded_ok_)
    recorded_ok_ = cache_->record({FormatCache::Action::kEndRecord, 0, 0});
  put_record();
}

void FormatWriter::put_record() {
  if (size_ == 0) *extend(1) = ' ';
  if (in_window_) {
    open_record(sink_.put_window(size_, room_));
  } else {
    sink_.put_record(data_, size_);
    open_record();
  }
}

// The call through the sink is not known to end here; a sink that returned
// would leave an item without a descriptor.
void FormatWriter::fail(int code) {
  sink_.fail(code);
  std::abort();
}

}  // namespace format

namespace {

class UnitSink final : public format::RecordSink {
 public:
  int unit = 0;
  void put_record(const char* text, std::size_t length) override {
    detail::put_record(unit, text, length);
  }
  char* window(std::size_t& room) override { return detail::record_window(unit, room); }
  char* put_window(std::size_t length, std::size_t& room) override {
    return detail::put_window(unit, length, room);
  }
  [[noreturn]] void fail(int code) override { fail_io(kDataFormat, code, unit); }
};

UnitSink unit_sink;
constinit format::FieldMemo field_memo{};
format::FormatWriter writer(unit_sink, &format::program_cache(), &field_memo);

}  // namespace

void write_begin(int unit, const char* format) {
  detail::note_statement(unit, detail::kOperationWrite);
  unit_sink.unit = unit;
  writer.begin(format != nullptr ? std::string_view(format) : std::string_view());
}

void write_integer(std::int32_t value) {
  writer.write_integer(value);
}

void write_real(float value) {
  writer.write_real(value);
}

void write_text(const char* text, std::size_t length) {
  writer.write_text(text, length);
}

void write_end() { writer.end(); }

}  // namespace recio
