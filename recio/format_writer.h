// One formatted output statement at a time: begin, one transfer per item,
// end. Records are built here and handed whole to a RecordSink, so that a
// test can watch them without units or a run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "recio/format_cache.h"
#include "recio/format_scanner.h"

namespace recio::format {

// Where finished records and faults go.
class RecordSink {
 public:
  // A record of at least one character (an empty one arrives as one blank).
  virtual void put_record(const char* text, std::size_t length) = 0;
  // Where the next record may be built in place (`room` bytes, all free to
  // write), or nullptr; then put_window(length, room) takes the record
  // built there instead of put_record, and gives the window of the record
  // after it as window() would. A record put whole asks window() again.
  virtual char* window(std::size_t& room) {
    (void)room;
    return nullptr;
  }
  virtual char* put_window(std::size_t length, std::size_t& room) {
    (void)length;
    return window(room);
  }
  // Ends the statement with a "Data format" error; must not return.
  [[noreturn]] virtual void fail(int code) = 0;

 protected:
  ~RecordSink() = default;
};

// A record may be far longer than any the system writes, but not without
// bound: a format whose counts multiply into millions of characters a record
// fails instead of exhausting memory.
inline constexpr std::size_t kRecordMax = std::size_t{1} << 20;

// The fields of REALs already rendered, by value and descriptor: the
// tables of a frame repeat few distinct values (zeros above all), and a
// field found here is copied instead of rendered again. Zero bytes are an
// empty memo, so a static one costs nothing until it is used; its fields
// are laid out in the order they are first kept, so a run touches as many
// pages of them as it has distinct fields.
class FieldMemo {
 public:
  static constexpr std::size_t kWidthMax = 16;  // wider fields are rendered
  static constexpr int kEntries = 1024;

  struct Entry {
    std::uint64_t key;  // 0: empty
    char text[kWidthMax];
  };

  // Everything of the descriptor that shapes a field, 0 for a descriptor
  // whose fields the memo does not keep; with the value's bits, the key.
  static std::uint64_t descriptor_key(const DataDescriptor& d) {
    if ((d.kind != 'E' && d.kind != 'F') || d.width > static_cast<int>(kWidthMax) ||
        d.digits > 255 || d.exponent_digits > 255)
      return 0;
    // The width is at least 1, so no kept field has the key 0.
    return std::uint64_t{d.kind == 'E'} << 32 | std::uint64_t(d.width) << 33 |
           std::uint64_t(d.digits) << 38 | std::uint64_t(d.exponent_digits) << 46;
  }
  // Where the key's field is kept, or is to be kept when its key differs.
  Entry& slot(std::uint64_t key) {
    std::uint16_t& index = index_[(key * 0x9E3779B97F4A7C15u) >> (64 - kIndexBits)];
    if (index == 0) index = static_cast<std::uint16_t>(used_ < kEntries ? ++used_ : kEntries);
    return entries_[index - 1];
  }

 private:
  static constexpr int kIndexBits = 11;
  std::uint16_t index_[1 << kIndexBits];  // entry number + 1, 0 for none
  int used_;
  Entry entries_[kEntries];
};

class FormatWriter final : private FormatOutput {
 public:
  // With a cache, statements replay what the scanner did on the same text
  // before; without one, every statement is scanned afresh. With a memo,
  // REAL fields rendered before are copied. The records and faults are the
  // same either way.
  explicit FormatWriter(RecordSink& sink, FormatCache* cache = nullptr,
                        FieldMemo* memo = nullptr);

  // A new, empty record on `format`, read up to its outer ")".
  void begin(std::string_view format);
  // Each item must meet a descriptor of its kind (I; F or E; A), else the
  // statement fails with kCodeNoDescriptor.
  void write_integer(std::int32_t value);
  void write_real(float value);
  void write_text(const char* text, std::size_t length);
  // Carries out what the format still owes and passes on the last record.
  void end();

