// The input rules as one entry: which families a run calls for (the reader's
// failure, a refusal or a later fault where pframe ended with a report; the
// doubts about values where the whole file was read; the text around the
// values always), and the words the families share.
#include "rules/input_checks.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "rules/input_rules.h"
#include "model/refusals.h"
#include "recio/codes.h"

namespace audit {

namespace input {

Finding make(const char* rule_name, Location where, std::string message,
             int code) {
  Finding f;
  f.rule = &rule(rule_name);
  f.code = code != 0 ? code : f.rule->code;
  f.where = where;
  f.message = std::move(message);
  return f;
}

std::string number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.7g", v);
  return text;
}

std::string printed_all_the_same(const Analysis& a) {
  return a.status == 0
             ? "; pframe prints numbers for it all the same, with status 0, "
               "and they are not those of the frame meant"
             : "";
}

std::string plural(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace input

void input_findings(const Analysis& a, const Reading& reading,
                    const Layout& layout, const Lines& lines,
                    std::vector<Finding>& out) {
  // The split lines' bytes again, as one text, for the one pass.
  std::string bytes;
  for (std::size_t n = 0; n < lines.text.size(); ++n) {
    bytes += lines.text[n];
    if (lines.ending[n] == LineEnd::kCrLf) bytes += "\r\n";
    if (lines.ending[n] == LineEnd::kLf) bytes += "\n";
  }
  TextWanted wanted = lines_of(reading);
  wanted.starts_with_number = input::unread_number;
  input_findings(a, reading, layout, scan_text(bytes, wanted), out);
}

void input_findings(const Analysis& a, const Reading& reading,
                    const Layout& layout, const FileText& lines,
                    std::vector<Finding>& out) {
  if (!lines.not_text.empty() || lines.nuls > 0) {
    // What such a file's bytes read as means nothing: one error says what
    // the file is, with pframe's code where pframe stops on it.
    std::string m = "this is not a text file: ";
    Location where;
    const std::string& kind = lines.not_text;
    if (kind.empty() && lines.nuls * 3 >= lines.bytes) {
      where = lines.first_nul;
      m += "it is UTF-16 text without a byte-order mark (every other byte is "
           "NUL); pframe reads one byte a character: save the file as ASCII "
           "or UTF-8 text";
    } else if (kind.empty()) {
      where = lines.first_nul;
      m += "it holds " +
           input::plural(static_cast<int>(std::min(lines.nuls, 1000000000LL)),
                         "NUL byte", "NUL bytes") +
           ", the first here, which no text file holds (a damaged file, or "
           "one a program saved in a form of its own): save the data as "
           "plain text";
    } else if (kind.find("UTF-16") != std::string::npos) {
      m += "it is " + kind + ": save the file as ASCII or UTF-8 text";
    } else if (kind.find("compressed") != std::string::npos ||
               kind.find("archive") != std::string::npos) {
      m += "it is " + kind + "; pframe reads plain text: take the data file "
           "out of it";
    } else {
      m += "it is " + kind + "; pframe reads plain text: save the data as "
           "plain text";
    }
    if (a.status != 0) m += " (pframe: " + own_words(a) + ")";
    out.push_back(input::make("not-text", where, m, a.status != 0 ? a.code : 0));
    if (a.status != 0) return;
  }
  if (a.status != 0) {
    if (recio::reader_code(a.code))
      input::reader_failure(a, reading, layout, lines, out);
    else if (pframe::is_refusal(a.code))
      input::refusal(a, layout, lines, out);
    else
      input::later_fault(a, layout, places_of(layout), out);
  }
  if (a.complete) {
    input::value_doubts(a, layout, out);
    input::field_overflows(layout, out);
    input::plausibility(a, layout, out);
  }
  input::slashes(a, reading, layout, out);
  std::vector<int> explained;
  std::vector<bool> taken;
  input::record_layouts(a, reading, layout, lines, out, explained);
  input::groups_on_one_line(a, reading, layout, explained, out, taken);
  input::dropped_values(a, reading, layout, lines, explained, taken, out);
  input::lone_crs(reading, layout, out);
  input::line_ends(lines, out);
}

}  // namespace audit
