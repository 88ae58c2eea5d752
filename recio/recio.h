// The record I/O layer: formatted output statements, free-format input
// statements, units and the console, and the faults that end a run.
//
// Every statement is begin, one transfer per item in list order, end. Only one
// statement is active at a time (the run has one thread). A fault never returns:
// it unwinds to run(), which writes the report and performs the end of run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "recio/codes.h"

namespace recio {

// Where a run meets the outside world. A test hands in descriptors of its own.
struct Environment {
  int input_fd = 0;       // typed lines (the keyboard)
  int output_fd = 1;      // the screen: prompts, trace, tables, reports
  int error_fd = 2;       // the ERR device
  int report_fd = -1;     // where a fault's report goes; -1: output_fd
  int directory_fd = -100;  // relative names open here; -100 is AT_FDCWD
  std::vector<std::string> words;  // command-line words after the program name
};

// The fault that ended a run, as its report lays it out.
struct Fault {
  char message[96];  // the "? Error: " line's text, at most 78 characters
  std::size_t message_length;
  int code;
  int error_class;  // 0: no Status field
  bool locator;     // whether the "PC =" line follows
  // The locator's fields: the phase and the index within it (as locate()
  // left them), the operation, the unit and its record.
  unsigned fields[5];

  std::string_view text() const { return {message, message_length}; }
  int phase() const { return static_cast<int>(fields[0]); }
  int index() const { return static_cast<int>(fields[1]); }
};

// What a run does: any callable, with whatever context it carries. It is
// called once, before run() returns, so it may refer to the caller's locals.
class RunBody {
 public:
  RunBody(void (*function)()) : function_(function) {}  // NOLINT
  template <typename Callable,
            typename = std::enable_if_t<
                !std::is_convertible_v<Callable, void (*)()>>>
  RunBody(Callable&& callable)  // NOLINT: a lambda passes as it is
      : context_(const_cast<void*>(static_cast<const void*>(&callable))),
        call_([](void* context) {
          (*static_cast<std::remove_reference_t<Callable>*>(context))();
        }) {}
  void operator()() const {
    if (function_ != nullptr)
      function_();
    else
      call_(context_);
  }

 private:
  void (*function_)() = nullptr;
  void* context_ = nullptr;
  void (*call_)(void*) = nullptr;
};

// One whole run: connects the console, calls body, writes the report of a
// fault, performs the end of run. Returns the exit status: 0 after a normal
// run, 1 after a report or where the console (standard output, or standard
// error as the ERR device) could not be written; the latter is said in one
// line on standard error, unless standard error is what failed or the
// console's reader went away. Where `fault` is given it receives the fault
// that was reported (its code is 0 after a normal run).
int run(const Environment& environment, RunBody body, Fault* fault = nullptr);

// After run(): the console's reader went away (a closed pipe) and SIGPIPE,
// as the program inherited it, would have ended the program. Its main then
// ends it by that signal (recio/streams.h), as such a program ends.
bool console_reader_gone();

// Formatted output statement. The format text is read up to its closing
// parenthesis.
void write_begin(int unit, const char* format);
void write_integer(std::int32_t value);
void write_real(float value);
void write_text(const char* text, std::size_t length);
void write_end();

// Free-format output of character constants (prompts and listing labels).
void print_begin(int unit);
void print_text(const char* text, std::size_t length);
void print_end();

// Reads one console line with the format "(A)" into a variable of `length`
// characters, blank-padded; the rest of the line is discarded.
void read_line(int unit, char* variable, std::size_t length);

// Free-format input statement. A null leaves the variable unchanged.
void read_begin(int unit);
void read_integer(std::int32_t& variable);
void read_real(float& variable);
void read_end();

// Watching the free-format input statements, for a program that reports
// where each value stands. Nobody watches a run of the analysis program; a
// watched statement reads exactly what an unwatched one reads.
//
// record: the unit's record, 1-based; column: the 1-based byte of the record.
enum class ReadKind { kValue, kNull, kRepeat };
struct ReadItem {
  int statement = 0;   // statements on the unit since observe_reads, 1-based
  int index = 0;       // the item within its statement, 1-based
  bool integer = false;  // an INTEGER item, else REAL
  ReadKind kind = ReadKind::kValue;
  bool repeated_null = false;  // kRepeat: the repeat count serves a null
  int record = 0, column = 0;  // where `text` starts
  // The bytes that supplied the item as the file holds them (record ends
  // inside are left out): the value, the repeat count with its value, or the
  // comma or slash that made a null. Valid during the call only.
  std::string_view text;
  double value = 0;  // the variable after the item (unchanged by a null)
};
// The rest of a record that the end of a statement skips (never empty).
struct ReadSkip {
  int statement = 0;
  int record = 0, column = 0;
  std::string_view text;
};
class ReadObserver {
 public:
  virtual void item(const ReadItem& item) = 0;
  virtual void skipped(const ReadSkip& skip) = 0;
  // The statement fails with `code` on this item, which receives nothing;
  // `text` holds what had been read of its value (empty at the end of the
  // file, where record and column are those of the last byte read, 0 if none).
  virtual void failed(const ReadItem& item, int code) = 0;

 protected:
  ~ReadObserver() = default;
};
// From the next statement on, every free-format statement on `unit` is told
// to `observer`; nullptr ends the watch.
void observe_reads(int unit, ReadObserver* observer);

// Units. Status: low 4 bits 1 = existing file (never created, first
// direction input), 0 = new file (created or emptied, first direction output).
inline constexpr int kStatusNew = 0;
inline constexpr int kStatusOld = 1;
inline constexpr int kAccessSequential = 1;
inline constexpr int kFormFormatted = 1;
void open(int unit, const char* name, std::size_t length, int record_length,
          int status, int access, int form);
void close(int unit, int keep);


// An input/output error on a unit: the message names the unit's file.
[[noreturn]] void fail_io(int error_class, int code, int unit);
// An input/output error without a current unit ("Operation error in runtime").
[[noreturn]] void fail_io(int code);
// Data the caller refuses, in the caller's own words; laid out as a "Data
// format" error on the unit ("<message> in file <name>").
[[noreturn]] void reject(int code, const std::string& message, int unit);
// An arithmetic fault (2100, 2101, 2104, 2136) with its fixed message.
[[noreturn]] void fail_arith(int code);

// Where the run stands, shown in the report's locator line: the phase, and
// the index (record, row, column, ...) the phase is working on.
void locate(int phase, int index);

}  // namespace recio
