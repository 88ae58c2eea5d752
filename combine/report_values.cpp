// The numbers of the JSON document and the CSV tables, and the words of a
// jump's two sides: see report_values.h.
#include "combine/report_values.h"

#include <charconv>
#include <cmath>

#include "combine/data_file.h"
#include "recio/real_text.h"

namespace combine {

std::string real_number(double value) {
  float real = 0;
  if (!to_real(value, real)) return "null";
  return recio::real_text(real);
}

std::string double_number(double value) {
  if (!std::isfinite(value)) return "null";
  char buffer[40];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, r.ptr);
}

const char* side_word(Side side, bool jump) {
  if (!jump) return "";
  return side == Side::kBefore ? "before" : "after";
}

}  // namespace combine
