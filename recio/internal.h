// The seams between the parts of the record I/O layer: statements build
// records and values, units decide how they reach the screen and the files.
#pragma once

#include <cstddef>
#include <string_view>

namespace recio::detail {

// A finished record of an output statement, handed whole to its unit. The
// unit writes its line end (file) or applies the control character (console).
void put_record(int unit, const char* text, std::size_t length);

// Room at the end of the unit's buffer where its next record may be built
// in place: `room` bytes from the pointer, every one of them free to write.
// nullptr where there is no such room (a device unit other than the
// console, a unit not connected, a buffer nearly full); its records go
// through put_record. put_window hands on the record of `length` bytes (at
// least one) built there, exactly as put_record would hand on the same
// bytes, provided nothing else reached the unit since the window was given,
// and gives the window of the record after it.
inline constexpr std::size_t kWindowMin = 256;
char* record_window(int unit, std::size_t& room);
char* put_window(int unit, std::size_t length, std::size_t& room);

// Reading a unit character by character. next_char gives a byte (0..255) of
// the current record, or kEndOfRecord where the record ends (the following
// call starts the next record), or kEndOfFile when the file has ended and no
// character has been read on the current record.
inline constexpr int kEndOfRecord = -2;
inline constexpr int kEndOfFile = -1;
int next_char(int unit);
// The bytes of a file's buffer from the next one on (none for the keyboard,
// a console unit or an ended file), and taking n of them that end nothing,
// as n calls of next_char would, or a record end of n bytes (LF, CR LF)
// as the call that gives kEndOfRecord would.
std::string_view lend(int unit);
void take(int unit, std::size_t n);
void take_record_end(int unit, std::size_t n);

// A statement begins on a unit, for the report's locator.
void note_statement(int unit, int operation);
inline constexpr int kOperationOpen = 1;
inline constexpr int kOperationRead = 2;
inline constexpr int kOperationWrite = 3;
inline constexpr int kOperationClose = 4;
inline constexpr int kOperationConsoleRead = 5;

}  // namespace recio::detail
