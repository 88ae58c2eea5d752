// The reader's failure as a finding: the value that did not read, what it
// was meant to be in the group layout, and what a user cannot see in its
// text (a byte-order mark, a lone CR, a byte outside ASCII, a letter O or l
// among digits); a number too large for its item; the end of the file inside
// a group, with how many values it still needed.
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "rules/input_checks.h"
#include "rules/input_rules.h"
#include "recio/codes.h"
#include "recio/listread_reader.h"

namespace audit::input {

namespace {

// What a user cannot see in the text of a value that does not read.
std::string invisible_causes(const std::string& text, bool integer) {
  std::string causes;
  const auto add = [&](const std::string& c) {
    causes += causes.empty() ? ": " : "; ";
    causes += c;
  };
  if (text.rfind("\xEF\xBB\xBF", 0) == 0)
    add("the file begins with a UTF-8 byte-order mark (bytes EF BB BF); save "
        "it without one");
  if (text.find('\r') != std::string::npos)
    add("a CR alone does not end a line here, so two lines run together; save "
        "the file with LF or CR LF line ends");
  bool outside_ascii = false;
  for (const char c : text)
    outside_ascii = outside_ascii || static_cast<unsigned char>(c) >= 0x80;
  if (outside_ascii && text.rfind("\xEF\xBB\xBF", 0) != 0)
    add("it holds a byte outside ASCII (a non-breaking space or a typographic "
        "minus looks like a blank or a sign)");
  // A letter O or l written for a digit.
  std::string digits = text;
  bool replaced = false;
  for (char& c : digits) {
    if (c == 'O' || c == 'o') c = '0', replaced = true;
    if (c == 'l') c = '1', replaced = true;
  }
  if (replaced) {
    std::int32_t i = 0;
    double r = 0;
    const bool reads =
        integer
            ? recio::listread::parse_integer(digits.data(), digits.size(), i)
            : recio::listread::parse_real(digits.data(), digits.size(), r);
    if (reads)
      add("a letter O or l stands among the digits (" + quoted(digits) +
          " would read)");
  }
  return causes;
}

// A number that is well written but too large for its item: a REAL beyond
// the single-precision range, an INTEGER beyond 32 bits. "" where the text
// is no plain number.
std::string too_large(const std::string& text, bool integer) {
  std::string t = text;
  if (const std::size_t star = t.find('*'); star != std::string::npos)
    t.erase(0, star + 1);
  if (t.empty() || t.find_first_not_of("0123456789+-.EeDdQq") !=
                       std::string::npos)
    return "";
  if (integer) {
    if (t.find_first_not_of("0123456789", t[0] == '+' || t[0] == '-') !=
        std::string::npos)
      return "";
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(t.c_str(), &end, 10);
    if (*end != '\0' || (errno == 0 && v >= INT32_MIN && v <= INT32_MAX))
      return "";
    return " (it is beyond the INTEGER range, -2147483648 to 2147483647)";
  }
  // The exponent letters the reader takes, and the exponent that follows a
  // mantissa with its sign alone (1.0+39), as the C library writes them.
  for (char& c : t)
    if (c == 'D' || c == 'd' || c == 'Q' || c == 'q') c = 'E';
  if (t.find_first_of("Ee") == std::string::npos)
    if (const std::size_t sign = t.find_first_of("+-", 1);
        sign != std::string::npos)
      t.insert(sign, "E");
  char* end = nullptr;
  const double v = std::strtod(t.c_str(), &end);
  if (end == t.c_str() || *end != '\0' ||
      !(std::fabs(v) > std::numeric_limits<float>::max()))
    return "";
  return " (it is beyond the single-precision range: a REAL holds at most "
         "3.4E+38 in size)";
}

// A number as the C library reads it, with the exponent letters the reader
// takes; false where the text is no whole number.
bool real_of(std::string t, double& v) {
  for (char& c : t)
    if (c == 'D' || c == 'd') c = 'E';
  if (t.empty()) return false;
  char* end = nullptr;
  v = std::strtod(t.c_str(), &end);
  return *end == '\0' && std::isfinite(v);
}

// A product typed where a value goes (2.1E8*8.356E-5, E times I): the
// reader takes what stands before the asterisk for a repeat count. Its
// words with the product's value, "" where the value is no product.
std::string product_of(const FileText& lines, const Item& item) {
  const std::string_view line = lines.line(item.where.line);
  if (item.where.column < 1 ||
      static_cast<std::size_t>(item.where.column) > line.size())
    return "";
  std::string_view word = line.substr(static_cast<std::size_t>(item.where.column - 1));
  word = word.substr(0, word.find_first_of(" \t,/"));
  const std::size_t star = word.find('*');
  if (star == std::string_view::npos || star == 0 || star + 1 >= word.size())
    return "";
  double a = 0, b = 0;
  if (!real_of(std::string(word.substr(0, star)), a) ||
      !real_of(std::string(word.substr(star + 1)), b))
    return "";
  return quoted(word) +
         " is a product: pframe reads no formulas (an asterisk repeats a "
         "value: 3*0 is three zeros, its count a whole number); write its "
         "value, " + number(a * b);
}

bool starts_with_word(const std::string& text) {
  if (text.empty()) return false;
  const char c = text[0];
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '#' ||
         c == '!' || c == ';' || c == '%';
}

}  // namespace

// The reader meets text or the end of the file where a record of group 6
// or 7 would begin, after whole records: the count of group 1 may ask for
// more records than the file holds. A note at that count, and whether one
// was made.
bool count_advice(const Layout& layout, const Reading& reading,
                  const ReadFailure& f, int group, bool at_end,
                  const FileText& lines, std::vector<Finding>& out) {
  if (group != 6 && group != 7) return false;
  const int records = (f.item.index - 1) / 4;
  if ((f.item.index - 1) % 4 != 0 || records < 1) return false;
  if (!at_end) {
    // The text stands first on its line, where the next record would.
    const std::string_view line = lines.line(f.item.where.line);
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos ||
        static_cast<int>(first) + 1 != f.item.where.column)
      return false;
  }
  const Item* count = layout.item(1, group == 6 ? 4 : 5);
  const Statement& st =
      reading.statements[static_cast<std::size_t>(f.item.statement - 1)];
  if (count == nullptr || st.items.empty()) return false;
  const char* name = group == 6 ? "PJ" : "PN";
  const char* kind = group == 6 ? "joint-load" : "member-load";
  const int from = st.items.front().where.line, to = st.items.back().where.line;
  out.push_back(make(
      RuleId::kCountAdvice, count->where,
      std::string(name) + " = " + std::to_string(static_cast<long long>(count->value)) +
          " asks for that many " + kind + " records, and group " +
          std::to_string(group) + " holds " + std::to_string(records) + " (" +
          (from == to ? "line " + std::to_string(from)
                      : "lines " + std::to_string(from) + " to " +
                            std::to_string(to)) +
          ") before " +
          (at_end ? std::string("the end of the file")
                  : "the text on line " + std::to_string(f.item.where.line)) +
          ": if those are all, set " + name + " = " + std::to_string(records)));
  return true;
}

