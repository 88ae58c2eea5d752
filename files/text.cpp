#include "files/text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace audit {

namespace {

// The length of the well-formed UTF-8 sequence at `at` (shortest form, no
// surrogate, at most U+10FFFF), 0 where the bytes there are none.
std::size_t utf8_length(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t k) {
    return static_cast<unsigned char>(text[k]);
  };
  const unsigned char lead = byte(at);
  std::size_t n = 0;
  unsigned low = 0x80, high = 0xBF;  // the second byte's range
  if (lead >= 0xC2 && lead <= 0xDF) {
    n = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    n = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    n = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (at + n > text.size()) return 0;
  if (byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (std::size_t k = 2; k < n; ++k)
    if (byte(at + k) < 0x80 || byte(at + k) > 0xBF) return 0;
  return n;
}

}  // namespace

int open_plain_file(const std::string& path, std::string& why, bool& ask_pframe) {
  ask_pframe = false;
  // A device or a pipe is not opened here: a pipe's writer would take this
  // opening for its reader and lose what it writes when it closes.
  struct stat named {};
  if (::stat(path.c_str(), &named) == 0 && !S_ISREG(named.st_mode) &&
      !S_ISDIR(named.st_mode)) {
    why = kNotPlain;
    ask_pframe = true;
    return -1;
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    ask_pframe = errno == ENOENT || errno == ENOTDIR || errno == EACCES ||
                 errno == EISDIR || errno == ENAMETOOLONG || errno == ELOOP;
    why = std::strerror(errno);
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ask_pframe = S_ISDIR(st.st_mode);
    why = S_ISDIR(st.st_mode) ? "it is a folder" : kNotPlain;
    ::close(fd);
    return -1;
  }
  // A folder that cannot be read as a file says so at the first read.
  char probe = 0;
  if (::pread(fd, &probe, 1, 0) < 0) {
    why = std::strerror(errno);
    ::close(fd);
    return -1;
  }
  return fd;
}

bool read_plain_file(const std::string& path, std::string& bytes,
                     std::string& why, bool& ask_pframe) {
  const int fd = open_plain_file(path, why, ask_pframe);
  if (fd < 0) return false;
  char buffer[1 << 15];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      why = std::strerror(errno);
      ::close(fd);
      return false;
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return true;
}

std::string wrapped(std::string_view text, const std::string& indent,
                    std::size_t width) {
  std::string out, line;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find(' ', at), text.size());
    const std::string_view word = text.substr(at, end - at);
    if (!line.empty() &&
        indent.size() + line.size() + 1 + word.size() > width) {
      out += indent + line + "\n";
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line += word;
    at = end + 1;
  }
  if (!line.empty()) out += indent + line + "\n";
  return out;
}

std::string quoted(std::string_view text) {
  std::string out = "'";
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 0x20 && c < 0x7F) {
      out += ch;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out + "'";
}

std::string json_string(std::string_view text) {
  std::string out = "\"";
  for (std::size_t k = 0; k < text.size(); ++k) {
    const char ch = text[k];
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c >= 0x80 && utf8_length(text, k) > 0) {
      // A file name in UTF-8 (Trager with an umlaut) stays that name.
      const std::size_t n = utf8_length(text, k);
      out += text.substr(k, n);
      k += n - 1;
    } else if (c < 0x20 || c >= 0x7F) {
      // A byte that is no character, taken as a code point: the text stays
      // valid JSON whatever the name's bytes.
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04X", c);
      out += escape;
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

std::vector<LineWord> words_of_line(std::string_view line) {
  std::vector<LineWord> out;
  std::size_t p = 0;
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (p < line.size()) {
    if (blank(line[p])) {
      ++p;
      continue;
    }
    const std::size_t start = p;
    if (line[p] == '=') {
      ++p;
    } else {
      while (p < line.size() && !blank(line[p]) && line[p] != '=') ++p;
    }
    out.push_back({line.substr(start, p - start), static_cast<int>(start) + 1});
  }
  return out;
}

bool starts_as_number(std::string_view text) {
  const char c = text.empty() ? ' ' : text[0];
  return (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-';
}

}  // namespace audit
