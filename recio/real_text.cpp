// The writer of a REAL's shortest text that reads back: see real_text.h.
#include "recio/real_text.h"

#include <charconv>
#include <cmath>

#include "recio/listread_reader.h"

namespace recio {

bool reads_back(std::string_view text, float value) {
  double read = 0;
  if (!listread::parse_real(text.data(), text.size(), read)) return false;
  // As the reader stores it: one rounding to single.
  const float stored = static_cast<float>(read);
  return stored == value && std::signbit(stored) == std::signbit(value);
}

std::string real_text(float value) {
  char buffer[48];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (!std::isfinite(value)) return std::string(buffer, result.ptr);
  std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
  if (reads_back(text, value)) return std::string(text);
  // The shortest form's digits, to start one beyond them.
  int digits = 0;
  for (const char c : text) {
    if (c == 'e') break;
    if (c >= '0' && c <= '9' && (digits > 0 || c != '0')) ++digits;
  }
  // A 9-digit decimal lies within 5E-9 of the value, relatively, and the
  // midpoint to either neighbour at least 3E-8 away: the double between
  // cannot round the other way.
  for (int precision = digits + 1; precision <= 9; ++precision) {
    result = std::to_chars(buffer, buffer + sizeof buffer, value,
                           std::chars_format::general, precision);
    text = std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer));
    if (reads_back(text, value)) break;
  }
  return std::string(text);
}

}  // namespace recio