// Groups 4 and 5 written the other way round: the reader meets the comment
// on the last line of the members' EA and EI inside group 4 or 5, after as
// many lines of two values as there are members, every one above 0 (a
// frame's coordinates hold a 0 or two). The words to add, or "".
std::string swapped_groups(const Layout& layout, const ReadFailure& f,
                           int group) {
  if ((group != 4 && group != 5) || layout.MI == layout.MJ ||
      layout.MI < 1 || layout.statement_of[4] == 0)
    return "";
  std::vector<std::pair<int, int>> per_line;  // line, values
  for (int g = 4; g <= group; ++g) {
    if (layout.statement_of[g] == 0) continue;
    for (const Item& it :
         layout.reading->statements[static_cast<std::size_t>(layout.statement_of[g] - 1)]
             .items) {
      if (!(it.value > 0)) return "";
      if (per_line.empty() || per_line.back().first != it.where.line)
        per_line.push_back({it.where.line, 0});
      ++per_line.back().second;
    }
  }
  if (static_cast<int>(per_line.size()) != layout.MI ||
      per_line.back().first != f.item.where.line)
    return "";
  for (const auto& line : per_line)
    if (line.second != 2) return "";
  return "; the " + plural(layout.MI, "line", "lines") +
         " from line " + std::to_string(per_line.front().first) +
         " hold two values each, as many lines as members (MI = " +
         std::to_string(layout.MI) +
         "), all above 0: if they are the members' EA and EI, groups 4 and 5 "
         "are swapped (group 4 gives X and Y of each joint, then group 5 EA "
         "and EI of each member)";
}

