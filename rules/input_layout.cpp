// The layout of the values on the lines of a group. Users write one record
// a line (a joint's three codes, a member's two ends, EA and EI); a line
// that holds one value more or fewer than its record moves every later
// value of the group by as many places, and pframe reads on without a word.
// So are found: such a line, where other lines of its group show the one
// record a line; a decimal comma that splits one value in two there; and a
// next group written on the last line of the one before, which the reader
// skips with the rest of that line.
#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "rules/input_checks.h"
#include "rules/input_rules.h"

namespace audit::input {

namespace {

using recio::ReadKind;

// The values of one record of a group, and the words for one.
int record_size(int group) {
  switch (group) {
    case 2:
      return 3;
    case 3:
    case 4:
    case 5:
      return 2;
    case 6:
    case 7:
      return 4;
  }
  return 0;
}

std::string record_words(int group) {
  switch (group) {
    case 2:
      return "a joint's three restraint codes";
    case 3:
      return "a member's two ends";
    case 4:
      return "a joint's X and Y";
    case 5:
      return "a member's EA and EI";
    case 6:
      return "a joint-load record (joint, force in x, force in y, moment)";
    case 7:
      return "a member-load record (member, type, a, q)";
  }
  return "a record";
}

// "member 2", "joint 3", "member-load record 1": the record of an item.
std::string record_of(int group, int index) {
  const int n = (index - 1) / std::max(record_size(group), 1) + 1;
  switch (group) {
    case 2:
    case 4:
      return "joint " + std::to_string(n);
    case 3:
    case 5:
      return "member " + std::to_string(n);
    case 6:
      return "joint-load record " + std::to_string(n);
    case 7:
      return "member-load record " + std::to_string(n);
  }
  return "record " + std::to_string(n);
}

// The numbers at the start of a skipped rest, up to its first word or
// slash: the values the reader dropped there. A number with a word right
// after it starts a comment ('200 x 200 posts', '20 kN'): none.
int numbers_in(std::string_view rest) {
  if (const auto first = number_word(rest); !first || word_follows(rest, *first))
    return 0;
  int n = 0;
  std::size_t at = 0;
  while (at < rest.size()) {
    at = rest.find_first_not_of(" \t,", at);
    if (at == std::string_view::npos || rest[at] == '/') break;
    const std::size_t end = std::min(rest.find_first_of(" \t,/", at), rest.size());
    if (!number_word(rest.substr(at, end - at))) break;
    ++n;
    at = end;
  }
  return n;
}

struct Line {
  int number = 0;
  int first = 0;  // the 1-based index of its first item in the statement
  int read = 0;   // items the statement took from it
  int dropped = 0;  // numbers skipped after the statement's last value
  std::size_t begin = 0;  // where its items start in the statement's list
  int values() const { return read + dropped; }
};

// A decimal comma among the values read from `line`: two values written
// digits,digits with nothing between. The first of the two, or nullptr.
// Only the items from `begin` to `end` are looked at: the caller gives the
// run of the line's items, as a statement with many lines would cost a scan
// of all its items for each of them.
const Item* comma_on(const Statement& st, std::size_t begin, std::size_t end,
                     int line, const FileText& text) {
  const std::string_view bytes = text.line(line);
  // Empty fields between commas, or commas alone between three values or
  // more: a spreadsheet's export, whose commas separate values.
  if (bytes.find(",,") != std::string_view::npos) return nullptr;
  int commas = 0, others = 0;
  for (std::size_t k = begin; k + 1 < end; ++k) {
    const Item& a = st.items[k];
    const Item& b = st.items[k + 1];
    if (a.where.line != line || b.where.line != line) continue;
    const std::size_t from = static_cast<std::size_t>(a.where.column - 1) + a.text.size();
    const std::size_t to = static_cast<std::size_t>(b.where.column - 1);
    if (to < from || to > bytes.size()) continue;
    const std::string_view between = bytes.substr(from, to - from);
    (between == "," ? commas : others) += 1;
  }
  if (commas >= 2 && others == 0) return nullptr;
  for (std::size_t k = begin; k + 1 < end; ++k) {
    const Item& a = st.items[k];
    const Item& b = st.items[k + 1];
    if (a.where.line != line || b.where.line != line) continue;
    if (a.kind != ReadKind::kValue || b.kind != ReadKind::kValue) continue;
    if (b.where.column != a.where.column + static_cast<int>(a.text.size()) + 1)
      continue;
    const std::size_t between = static_cast<std::size_t>(b.where.column - 2);
    if (between >= bytes.size() || bytes[between] != ',') continue;
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (a.text.empty() || b.text.empty() || !digit(a.text.back()) ||
        !digit(b.text.front()))
      continue;
    return &a;
  }
  return nullptr;
}

}  // namespace

Accounted record_layouts(const Analysis& a, const Reading& reading,
                         const Layout& L, const FileText& text,
                         std::vector<Finding>& out) {
  Accounted found;
  std::vector<int>& explained = found.moved_by_line;
  explained.assign(reading.statements.size(), 0);
  const std::string all_the_same = printed_all_the_same(a);
  for (std::size_t s = 0; s < reading.statements.size(); ++s) {
    const Statement& st = reading.statements[s];
    const int group = L.groups[s].number;
    const int r = record_size(group);
    const int statement = static_cast<int>(s) + 1;
    if (r == 0 || st.items.empty()) continue;
    // A slash has its own finding, and so has a failure on its line.
    bool slash = false;
    for (const Item& it : st.items)
      slash = slash || (it.kind == ReadKind::kNull && it.text == "/");
    if (slash) continue;
    const bool failed = reading.failure && reading.failure->item.statement == statement;

    // The reader goes down the file, so each line's items are one run; were
    // a line to come back after another, its items would be wherever they
    // are, and each line's scan takes in the whole statement.
    std::vector<Line> lines;
    bool in_runs = true;
    for (std::size_t k = 0; k < st.items.size(); ++k) {
      const Item& it = st.items[k];
      if (lines.empty() || lines.back().number != it.where.line) {
        in_runs = in_runs && (lines.empty() || lines.back().number < it.where.line);
        lines.push_back({it.where.line, it.index, 0, 0, k});
      }
      ++lines.back().read;
    }
    if (failed) lines.pop_back();  // the line it failed on is incomplete
    const int dropped = st.skipped.empty() ? 0 : numbers_in(st.skipped);
    if (!failed && dropped > 0 && !lines.empty() &&
        lines.back().number == st.skipped_at.line)
      lines.back().dropped = dropped;
    if (lines.empty()) continue;

    // The first line that leaves the group's records out of step, and does
    // not merely carry on a record to the lines after it (a record over
    // two lines is no mistake).
    const Line* culprit = nullptr;
    for (std::size_t k = 0; k < lines.size() && culprit == nullptr; ++k) {
      if ((lines[k].first - 1) % r != 0 || lines[k].values() % r == 0) continue;
      int total = 0;
      bool resolved = false;
      for (std::size_t n = k; n < lines.size() && !resolved; ++n) {
        total += lines[n].values();
        resolved = total % r == 0;
      }
      if (!resolved) culprit = &lines[k];
    }
    // A decimal comma named where it leaves its line one value too many or
    // pushes a value out of the group; on the group's last line, the
    // dropped value's finding names it.
    const Item* comma = nullptr;
    const Line* comma_line = nullptr;
    for (const Line& line : lines) {
      const std::size_t begin = in_runs ? line.begin : 0;
      const std::size_t end = in_runs ? line.begin + static_cast<std::size_t>(line.read)
                                      : st.items.size();
      const Item* c = comma_on(st, begin, end, line.number, text);
      if (c == nullptr || (dropped > 0 && line.number == st.skipped_at.line))
        continue;
      if (line.values() % r == 1 || dropped > 0) {
        comma = c, comma_line = &line;
        break;
      }
    }
    int exact = 0;
    for (const Line& line : lines)
      exact += &line != culprit && line.values() == r;
    const Line* at = comma_line != nullptr ? comma_line
                     : culprit != nullptr && exact >= 2 ? culprit
                                                        : nullptr;
    if (at == nullptr) continue;
    explained[s] = at->number;

    // How pframe reads the line: each value with what it becomes.
    std::string reads;
    const int shown = std::min(at->read, r + 2);
    for (int k = 0; k < shown; ++k) {
      const Item& it = st.items[static_cast<std::size_t>(at->first - 1 + k)];
      const std::string d = L.describe(group, it.index, statement);
      std::string what = d.substr(d.find(", ") + 2);
      for (std::size_t c; (c = what.find(", ")) != std::string::npos;)
        what.erase(c, 1);
      reads += (k > 0 ? ", " : "") + what + " " + quoted(it.text);
    }
    if (at->read > shown) reads += ", ...";
    const int more = at->values() % r;  // past the last whole record
    const bool too_many = at->values() > r;
    const int shift = too_many ? more : r - more;
    std::string m;
    Location where = {at->number, st.items[static_cast<std::size_t>(at->first - 1)].where.column};
    RuleId rule_id = RuleId::kRecordLayout;
    if (comma != nullptr) {
      rule_id = RuleId::kDecimalComma;
      where = comma->where;
      const Item& next = st.items[static_cast<std::size_t>(comma->index)];
      m = quoted(comma->text + "," + next.text) + " reads as two values, " +
          comma->text + " and " + next.text +
          " (a comma separates values): this line holds " +
          plural(at->values(), "value", "values") + ", " + record_words(group) +
          " being " + std::to_string(r);
    } else {
      m = "this line holds " + plural(at->values(), "value", "values") +
          " where the other lines of group " + std::to_string(group) +
          " hold " + record_words(group) + " each (" + std::to_string(r) +
          ")";
    }
    m += "; pframe reads it as " + reads + ", and every later value of group " +
         std::to_string(group) + " " +
         (shift == 1 ? std::string("one place") : plural(shift, "place", "places")) +
         (too_many ? " early" : " late") + " from " +
         record_of(group, at->first) + " on";
    if (dropped > 0 && too_many) {
      m += ", so the group's last " +
           (dropped == 1 ? std::string("value") : plural(dropped, "value", "values")) +
           ", on line " + std::to_string(st.skipped_at.line) + ", " +
           (dropped == 1 ? "is" : "are") + " never read";
    } else if (dropped > 0) {
      m += ", so group " + std::to_string(group) + " takes its last " +
           (lines.back().read == 1
                ? std::string("value")
                : plural(lines.back().read, "value", "values")) +
           " from line " + std::to_string(st.skipped_at.line) +
           ", which belongs to the next group, and every later group starts "
           "a line late";
    } else if (!too_many && failed) {
      m += ", and the group runs on into the lines of the next";
    }
    const std::string_view line_text = text.line(at->number);
    // A number written with its thousands apart, from a value of the line.
    std::optional<Thousands> thousands;
    for (int k = 0; k < at->read && !thousands; ++k) {
      const Item& it = st.items[static_cast<std::size_t>(at->first - 1 + k)];
      thousands = thousands_at(line_text, static_cast<std::size_t>(it.where.column - 1));
    }
    if (thousands && (comma != nullptr || thousands->separator == ' ') && too_many)
      m += "; " + thousands_words(*thousands);
    else if (comma != nullptr)
      m += ": write a decimal point, " + quoted(comma->text + "." + st.items[static_cast<std::size_t>(comma->index)].text);
    else if (line_text.find(",,") != std::string_view::npos)
      m += ": the empty fields between commas (',,'), as a spreadsheet "
           "exports empty cells, are nulls, which pframe reads as values "
           "that keep what they held (0 at first): remove them";
    else
      m += too_many ? ": remove the value too many, or give each record a line"
                    : ": add the " +
                          std::string(shift == 1 ? "value" : "values") +
                          " missing from this line";
    m += all_the_same;
    out.push_back(make(rule_id, where, m));
  }
  return found;
}

Accounted groups_on_one_line(const Analysis& a, const Reading& reading,
                             const Layout& L, Accounted found,
                             std::vector<Finding>& out) {
  const std::vector<int>& explained = found.moved_by_line;
  std::vector<bool>& taken = found.next_group_in_rest;
  taken.assign(reading.statements.size(), false);
  for (std::size_t s = 0; s + 1 < reading.statements.size(); ++s) {
    const Statement& st = reading.statements[s];
    if (st.skipped.empty() || st.items.empty() || explained[s] != 0) continue;
    // A slash, and a CR that runs lines together, have findings of their own.
    if (st.skipped.find('\r') != std::string::npos) continue;
    bool slash = false;
    for (const Item& it : st.items)
      slash = slash || (it.kind == ReadKind::kNull && it.text == "/");
    if (slash) continue;
    const int group = L.groups[s].number;
    const int next = L.groups[s + 1].number;
    if (group == 0 || next == 0) continue;
    const int dropped = numbers_in(st.skipped);
    const int next_needed = L.values_needed(next, static_cast<int>(s) + 2);
    const int next_record = next == 8 ? next_needed : record_size(next);
    if (next_record == 0 || dropped < std::min(next_record, next_needed) ||
        dropped < 2)
      continue;
    // The group's own values end with a whole record on this line.
    const int r = record_size(group);
    int here = 0;
    for (const Item& it : st.items) here += it.where.line == st.skipped_at.line;
    if (r > 0 && here % r != 0) continue;
    const std::size_t first = st.skipped.find_first_not_of(" \t,");
    if (first == std::string::npos) continue;
    Location where = st.skipped_at;
    where.column += static_cast<int>(first);
    const Statement& after = reading.statements[s + 1];
    const int next_line = after.items.empty() ? st.skipped_at.line + 1
                                              : after.items.front().where.line;
    taken[s] = true;
    out.push_back(make(
        RuleId::kGroupsOnOneLine, where,
        quoted(st.skipped.substr(first, 40)) + " after the last value of group " +
            std::to_string(group) + " looks like group " +
            std::to_string(next) + " (" + plural(dropped, "value", "values") +
            "), but each group starts on a line of its own: pframe never reads "
            "them, and reads group " +
            std::to_string(next) + " from line " + std::to_string(next_line) +
            " instead; put group " + std::to_string(next) +
            " on a new line" + printed_all_the_same(a)));
  }
  return found;
}

}  // namespace audit::input
