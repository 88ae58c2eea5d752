// Error texts and codes, and the layout of the report that ends a failed run.
#include <algorithm>
#include <cstring>
#include <string>

#include "recio/fault.h"
#include "recio/internal.h"
#include "recio/recio.h"
#include "recio/wide.h"

namespace recio {

namespace {

// The run's current position, built up piecemeal: locate() sets phase and index, the note
// functions the rest. Each setter leaves the other fields as they were, so a fault reports the
// latest value of each.
struct Location {
  int phase = 0;
  int index = 0;
  int operation = 0;  // statement kind, or 0x10 + arithmetic site
  int unit = -1;
};
Location where;

// The report's operation field tells statements from arithmetic.
constexpr int kArithmeticSiteBase = 0x10;

// Copies the position at the moment of the fault into the fields; those not set stay zero from the
// empty braces.
detail::RunFault base_fault(int code, int error_class, bool locator,
                            bool with_unit) {
  detail::RunFault f{};
  f.code = code;
  f.error_class = error_class;
  f.locator = locator;
  f.fields[0] = static_cast<unsigned>(where.phase);
  f.fields[1] = static_cast<unsigned>(where.index);
  f.fields[2] = static_cast<unsigned>(where.operation);
  // A unit of -1 means no statement has been noted yet, so there is no record number to ask for.
  if (with_unit && where.unit >= 0) {
    f.fields[3] = static_cast<unsigned>(where.unit);
    f.fields[4] = static_cast<unsigned>(detail::unit_record(where.unit));
  }
  return f;
}

void set_message(detail::RunFault& f, const std::string& text) {
  // The message is cut to 78 characters in all.
  f.message_length = std::min<std::size_t>(text.size(), 78);
  // No terminator is stored, so readers must go by message_length.
  std::memcpy(f.message, text.data(), f.message_length);
}

std::string file_part(int unit) {
  std::size_t length = 0;
  const char* name = detail::unit_name(unit, length);
  return std::string(" in file ") + std::string(name, length);
}

// Digits are collected lowest first and written out backwards: decimal 1032 gives " 1032",
// hexadecimal 14 gives " 000E". Either way exactly five characters are written, higher digits
// being dropped.
void put_field(char*& out, unsigned value, bool hex) {
  // A 5-character field: decimal right-justified, or a blank and four
  // upper-case hexadecimal digits.
  char digits[16];
  int n = 0;
  if (hex) {
    value &= 0xFFFF;
    for (int i = 0; i < 4; ++i) {
      digits[n++] = "0123456789ABCDEF"[value & 0xF];
      value >>= 4;
    }
    *out++ = ' ';
  } else {
    // The test comes after the first digit so that zero still prints as "0".
    do {
      digits[n++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0 && n < 5);
    for (int i = n; i < 5; ++i) *out++ = ' ';
  }
  while (n > 0) *out++ = digits[--n];
}

void put_text(char*& out, const char* text) {
  const std::size_t n = std::strlen(text);
  std::memcpy(out, text, n);
  out += n;
}

}  // namespace

void locate(int phase, int index) {
  where.phase = phase;
  where.index = index;
}

void note_arith_site(int operation) {
  where.operation = kArithmeticSiteBase + operation;
}

namespace detail {

void note_statement(int unit, int operation) {
  where.unit = unit;
  where.operation = operation;
}

// Nothing here checks the room in `out`. With a message of 78 characters and every part present
// the report takes 174 bytes, within kReportMax; longer labels or messages must keep to that.
std::size_t lay_out_report(const RunFault& f, char* out) {
  char* p = out;
  put_text(p, "\r\n? Error: ");
  std::memcpy(p, f.message, f.message_length);
  p += f.message_length;
  put_text(p, "\r\n  Error Code");
  put_field(p, static_cast<unsigned>(f.code), false);
  if (f.error_class != 0) {
    put_text(p, ", Status ");
    put_field(p, static_cast<unsigned>(f.error_class), true);
  }
  put_text(p, "\r\n");
  if (f.locator) {
    static const char* const kLabels[] = {"PC =", ":", "; SS =", ", FP =",
                                          ", SP ="};
    for (int i = 0; i < 5; ++i) {
      put_text(p, kLabels[i]);
      put_field(p, f.fields[i], true);
    }
    put_text(p, "\r\n");
  }
  return static_cast<std::size_t>(p - out);
}

}  // namespace detail

void fail_io(int error_class, int code, int unit) {
  detail::RunFault f = base_fault(code, error_class, true, true);
  // The caller's unit replaces the last noted one, so that the locator and the file name in the
  // message agree.
  f.fields[3] = static_cast<unsigned>(unit);
  f.fields[4] = static_cast<unsigned>(detail::unit_record(unit));
  // The range check keeps the index inside kClassWords and off its empty entry 0.
  const char* text = (error_class >= 1 && error_class <= kErrorClasses)
                         ? kClassWords[error_class]
                         : "Operation";
  set_message(f, std::string(text) + " error" + file_part(unit));
  throw f;
}

// With class 0 the report leaves out its Status part, and the unit fields print as 0000.
void fail_io(int code) {
  detail::RunFault f = base_fault(code, 0, true, false);
  set_message(f, "Operation error in runtime");
  throw f;
}

void reject(int code, const std::string& message, int unit) {
  detail::RunFault f = base_fault(code, kDataFormat, true, true);
  f.fields[3] = static_cast<unsigned>(unit);
  f.fields[4] = static_cast<unsigned>(detail::unit_record(unit));
  set_message(f, message + file_part(unit));
  throw f;
}

void fail_arith(int code) {
  const bool locator = code != kSqrtNegative;
  detail::RunFault f = base_fault(code, 0, locator, false);
  // Every arithmetic code has its row; any other is the invalid operation.
  const CodeRow* row = code_row(code);
  // Only the words fall back; the report still prints the code that was passed in.
  if (row == nullptr || row->raiser != Raiser::kArithmetic)
    row = code_row(kIndefinite);
  set_message(f, row->words);
  throw f;
}

}  // namespace recio