void reader_failure(const Analysis& a, const Reading& reading,
                    const Layout& layout, const FileText& lines,
                    std::vector<Finding>& out) {
  if (!reading.failure || reading.failure->code != a.code) {
    out.push_back(make(RuleId::kUnreadableValue, {}, own_words(a), a.code));
    return;
  }
  const ReadFailure& f = *reading.failure;
  const int st = f.item.statement;
  const Layout::Group g =
      st >= 1 && st <= static_cast<int>(layout.groups.size())
          ? layout.groups[static_cast<std::size_t>(st - 1)]
          : Layout::Group{};
  const std::string where = layout.describe(g.number, f.item.index, st);
  if (a.code == recio::kCodeEndOfFile) {
    std::string m = "the file ends inside " + where.substr(0, where.find(','));
    if (g.number != 0) {
      const int needed = layout.values_needed(g.number, st);
      const int missing = needed - (f.item.index - 1);
      if (needed > 0)
        m += ": it needs " + plural(needed, "value", "values") + " and " +
             plural(missing, "is", "are") + " missing";
    }
    if (!f.item.text.empty())
      m += " (a value in apostrophes or parentheses is not closed: " +
           quoted(f.item.text) + ")";
    else if (count_advice(layout, reading, f, g.number, true, lines, out))
      m += std::string("; ") + (g.number == 6 ? "PJ" : "PN") +
           " may count more records than the file holds (the note at line 1)";
    Location at = lines.past_end;
    if (lines.cr_line_ends()) {
      // A CR alone ends no line for the reader: a file saved with CR line
      // ends is one line, which the first group's end skips whole.
      at = lines.first_lone_cr;
      m += "; the lines of this file end with CR alone (" +
           plural(lines.lone_crs, "CR", "CRs") + ", the first here" +
           (lines.crlf + lines.lf > 0
                ? ", and " + plural(lines.crlf + lines.lf, "other line end",
                                    "other line ends")
                : std::string()) +
           "), which end no line for pframe: it reads " +
           (lines.crlf + lines.lf == 0 ? "the whole file as one line"
                                       : "those lines as one") +
           ", and each group starts on a new line, so the next group finds "
           "nothing left; save the file with LF or CR LF line ends";
    }
    out.push_back(make(RuleId::kEndOfFile, at, m, a.code));
    return;
  }
  const std::string& text = f.item.text;
  std::string m;
  RuleId rule_id = RuleId::kUnreadableValue;
  if (starts_with_word(text) &&
      invisible_causes(text, f.item.integer).empty()) {
    rule_id = RuleId::kCommentInsideGroup;
    m = "text " + quoted(text) + " stands where pframe reads " + where +
        ": text may only follow the last value of a group";
    m += swapped_groups(layout, f, g.number);
    if (count_advice(layout, reading, f, g.number, false, lines, out))
      m += std::string("; ") + (g.number == 6 ? "PJ" : "PN") +
           " may count more records than the file holds (the note at line 1)";
  } else {
    switch (a.code) {
      case recio::kCodeBadInteger:
      case recio::kCodeBadReal:
        if (const std::string large = too_large(text, a.code == recio::kCodeBadInteger);
            !large.empty() && text.size() < recio::listread::kValueMax) {
          m = quoted(text) + " is too large, for " + where + large;
          break;
        }
        m = quoted(text) +
            (a.code == recio::kCodeBadInteger ? " is not a whole number, for "
                                   : " is not a number, for ") +
            where;
        if (text.size() >= recio::listread::kValueMax)
          m += " (a value holds at most 132 characters)";
        break;
      case recio::kCodeStarInParens:
        m = "an asterisk inside parentheses in " + quoted(text) + ", for " +
            where;
        break;
      case recio::kCodeSecondStar:
        m = "two asterisks in one value " + quoted(text) + ", for " + where;
        break;
      default:  // recio::kCodeBadRepeat
        if (const std::string product = product_of(lines, f.item);
            !product.empty()) {
          m = product + ", for " + where;
        } else if (text.find('*') != std::string::npos)
          m = "the repeat count of " + quoted(text) +
              " is not a whole number (r*value repeats the value r times), "
              "for " +
              where;
        else
          m = "a number in apostrophes " + quoted(text) +
              " cannot be read as a REAL, for " + where;
        break;
    }
    m += invisible_causes(text, f.item.integer);
  }
  out.push_back(make(rule_id, f.item.where, m, a.code));
}

}  // namespace audit::input
