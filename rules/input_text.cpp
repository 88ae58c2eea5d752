// The text around the values: a number after the last value of a group or
// after the last group, which the reader drops (a decimal comma among them);
// a CR alone inside a value that still reads; LF and CR LF in one file.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "rules/input_checks.h"
#include "rules/input_rules.h"
#include "recio/listread_reader.h"

namespace audit::input {

namespace {

using recio::ReadKind;

// The reader's own rules on a piece of text: the first value it reads, as
// the analysis program would read it into a REAL item.
class TextInput final : public recio::listread::ListInput {
 public:
  explicit TextInput(std::string_view text) : text_(text) {}
  int next_char() override {
    if (p_ < text_.size()) return static_cast<unsigned char>(text_[p_++]);
    if (p_++ == text_.size()) return recio::detail::kEndOfRecord;
    return recio::detail::kEndOfFile;
  }
  struct Failed {};
  [[noreturn]] void fail(int, int) override { throw Failed{}; }

 private:
  std::string_view text_;
  std::size_t p_ = 0;
};

}  // namespace

// Where text's first word begins, if that word reads as a number that has a
// digit (a lone sign or point reads as 0 too, but nobody writes one as a
// value). A word that does not read (a letter, an apostrophe) is a comment.
std::optional<std::size_t> number_word(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return std::nullopt;
  // A value needs a digit in its word, and no separator before it: asked
  // first, so that a line of words (most lines after the last group) costs
  // no reading, which refuses it with an exception.
  const std::size_t word_end = text.find_first_of(" \t,/", first);
  const std::string_view word = text.substr(first, word_end - first);
  if (word.find_first_of("0123456789") == std::string_view::npos)
    return std::nullopt;
  if (text[first] == ',' || text[first] == '/') return std::nullopt;
  TextInput input(text);
  recio::listread::ListReader reader(input);
  // A null leaves the NaN, which the reader never gives.
  float value = std::nanf("");
  try {
    reader.begin();
    reader.read_real(value);
  } catch (const TextInput::Failed&) {
    return std::nullopt;
  }
  if (std::isnan(value)) return std::nullopt;
  return first;
}

// Whether a word, not a number, follows the number at `at`: `20 kN down at
// joint 2` is a comment that starts with a number. A number alone, or one
// followed by more numbers, is a value the reader drops.
bool word_follows(std::string_view text, std::size_t at) {
  const std::size_t word_end = text.find_first_of(" \t,/", at);
  if (word_end == std::string_view::npos) return false;
  const std::size_t next = text.find_first_not_of(" \t", word_end);
  if (next == std::string_view::npos || text[next] == ',' || text[next] == '/')
    return false;
  return !number_word(text.substr(next));
}

namespace {

}  // namespace

std::optional<Thousands> thousands_at(std::string_view line, std::size_t at) {
  const auto digit = [&](std::size_t k) {
    return k < line.size() && line[k] >= '0' && line[k] <= '9';
  };
  if (at > 0 && (digit(at - 1) || line[at - 1] == '.')) return std::nullopt;
  Thousands t;
  std::size_t k = at;
  if (k < line.size() && (line[k] == '-' || line[k] == '+')) ++k;
  const std::size_t lead = k;
  while (digit(k)) ++k;
  if (k == lead || k - lead > 3) return std::nullopt;
  for (;;) {
    if (k >= line.size() || (line[k] != ',' && line[k] != ' ')) break;
    if (t.groups > 0 && line[k] != t.separator) break;
    if (!(digit(k + 1) && digit(k + 2) && digit(k + 3)) || digit(k + 4)) break;
    t.separator = line[k];
    ++t.groups;
    k += 4;
  }
  if (t.groups == 0) return std::nullopt;
  // A decimal part or an exponent ends it; a letter glued to it is no number.
  if (k < line.size() && std::isalpha(static_cast<unsigned char>(line[k])) &&
      line[k] != 'E' && line[k] != 'e')
    return std::nullopt;
  if (t.separator == ' ' && t.groups == 1 && line.substr(k - 3, 3) != "000")
    return std::nullopt;
  t.written = std::string(line.substr(at, k - at));
  for (const char c : t.written)
    if (c != t.separator) t.joined += c;
  return t;
}

std::string thousands_words(const Thousands& t) {
  const std::string between = t.separator == ',' ? "commas" : "blanks";
  if (t.separator == ',' && t.groups == 1)
    return quoted(t.written) + " reads as two values: write " + t.joined +
           " if the comma separates thousands, or a decimal point if it is one, " +
           quoted(t.written.substr(0, t.written.find(',')) + "." +
                  t.written.substr(t.written.find(',') + 1));
  return quoted(t.written) + " is one number written with " + between +
         " between its thousands, as a spreadsheet shows it, and pframe reads " +
         std::to_string(t.groups + 1) + " values: write " + t.joined;
}

namespace {

// Two values written digits,digits with nothing between: a decimal comma,
// or a comma between thousands.
std::string decimal_comma(const Statement& st, const FileText& lines) {
  for (std::size_t k = 0; k + 1 < st.items.size(); ++k) {
    const Item& a = st.items[k];
    const Item& b = st.items[k + 1];
    if (a.kind != ReadKind::kValue || b.kind != ReadKind::kValue) continue;
    if (a.where.line != b.where.line ||
        b.where.column != a.where.column + static_cast<int>(a.text.size()) + 1)
      continue;
    const std::string_view line = lines.line(a.where.line);
    const std::size_t between = static_cast<std::size_t>(b.where.column - 2);
    if (between >= line.size() || line[between] != ',') continue;
    const auto digits = [](const std::string& t) {
      return !t.empty() &&
             t.find_first_not_of("0123456789+-") == std::string::npos &&
             t.find_first_of("0123456789") != std::string::npos;
    };
    if (!digits(a.text) || !digits(b.text)) continue;
    if (const auto t = thousands_at(line, static_cast<std::size_t>(a.where.column - 1)))
      return "; " + thousands_words(*t);
    return "; " + quoted(a.text + "," + b.text) + " reads as two values, " +
           a.text + " and " + b.text +
           ": a comma separates values, a decimal "
           "point is written '.'";
  }
  return "";
}


// The first item of a statement that a slash left without a value: the
// null the slash itself gave, or the first after it.
const Item* slash_null(const Statement& st) {
  for (const Item& it : st.items)
    if (it.kind == ReadKind::kNull && it.text == "/") return &it;
  return nullptr;
}

}  // namespace

void slashes(const Analysis& a, const Reading& reading, const Layout& L,
             std::vector<Finding>& out) {
  for (std::size_t s = 0; s < reading.statements.size(); ++s) {
    const Statement& st = reading.statements[s];
    const Item* first = slash_null(st);
    if (first == nullptr) continue;
    const int statement = static_cast<int>(s) + 1;
    const int group = L.groups[s].number;
    const int index = first->index;
    const int rest = static_cast<int>(st.items.size()) - index;
    bool zero = true;
    for (std::size_t k = static_cast<std::size_t>(index - 1);
         k < st.items.size(); ++k)
      zero = zero && st.items[k].value == 0;
    std::string m = "a slash ends " +
                    (group == 0 ? std::string("the statement")
                                : "group " + std::to_string(group)) +
                    " here: " + L.describe(group, index, statement) +
                    (rest > 0 ? " and the " + plural(rest, "value", "values") +
                                    " after it are never read and keep "
                              : std::string(" is never read and keeps ")) +
                    (zero ? "0" : "the values they had") +
                    (group == 2 && zero ? " (a code 0 holds its direction)"
                                        : "") +
                    ": a slash ends a group's values, and the rest of its line "
                    "is skipped";
    // 9/2 meant as a fraction: the slash stands right after a value and a
    // digit right after the slash.
    const Item* before =
        index >= 2 ? &st.items[static_cast<std::size_t>(index - 2)] : nullptr;
    const bool fraction =
        before != nullptr && before->kind == ReadKind::kValue &&
        before->where.line == first->where.line &&
        before->where.column + static_cast<int>(before->text.size()) ==
            first->where.column &&
        !st.skipped.empty() && st.skipped[0] >= '0' && st.skipped[0] <= '9';
    if (fraction) {
      const std::size_t end = st.skipped.find_first_of(" \t,/");
      const std::string denominator = st.skipped.substr(0, end);
      char* stop = nullptr;
      const double d = std::strtod(denominator.c_str(), &stop);
      m += "; " + quoted(before->text + "/" + denominator) + " reads as " +
           before->text + " and ends the group: pframe reads no fractions";
      if (*stop == '\0' && d != 0)
        m += ", write " + number(before->value / d);
    } else {
      m += "; write every value of the group";
    }
    if (!st.skipped.empty()) {
      const std::size_t from = fraction ? st.skipped.find_first_of(" \t,") : 0;
      const std::size_t at =
          from == std::string::npos ? std::string::npos
                                    : st.skipped.find_first_not_of(" \t,", from);
      if (at != std::string::npos)
        m += "; " + quoted(st.skipped.substr(at, 40)) +
             " after it is never read";
    }
    out.push_back(make(RuleId::kSlashEndsGroup, first->where,
                       m + printed_all_the_same(a)));
  }
}

void dropped_values(const Analysis& a, const Reading& reading, const Layout& L,
                    const FileText& lines, const Accounted& so_far,
                    std::vector<Finding>& out) {
  const std::vector<int>& explained = so_far.moved_by_line;
  const std::vector<bool>& taken = so_far.next_group_in_rest;
  bool hinted = false;
  for (std::size_t s = 0; s < reading.statements.size(); ++s) {
    const Statement& st = reading.statements[s];
    if (st.skipped.empty()) continue;
    // A next group on this line has its own finding.
    if (s < taken.size() && taken[s]) continue;
    const int pushed_by = s < explained.size() ? explained[s] : 0;
    // The slash's own finding names what it leaves unread.
    if (slash_null(st) != nullptr) continue;
    // In a file whose lines end with CR alone the rest of the file is one
    // skipped line: the end-of-file error says why.
    if (lines.cr_line_ends() && st.skipped.find('\r') != std::string::npos)
      continue;
    const auto at = number_word(st.skipped);
    if (!at) continue;
    // A decimal comma pushes a value off its line whatever follows it.
    const std::string comma = pushed_by != 0 ? "" : decimal_comma(st, lines);
    if (comma.empty() && word_follows(st.skipped, *at)) continue;
    const int group = L.groups[s].number;
    const std::size_t end = st.skipped.find_first_of(" \t,/", *at);
    const std::string word = st.skipped.substr(*at, end - *at);
    Location where = st.skipped_at;
    where.column += static_cast<int>(*at);
    std::string m = quoted(word) + " after the last value of group " +
                    std::to_string(group) + " is never read";
    const int needed = L.values_needed(group, static_cast<int>(s) + 1);
    if (needed > 0)
      m += " (the group holds " + plural(needed, "value", "values") + ")";
    m += comma;
    if (comma.empty()) {
      const std::string_view text = lines.line(where.line);
      for (const Item& it : st.items) {
        if (it.where.line != where.line) continue;
        const auto t = thousands_at(text, static_cast<std::size_t>(it.where.column - 1));
        if (t && t->separator == ' ') {
          m += "; " + thousands_words(*t);
          break;
        }
      }
    }
    // A group that reaches this line for its last values, and leaves some
    // of it, has often lost a value on a line before: the rest of the file
    // then reads a group late. Only the first dropped value can say so:
    // the later ones follow from it.
    if (pushed_by != 0) {
      m += "; the layout of line " + std::to_string(pushed_by) +
           " is the cause (see there)";
    } else if (!hinted && !st.items.empty() &&
        st.items.front().where.line < where.line) {
      int here = 0;
      for (const Item& it : st.items) here += it.where.line == where.line;
      if (here > 0) {
        m += "; group " + std::to_string(group) + " takes its last " +
             (here == 1 ? std::string("value")
                        : plural(here, "value", "values")) +
             " from this line: if this line belongs to the next group, a "
             "value is missing on a line before it";
      }
    }
    hinted = true;
    out.push_back(make(RuleId::kDroppedValue, where, m));
  }
  // The lines after the last group, which nothing reads.
  if (!a.complete || lines.unread.empty()) return;
  const auto& [first, line] = lines.unread.front();
  const std::size_t column = *number_word(line);
  std::string m =
      "a line after the last group is never read, yet it starts "
      "with a number: " +
      quoted(std::string_view(line).substr(column, 40));
  if (lines.unread_count > 1)
    m += " (and " + std::to_string(lines.unread_count - 1) + " more such lines)";
  m += "; do the counts of group 1 (PJ = " + std::to_string(L.PJ) +
       ", PN = " + std::to_string(L.PN) + ") count every record?";
  out.push_back(
      make(RuleId::kDroppedValue, {first, static_cast<int>(column) + 1}, m));
}

// A CR alone is a byte of its line: a REAL drops it and reads the digits
// of two lines as one number.
void lone_crs(const Reading& reading, const Layout& L,
              std::vector<Finding>& out) {
  for (std::size_t s = 0; s < reading.statements.size(); ++s)
    for (const Item& it : reading.statements[s].items) {
      if (it.kind != ReadKind::kValue ||
          it.text.find('\r') == std::string::npos)
        continue;
      out.push_back(
          make(RuleId::kLoneCr, it.where,
               quoted(it.text) + " for " +
                   L.describe(L.groups[s].number, it.index,
                              static_cast<int>(s) + 1) +
                   " reads as " + number(it.value) +
                   ": a CR alone does not end a line here; save the file with "
                   "LF or CR LF line ends"));
      return;  // one is enough: the others have the same cause
    }
}

void line_ends(const FileText& lines, std::vector<Finding>& out) {
  const int crlf = lines.crlf, lf = lines.lf;
  if (crlf == 0 || lf == 0 || lines.other_end_line == 0) return;
  const LineEnd first = lines.first_end;
  out.push_back(make(
      RuleId::kMixedLineEnds, {lines.other_end_line, lines.other_end_column},
      "this line ends with " +
          std::string(first == LineEnd::kCrLf ? "LF alone" : "CR LF") +
          ", line 1 with " + (first == LineEnd::kCrLf ? "CR LF" : "LF alone") +
          " (" + plural(crlf, "line ends", "lines end") + " with CR LF, " +
          std::to_string(lf) + " with LF): both end a line"));
}

// Whether a line after the last group starts with a number that is a value
// (not a comment such as '12 Jan 2024'): the lines the scan keeps for the
// dropped-value rule and the count advice.
bool unread_number(std::string_view line) {
  const auto at = number_word(line);
  return at && !word_follows(line, *at);
}

}  // namespace audit::input
