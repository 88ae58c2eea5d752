// What the writers of pframe-model's files share: a line with its end, an
// integer's text, the model file's name without its folder, and a text kept
// on one line of a comment.
#pragma once

#include <string>
#include <string_view>

namespace modeller::text {

inline void line(std::string& out, std::string_view text, bool crlf) {
  out += text;
  out += crlf ? "\r\n" : "\n";
}

inline std::string integer(long long value) { return std::to_string(value); }

inline std::string leaf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Each line end or control byte a blank, so that the comment stays on its line.
inline std::string on_one_line(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
  return out;
}

}  // namespace modeller::text
