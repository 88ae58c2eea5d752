// Text as the companions read and give it: the bytes of a plain file, words
// filled into lines, text of a file quoted in a message, and a string in
// JSON.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace audit {

// Why a file that is neither a plain file nor a folder is not read.
inline constexpr std::string_view kNotPlain = "not a plain file";

// The file opened for reading (a descriptor to close), or -1 with why it
// cannot be had. Only a plain file is opened: a pipe or a device can be
// read once at most and may never end. `ask_pframe`: pframe's own answer on
// the file is to be had (no such file, a folder, no access, a device or a
// pipe).
int open_plain_file(const std::string& path, std::string& why, bool& ask_pframe);

// The whole file as bytes, or why it cannot be had. Only a plain file is
// read: a pipe or a device can be read once at most (a check reads a file
// several times) and may never end.
// `ask_pframe`: pframe's own answer on the file is to be had (no such
// file, a folder, no access, a device or a pipe).
bool read_plain_file(const std::string& path, std::string& bytes,
                     std::string& why, bool& ask_pframe);

// Words filled into lines of at most `width` characters after `indent`.
std::string wrapped(std::string_view text, const std::string& indent,
                    std::size_t width);

// Text from a file for a message: in apostrophes, every byte outside
// printable ASCII written as \xNN.
std::string quoted(std::string_view text);

// `text` as a JSON string: a name in UTF-8 stays that name; a byte that is
// no character is taken as a code point, so the document stays valid
// whatever the bytes.
std::string json_string(std::string_view text);

// The words of one statement line of the companions' own files (its line
// end and comment already cut): runs of bytes between blanks, a CR that
// ends no line among them, and each '=' a word of its own, so that
// `ULS1=G` reads as `ULS1 = G`. Each with the 1-based byte it starts at.
struct LineWord {
  std::string_view text;
  int column;
};
std::vector<LineWord> words_of_line(std::string_view line);

// Whether a word starts the way a number does, not a name: a digit, a
// point or a sign.
bool starts_as_number(std::string_view text);

}  // namespace audit
