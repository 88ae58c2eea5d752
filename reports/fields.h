// The print fields of the two result tables, named once: the tables are
// written with them, and the companions read results, compare precision and
// write values with the same fields, so a change here reaches them all.
#pragma once

#include <cstddef>
#include <string_view>

namespace pframe {

// A REAL field: its edit descriptor ('E' or 'F'), width and digits after
// the point.
struct RealField {
  char edit;
  int width;
  int digits;
};

inline constexpr RealField kDisplacementField{'E', 13, 4};  // NX, NY, NF
inline constexpr RealField kEndForceField{'F', 12, 3};      // NI .. MJ

// A format text put together at compile time from pieces and fields.
struct FormatText {
  char text[160] = {};
  std::size_t length = 0;

  constexpr FormatText& operator<<(std::string_view piece) {
    for (char c : piece) text[length++] = c;
    return *this;
  }
  constexpr FormatText& operator<<(int number) {
    char digits[12] = {};
    int n = 0;
    do {
      digits[n++] = static_cast<char>('0' + number % 10);
      number /= 10;
    } while (number > 0);
    while (n > 0) text[length++] = digits[--n];
    return *this;
  }
  // "E13.4": the descriptor of a field.
  constexpr FormatText& operator<<(const RealField& field) {
    text[length++] = field.edit;
    return *this << field.width << "." << field.digits;
  }
  constexpr const char* c_str() const { return text; }
};

}  // namespace pframe
