// The reader of pframe-model's map of names on arbitrary bytes.
//
// Checks: every error has a message and stands inside the file (a line of
// it, a column at most one past its line's end); every name taken is a
// name and every number taken is from 1, each number of a kind named once
// at the place it stands in the text; and the same bytes read twice give
// the same errors and the same names.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "files/name_map.h"
#include "fuzz/fuzz_support.h"

namespace {

std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out.push_back(line);
    start = end + 1;
  }
  return out;
}

bool is_name(const std::string& name) {
  const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  if (name.empty() || !letter(name[0])) return false;
  for (char c : name)
    if (!letter(c) && !(c >= '0' && c <= '9') && c != '_') return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string_view> lines = lines_of(text);
  std::vector<audit::MapError> errors;
  const audit::NameMap map = audit::NameMap::read(text, errors);
  for (const audit::MapError& e : errors) {
    fuzz::check(!e.message.empty(), "an error without a message");
    fuzz::check(e.line >= 1 && e.line <= static_cast<int>(lines.size()),
                "an error outside the file's lines");
    if (e.line >= 1 && e.line <= static_cast<int>(lines.size()))
      fuzz::check(e.column >= 1 && static_cast<std::size_t>(e.column) <=
                                       lines[static_cast<std::size_t>(e.line - 1)].size() + 1,
                  "an error beyond its line");
  }
  for (const auto* named : {&map.joints(), &map.members()})
    for (const auto& [n, at] : *named) {
      fuzz::check(n >= 1, "a number below 1 is named");
      fuzz::check(is_name(at.name), "an invalid name is taken");
      fuzz::check(at.line >= 1 && at.line <= static_cast<int>(lines.size()),
                  "a number named outside the file's lines");
      if (at.line >= 1 && at.line <= static_cast<int>(lines.size())) {
        const std::string_view line = lines[static_cast<std::size_t>(at.line - 1)];
        // The digits there, leading zeros and all, read as the number.
        long held = -1;
        if (at.column >= 1 && static_cast<std::size_t>(at.column) <= line.size()) {
          held = 0;
          for (std::size_t k = static_cast<std::size_t>(at.column - 1);
               k < line.size() && line[k] >= '0' && line[k] <= '9' && held <= 99999; ++k)
            held = held * 10 + (line[k] - '0');
        }
        fuzz::check(held == n, "a number's place does not hold it");
      }
    }

  std::vector<audit::MapError> again_errors;
  const audit::NameMap again = audit::NameMap::read(text, again_errors);
  fuzz::check(again_errors.size() == errors.size(), "the same bytes read twice give other errors");
  for (std::size_t k = 0; k < errors.size() && k < again_errors.size(); ++k)
    fuzz::check(again_errors[k].message == errors[k].message &&
                    again_errors[k].line == errors[k].line &&
                    again_errors[k].column == errors[k].column,
                "the same bytes read twice give other errors");
  fuzz::check(again.joints().size() == map.joints().size() &&
                  again.members().size() == map.members().size(),
              "the same bytes read twice give other names");
  return 0;
}
