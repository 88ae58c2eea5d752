// The marks of the files pframe-combine writes. A file is replaced only when
// it carries one of them: the first bytes of a report, a table or a drawing,
// the comment after the counts on the first line of a data file.
#pragma once

#include <string_view>

namespace combine {

inline constexpr std::string_view kTextMark = "pframe-combine report: ";
inline constexpr std::string_view kJsonMark =
    "{\"written_by\": \"pframe-combine\"";
inline constexpr std::string_view kCsvMark = "# pframe-combine table: ";
inline constexpr std::string_view kSvgMark =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- Drawn by pframe-combine";
inline constexpr std::string_view kHtmlMark =
    "<!DOCTYPE html>\n<!-- pframe-combine report -->";
// On the first line of a data file, after its five counts.
inline constexpr std::string_view kDataMark =
    "   written by pframe-combine: combination ";

// Whether `head`, the first bytes of a file, is one that pframe-combine
// wrote.
inline bool made_here(std::string_view head) {
  for (std::string_view mark : {kTextMark, kJsonMark, kCsvMark, kSvgMark, kHtmlMark})
    if (head.substr(0, mark.size()) == mark) return true;
  const std::string_view first = head.substr(0, head.find('\n'));
  return first.find(kDataMark) != std::string_view::npos;
}

}  // namespace combine
