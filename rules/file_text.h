// The data file's text as the checker keeps it: not the file, which may be
// any size, but what the rules quote and count. One pass over the bytes
// keeps the lines that hold a value or a skipped rest (whole, up to a bound),
// counts the line ends, finds the lone CRs, the bytes that no text file
// holds, and the lines after the last group that start with a number. So
// the checker's memory grows with what it reports, never with the number of
// lines: a file of a hundred million blank lines costs it a few pages.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "rules/findings.h"
#include "rules/layout.h"

namespace audit {

struct FileText {
  int line_count = 0;   // the reader's records (LF or CR LF ends one)
  Location past_end;    // as Lines::past_end
  // The lines asked for, by number; each at most kKeptMax bytes of it.
  std::map<int, std::string> kept;
  static constexpr std::size_t kKeptMax = 1 << 16;

  // Line ends.
  int crlf = 0, lf = 0;
  LineEnd first_end = LineEnd::kNone;
  int other_end_line = 0;     // the first line ending otherwise than line 1
  int other_end_column = 0;   // just past its last byte
  // A CR that no LF follows: an ordinary byte of its line to the reader.
  int lone_crs = 0;
  Location first_lone_cr;

  // The bytes that say the file is no text, "" where none do: what it is
  // (a gzip-compressed file, a PDF document, ...), from its first bytes.
  std::string not_text;
  // The first NUL byte, line 0 where the file holds none.
  Location first_nul;
  long long nuls = 0, bytes = 0;  // the bytes up to 1A or the end

  // The lines after `after_line` that the predicate takes (those that start
  // with a number): how many, and the first kUnreadMax of them, whole up to
  // kKeptMax bytes.
  int unread_count = 0;
  std::vector<std::pair<int, std::string>> unread;
  static constexpr std::size_t kUnreadMax = 100;

  // The lines end with CR alone, as many at least as with LF or CR LF: to
  // the reader they run together.
  bool cr_line_ends() const { return lone_crs > 0 && lone_crs >= crlf + lf; }

  // A kept line, "" where the line was not asked for.
  std::string_view line(int number) const;
};

struct TextWanted {
  std::set<int> lines;  // lines to keep whole
  int after_line = -1;  // lines after it are tried with `starts_with_number`
  std::function<bool(std::string_view)> starts_with_number;
};

// One pass over `bytes`, in chunks as a file is read: `next` fills a buffer
// and returns how many bytes it gave, 0 at the end.
FileText scan_text(const std::function<std::size_t(char*, std::size_t)>& next,
                   const TextWanted& wanted);
// The same over bytes in memory.
FileText scan_text(std::string_view bytes, const TextWanted& wanted);

// The lines a reading touches: those of its values and of the rest skipped
// at each statement's end; and the last of them.
TextWanted lines_of(const Reading& reading);

}  // namespace audit
