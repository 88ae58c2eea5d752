// One pass over a data file's bytes that keeps what the rules quote and
// counts, and nothing in proportion to the number of lines.
#include "rules/file_text.h"

#include <algorithm>
#include <cstring>

namespace audit {

namespace {

// What the first bytes of a file say it is, where they say it is no text.
std::string kind_of(std::string_view head) {
  const auto starts = [&](std::string_view magic) {
    return head.substr(0, magic.size()) == magic;
  };
  using namespace std::string_view_literals;
  if (starts("\x1F\x8B"sv)) return "a gzip-compressed file (it begins with the bytes 1F 8B)";
  if (starts("PK\x03\x04"sv) || starts("PK\x05\x06"sv) || starts("PK\x07\x08"sv))
    return "a zip archive (it begins with 'PK'; a spreadsheet or a word "
           "processor's document is one too)";
  if (starts("%PDF"sv)) return "a PDF document (it begins with '%PDF')";
  if (starts("BZh"sv) && head.size() > 3 && head[3] >= '1' && head[3] <= '9')
    return "a bzip2-compressed file (it begins with 'BZh')";
  // The literal is split after FD because a hex escape would take in the digit 7 as well, and its
  // sv suffix keeps the final zero byte in the comparison.
  if (starts("\xFD" "7zXZ\x00"sv)) return "an xz-compressed file";
  if (starts("7z\xBC\xAF\x27\x1C"sv)) return "a 7-Zip archive";
  if (starts("\x28\xB5\x2F\xFD"sv)) return "a zstd-compressed file";
  // (its signature's seventh byte is 1A, which ends what the reader sees)
  if (starts("\xD0\xCF\x11\xE0"sv))
    return "an old office document (a spreadsheet or a word processor's "
           "file)";
  if (starts("\xFF\xFE"sv) || starts("\xFE\xFF"sv))
    return "a UTF-16 text (it begins with the byte-order mark " +
           std::string(head[0] == '\xFF' ? "FF FE" : "FE FF") +
           "): pframe reads one byte a character";
  return "";
}

// Takes the bytes in chunks through feed, then finish once, which moves the result out. All state
// lives in members, so a line or a CR LF pair may straddle two chunks.
class Scanner {
 public:
  explicit Scanner(const TextWanted& wanted) : wanted_(wanted) {}

  // False once the byte 1A has ended the file.
  bool feed(const char* data, std::size_t n) {
    for (std::size_t k = 0; k < n; ++k) {
      const char c = data[k];
      // The head is filled before the test for 1A, so it can hold that byte, though the byte count
      // and the lines leave it out.
      if (head_.size() < 16) head_.push_back(c);
      if (c == '\x1a') {
        ended_ = true;
        return false;
      }
      ++t_.bytes;
      if (c == '\n') {
        end_line(pending_cr_ ? LineEnd::kCrLf : LineEnd::kLf);
        continue;
      }
      // A CR is held back until the next byte shows what it was: before LF it belongs to the line
      // end, otherwise it is taken here as a byte of the line.
      if (pending_cr_) take('\r');
      if (c == '\r') {
        pending_cr_ = true;
        continue;
      }
      take(c);
    }
    return true;
  }

  FileText finish() {
    if (pending_cr_) take('\r');
    // A last line without a line end still counts: "ab\ncd" gives 2 lines and past_end 2:3, while
    // "ab\n" gives 1 line and past_end 2:1.
    if (length_ > 0 || in_line_) end_line(LineEnd::kNone);
    t_.line_count = line_ - 1;
    if (t_.line_count == 0)
      t_.past_end = {1, 1};
    else if (last_end_ == LineEnd::kNone)
      t_.past_end = {t_.line_count, last_length_ + 1};
    else
      t_.past_end = {t_.line_count + 1, 1};
    t_.not_text = kind_of(head_);
    return std::move(t_);
  }

 private:
  void take(char c) {
    pending_cr_ = false;
    in_line_ = true;
    ++length_;
    if (c == '\r' && length_ > 0) {
      // A CR that no LF follows.
      if (t_.lone_crs++ == 0) t_.first_lone_cr = {line_, length_};
    }
    if (c == '\0' && t_.nuls++ == 0) t_.first_nul = {line_, length_};
    // The buffer stops at the bound but length_ counts on, so columns stay right in a line of any
    // length.
    if (keeping() && buffer_.size() < FileText::kKeptMax) buffer_.push_back(c);
  }
  bool keeping() const {
    return wanted_.lines.count(line_) > 0 ||
           (wanted_.after_line >= 0 && line_ > wanted_.after_line &&
            wanted_.starts_with_number);
  }
  void end_line(LineEnd e) {
    pending_cr_ = false;
    if (wanted_.lines.count(line_) > 0) t_.kept[line_] = buffer_;
    // The predicate sees at most the first kKeptMax bytes of the line.
    if (wanted_.after_line >= 0 && line_ > wanted_.after_line &&
        wanted_.starts_with_number && wanted_.starts_with_number(buffer_)) {
      ++t_.unread_count;
      if (t_.unread.size() < FileText::kUnreadMax)
        t_.unread.emplace_back(line_, buffer_);
    }
    if (e == LineEnd::kCrLf) ++t_.crlf;
    if (e == LineEnd::kLf) ++t_.lf;
    if (line_ == 1) t_.first_end = e;
    else if (e != LineEnd::kNone && e != t_.first_end && t_.other_end_line == 0)
      t_.other_end_line = line_, t_.other_end_column = length_ + 1;
    last_end_ = e;
    last_length_ = length_;
    buffer_.clear();
    length_ = 0;
    in_line_ = false;
    ++line_;
  }

  const TextWanted& wanted_;
  FileText t_;
  std::string head_, buffer_;
  int line_ = 1, length_ = 0, last_length_ = 0;
  bool pending_cr_ = false, in_line_ = false, ended_ = false;
  LineEnd last_end_ = LineEnd::kNone;
};

}  // namespace

// The view points into `kept`, so it must not outlive this object. An empty line that was kept
// reads the same as one not asked for.
std::string_view FileText::line(int number) const {
  const auto it = kept.find(number);
  return it == kept.end() ? std::string_view() : std::string_view(it->second);
}

FileText scan_text(const std::function<std::size_t(char*, std::size_t)>& next,
                   const TextWanted& wanted) {
  Scanner scanner(wanted);
  char buffer[1 << 15];
  // Once 1A is met, `next` is not called again.
  for (std::size_t n; (n = next(buffer, sizeof buffer)) > 0;)
    if (!scanner.feed(buffer, n)) break;
  return scanner.finish();
}

FileText scan_text(std::string_view bytes, const TextWanted& wanted) {
  Scanner scanner(wanted);
  scanner.feed(bytes.data(), bytes.size());
  return scanner.finish();
}

// The caller sets starts_with_number itself; while it is empty, no line after the last is tried.
TextWanted lines_of(const Reading& reading) {
  TextWanted w;
  int last = 0;
  for (const Statement& st : reading.statements) {
    for (const Item& it : st.items) {
      w.lines.insert(it.where.line);
      last = std::max(last, it.where.line);
    }
    if (!st.skipped.empty()) {
      w.lines.insert(st.skipped_at.line);
      last = std::max(last, st.skipped_at.line);
    }
  }
  if (reading.failure) w.lines.insert(reading.failure->item.where.line);
  w.after_line = last;
  return w;
}

}  // namespace audit
