// The mark of pframe-model's files, their names and a REAL's text; each
// file's text is written by a file of its own.
#include "modeller/write.h"

#include <charconv>
#include <cmath>

#include "modeller/write_text.h"
#include "recio/listread_reader.h"

namespace modeller {

using text::leaf;

bool made_by_us(std::string_view head) {
  const std::size_t end = head.find('\n');
  return head.substr(0, end).find(kMark) != std::string_view::npos;
}

std::string real_text(float value) {
  char buffer[48];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  double back = 0;
  if (recio::listread::parse_real(buffer, static_cast<std::size_t>(result.ptr - buffer), back) &&
      static_cast<float>(back) == value &&
      std::signbit(static_cast<float>(back)) == std::signbit(value))
    return std::string(buffer, result.ptr);
  // Nine significant digits always come back.
  result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 9);
  return std::string(buffer, result.ptr);
}

FileNames file_names(const Model& model, const std::string& source) {
  FileNames out;
  std::string base = leaf(source);
  const std::size_t dot = base.rfind('.');
  if (dot != std::string::npos && dot > 0) base.resize(dot);
  if (base.empty()) base = "model";
  // The names stand in the combination file as words: a byte that would
  // end or break a word there is written as an underscore.
  for (char& c : base)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
          c == '_' || c == '-'))
      c = '_';
  out.base = base;
  for (const Case& c : model.cases) out.cases.push_back(base + "-" + c.name + ".dat");
  out.combination = base + ".combo";
  out.map = base + ".map";
  return out;
}

}  // namespace modeller