 private:
  // A descriptor of the kind, or the kNoDescriptor fault. The repetitions
  // of a cached descriptor are served here, the rest by item_descriptor().
  // Repetitions are left only on the cache.
  const DataDescriptor& descriptor_for(char kind, char other_kind) {
    const DataDescriptor* d;
    if (repeats_ > 0) {
      --repeats_;
      d = served_;
    } else {
      d = item_descriptor();
    }
    if (d == nullptr || (d->kind != kind && d->kind != other_kind)) [[unlikely]]
      fail(kCodeNoDescriptor);
    return *d;
  }
  // The descriptor of an item that no repetition serves: a kept step
  // replayed, or next_descriptor(). Sets served_key_.
  [[gnu::noinline]] const DataDescriptor* item_descriptor();
  [[gnu::noinline]] const DataDescriptor* item_descriptor_slowly();
  const DataDescriptor* next_descriptor();
  void start_recording();
  // A kept step, laid out as pieces or else action by action. A record too
  // long fails at a piece instead of at one of its actions: in the same
  // step, before the same record would have gone on.
  void replay_step(const FormatCache::Step& step) {
    if (step.piece_count < 0) [[unlikely]]
      return replay(step);
    for (int p = step.first_piece; p < step.first_piece + step.piece_count; ++p) {
      const FormatCache::Piece& piece = cache_->piece(p);
      std::memcpy(extend(piece.length), piece.chars, FormatCache::kPieceChars);
      if (piece.ends_record) put_record();
    }
  }
  void replay(const FormatCache::Step& step);
  void place(std::string_view text) override;
  void place_blanks(int count) override;
  void end_record() override;
  // Hands on the record, an empty one as one blank.
  void put_record();
  [[noreturn]] void fail(int code) override;
  [[gnu::noinline]] void render_real(float value, const DataDescriptor& d,
                                     FieldMemo::Entry* kept, std::uint64_t key);
  // Room for `count` more characters at the end of the record, and for
  // kSlack bytes after them that a fixed-size copy may overwrite. A record
  // that would grow beyond kRecordMax fails here, before the characters
  // are placed: nothing is seen of them but the fault.
  static constexpr std::size_t kSlack = FieldMemo::kWidthMax;
  static_assert(FormatCache::kPieceChars <= kSlack, "a piece is copied whole into the slack");
  char* extend(std::size_t count) {
    if (count > limit_ - size_) [[unlikely]]
      return extend_slowly(count);
    char* at = data_ + size_;
    size_ += count;
    return at;
  }
  [[gnu::noinline]] char* extend_slowly(std::size_t count);
  void grow(std::size_t count);
  // The next record starts empty, in the sink's window where it gives one.
  void open_record() { open_record(sink_.window(room_)); }
  void open_record(char* window);
  // After this many items served by the scanner alone, a statement on a
  // text the cache may keep goes on from the cache.
  static constexpr int kLiveItemsBeforeCache = 8;
  void enter_cache();
  void resume_at(int node);

  RecordSink& sink_;
  FormatScanner scanner_;
  // The record being built: in the writer itself up to the longest record
  // the system writes, on the heap beyond.
  static constexpr std::size_t kInlineRecord = 256;
  char inline_record_[kInlineRecord];
  std::unique_ptr<char[]> heap_record_;
  std::size_t heap_capacity_ = 0;
  bool in_window_ = false;  // data_ is the sink's window
  std::size_t room_ = 0;
  char* data_ = inline_record_;
  std::size_t size_ = 0;
  std::size_t capacity_ = kInlineRecord;
  // The most the record may hold without growing or failing:
  // min(capacity_ - kSlack, kRecordMax).
  std::size_t limit_ = kInlineRecord - kSlack;
  int live_items_ = 0;  // items of the statement the scanner served alone

  FormatCache* cache_;
  FieldMemo* memo_;
  std::string_view text_;
  // The statement runs on the scanner alone (no cache, a text it does not
  // keep, or a step it has no room for), or on the cache from node_.
  bool live_ = true;
  int entry_ = -1;
  int node_ = -1;
  const DataDescriptor* served_ = nullptr;  // the descriptor being repeated
  std::uint64_t served_key_ = 0;  // FieldMemo's key of the last descriptor handed out
  int repeats_ = 0;    // repetitions of it left
  bool recording_ = false;
  // The state of node unpacked_node_ (-1: none), unpacked.
  FormatScanner::State unpacked_;
  int unpacked_node_ = -1;
  bool recorded_ok_ = false;
};

}  // namespace recio::format
