// The free-format reader behind read_begin / read_integer / read_real /
// read_end, on a seam of its own: it takes its characters and raises its
// faults through a ListInput, so that a test can feed it a string and watch
// its faults without units or a run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "recio/codes.h"
#include "recio/internal.h"

namespace recio::listread {

// The longest value text the reader keeps.
inline constexpr std::size_t kValueMax = 132;

// Where the characters of a statement come from and where its faults go.
class ListInput {
 public:
  // A byte 0..255 of the current record, detail::kEndOfRecord where the
  // record ends (the next call starts the next record), or
  // detail::kEndOfFile once the file has ended with nothing read on the
  // current record.
  virtual int next_char() = 0;
  // The bytes that follow in the input's buffer, raw: the reader may take()
  // any prefix of them that holds no LF, CR or 1A byte, as if it had read
  // them one by one with next_char. An input that lends none (the default)
  // is read a character at a time. The bytes lent stay as they are, and
  // where they are, while a statement lasts.
  virtual std::string_view lend() { return {}; }
  virtual void take(std::size_t) {}
  // Takes the record end of n bytes (LF, or CR LF) that the next byte lent
  // begins, as the next_char that gives kEndOfRecord would.
  virtual void take_record_end(std::size_t) {}
  // Ends the statement; must not return.
  [[noreturn]] virtual void fail(int error_class, int code) = 0;

 protected:
  ~ListInput() = default;
};

// What a watched statement tells, at the level of values: a watch sees every
// character through its own ListInput, so an unwatched reader pays nothing
// per character.
class ListWatch {
 public:
  enum class Item { kValue, kNull, kRepeat };
  // The last character read begins the text of the next value.
  virtual void text_starts() = 0;
  // The text ends; with_last: the last character read belongs to it (a
  // comma or slash that is a null's whole text, a closing parenthesis).
  virtual void text_ends(bool with_last) = 0;
  // An item received its value (or a null). after_slash: a null that the
  // slash gave, not the last text.
  virtual void item(Item kind, bool repeated_null, bool integer, double value,
                    bool after_slash) = 0;
  // end(): the characters read from now on are skipped, up to skip_ends.
  virtual void skip_starts() = 0;
  virtual void skip_ends() = 0;
  virtual void statement_begins() = 0;
  // The statement is about to fail with `code`.
  virtual void failed(int code, bool integer) = 0;

 protected:
  ~ListWatch() = default;
};

// One free-format input statement at a time. Holds no memory beyond its
// fixed value buffer.
class ListReader {
 public:
  explicit ListReader(ListInput& input, ListWatch* watch = nullptr)
      : input_(input), watch_(watch) {}

  // A statement that a fault left unfinished is dropped, not ended: the
  // next begins where the input stands, which may be before the values that
  // statement read whole.
  void begin();
  // A null leaves the variable unchanged.
  void read_integer(std::int32_t& variable);
  void read_real(float& variable);
  // Skips the rest of the current record, unless the last character read
  // was the end of a record.
  void end();

 private:
  enum class Separator { kBlank, kComma, kSlash };
  // kEnclosed: written in parentheses, so never a null even when empty.
  enum class Value { kNull, kPlain, kQuoted, kEnclosed };

  void reset();
  Value next_value();
  Value scan_value();
  bool scan_plain(bool repeat);
  enum class Lent { kRefused, kNull, kValue };
  bool lent_ahead() const;
  template <class Scan>
  Lent read_lent(Scan scan);
  void settle();
  [[gnu::noinline]] void read_integer_slowly(std::int32_t& variable);
  [[gnu::noinline]] void read_real_slowly(float& variable);
  bool skip_plain();
  void scan_quoted();
  void scan_parenthesised();
  void keep(int c);
  [[noreturn]] void fail(int error_class, int code);
  void tell(ListWatch::Item kind, bool integer, double value);

  ListInput& input_;
  ListWatch* watch_;
  bool from_repeat_ = false;  // the last next_value served a repeat count
  bool integer_ = false;      // the item being read is an INTEGER
  char text_[kValueMax];
  std::size_t length_ = 0;
  int long_value_code_ = 0;  // the item's "Data format" code
  Separator separator_ = Separator::kComma;
  Value repeated_ = Value::kNull;
  std::int32_t repeats_owed_ = 0;
  bool repeat_to_end_ = false;  // a count of 0 or less: every remaining item
  bool at_record_end_ = false;
  // Within a statement, the lent bytes not yet read, and how many read
  // before them the input has still to be told of: a value read whole takes
  // its bytes only at a record end, at the end of the statement, or before
  // the byte loop reads.
  std::string_view lent_;
  std::size_t untaken_ = 0;
};

// The INTEGER rules: optional sign, then decimal digits or r#digits (r from
// 2 to 36), magnitude at most 2147483647. A sign alone reads 0; an empty
// text, like anything else, is false.
bool parse_integer(const char* text, std::size_t length, std::int32_t& value);

// The REAL rules, up to the double that is then rounded to single. False for
// a syntax error or a magnitude above the single range.
bool parse_real(const char* text, std::size_t length, double& value);

// parse_real for the texts most data files hold (a sign, at most 15
// digits with or without a point, an exponent that keeps the
// power of ten within 10^22): the same double by one exact operation. False
// for every other text, which parse_real then reads.
bool parse_real_plain(const char* text, std::size_t length, double& value);

}  // namespace recio::listread
