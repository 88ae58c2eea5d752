// The count or the group order, found by trial: where a group meets text,
// ends short, leaves values on its lines or reads values a user doubts, the
// file is read again with each count of group 1 changed by a little, with
// MI and MJ exchanged, and with groups 4 and 5 or 6 and 7 exchanged. Where
// exactly one of these reads every line as written, every value of the file
// and nothing the input rules doubt, it is the cause, named at the count or
// the group to change; the findings that only show its consequences give way
// to it.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <vector>

#include "model/refusals.h"
#include "recio/codes.h"
#include "rules/input_rules.h"

namespace audit::input {

namespace {

// Files larger than this are not read again: a trial reads a file some
// twenty-five times.
constexpr std::size_t kMostBytesTried = 256 * 1024;

// The file's lines, each with its line end.
std::vector<std::string> lines_of(const std::string& bytes) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t end = bytes.find('\n', start);
    const std::size_t stop = end == std::string::npos ? bytes.size() : end + 1;
    out.push_back(bytes.substr(start, stop - start));
    start = stop;
  }
  return out;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l;
  return out;
}

// The analysis program's reading of `bytes`, watched.
Analysis read_text(const std::string& bytes, Reading& reading) {
  const int fd = ::memfd_create("pframe-check-trial", 0);
  if (fd < 0) return {};
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) {
      ::close(fd);
      return {};
    }
    done += static_cast<std::size_t>(n);
  }
  Recorder recorder(reading);
  Analysis a = analyse("/proc/self/fd/" + std::to_string(fd), -1, &recorder);
  ::close(fd);
  return a;
}

// Whether a reading takes every value of every line as written: the whole
// file read, no value left on a line after its group's last, and no line of
// values after the last group.
bool reads_as_written(const Analysis& a, const Reading& reading,
                      const std::vector<std::string>& lines) {
  if (reading.failure || !a.complete) return false;
  if (a.status != 0 && (recio::reader_code(a.code) || pframe::is_refusal(a.code)))
    return false;
  int last = 0;
  for (const Statement& st : reading.statements) {
    if (!st.skipped.empty()) {
      const auto at = number_word(st.skipped);
      if (at && !word_follows(st.skipped, *at)) return false;
      last = std::max(last, st.skipped_at.line);
    }
    for (const Item& it : st.items) last = std::max(last, it.where.line);
  }
  for (std::size_t k = static_cast<std::size_t>(last); k < lines.size(); ++k)
    if (unread_number(lines[k])) return false;
  return true;
}

// Values at the start of a line, as a person counts them: words of digits,
// signs, points and exponents, up to the first other word.
int values_on(const std::string& line) {
  int n = 0;
  std::size_t k = 0;
  for (;;) {
    while (k < line.size() && (line[k] == ' ' || line[k] == '\t' || line[k] == ',')) ++k;
    const std::size_t start = k;
    bool digit = false, other = false;
    while (k < line.size() && line[k] != ' ' && line[k] != '\t' && line[k] != ',' &&
           line[k] != '\r' && line[k] != '\n') {
      const char c = line[k++];
      digit = digit || std::isdigit(static_cast<unsigned char>(c));
      other = other || std::string_view("0123456789+-.eEdD*").find(c) == std::string_view::npos;
    }
    if (k == start || !digit || other) return n;
    ++n;
  }
}

// The lines from `from` on with groups g and g + 1 the other way round:
// the first `second` values (the later group's, written first), then the
// next `first`, each block ending with a line; none where they do not.
bool exchanged(std::vector<std::string> lines, std::size_t from, int second, int first,
               std::string& out) {
  std::size_t k = from;
  const auto block = [&](int values) -> std::size_t {
    int seen = 0;
    while (k < lines.size() && seen < values) seen += values_on(lines[k++]);
    return seen == values ? k : std::string::npos;
  };
  const std::size_t a_end = block(second);
  if (a_end == std::string::npos) return false;
  const std::size_t b_end = block(first);
  if (b_end == std::string::npos) return false;
  std::rotate(lines.begin() + static_cast<long>(from), lines.begin() + static_cast<long>(a_end),
              lines.begin() + static_cast<long>(b_end));
  out = joined(lines);
  return true;
}

struct Variant {
  std::string bytes;
  Location at;        // the count or the group's first line
  std::string cause;  // what is wrong, in a user's words
};

}  // namespace

Accounted count_and_order(const Analysis& a, const Reading& reading, const Layout& L,
                          const std::string& bytes, Accounted so_far,
                          std::vector<Finding>& out) {
  const bool stopped = a.status != 0;
  if (bytes.size() > kMostBytesTried || reading.statements.empty()) return so_far;
  // The count the records ask for, named already.
  if (std::any_of(out.begin(), out.end(),
                  [](const Finding& f) { return f.is(RuleId::kCountAdvice); }))
    return so_far;
  if (stopped && !(recio::reader_code(a.code) || pframe::is_refusal(a.code))) return so_far;
  const std::vector<std::string> lines = lines_of(bytes);
  const auto doubted = [](const std::vector<Finding>& found) {
    return std::any_of(found.begin(), found.end(), [](const Finding& f) {
      return f.rule->severity != Severity::kNote;
    });
  };
  if (reads_as_written(a, reading, lines) && !doubted(out)) return so_far;
  const Statement& counts = reading.statements.front();
  if (counts.items.size() < 5) return so_far;

  std::vector<Variant> variants;
  const auto replaced = [&](std::vector<std::pair<const Item*, std::string>> edits) {
    std::vector<std::string> copy = lines;
    // The later value first, so that the earlier keeps its column.
    std::sort(edits.begin(), edits.end(), [](const auto& x, const auto& y) {
      return x.first->where.column > y.first->where.column;
    });
    for (const auto& [item, text] : edits) {
      const std::size_t line = static_cast<std::size_t>(item->where.line - 1);
      if (line >= copy.size()) return std::string();
      copy[line].replace(static_cast<std::size_t>(item->where.column - 1), item->text.size(),
                         text);
    }
    return joined(copy);
  };
  // PI is left as it is: its refusal says the PI the records need.
  static const char* const kCount[5] = {"MI", "MJ", "PI", "PJ", "PN"};
  static const char* const kOne[5] = {"member", "joint", "", "joint-load record",
                                      "member-load record"};
  static const char* const kMany[5] = {"members", "joints", "", "joint-load records",
                                       "member-load records"};
  for (int k = 0; k < 5; ++k) {
    if (k == 2) continue;
    const Item& it = counts.items[static_cast<std::size_t>(k)];
    const auto n = whole(it.value);
    if (!n || it.kind != recio::ReadKind::kValue) continue;
    for (const int delta : {-2, -1, 1, 2}) {
      const long long changed = static_cast<long long>(*n) + delta;
      if (changed < (k < 2 ? 1 : 0)) continue;
      variants.push_back(
          {replaced({{&it, std::to_string(changed)}}), it.where,
           std::string(kCount[k]) + " = " + it.text + ", but the file holds " +
               plural(static_cast<int>(changed), kOne[k], kMany[k]) + ": read with " + kCount[k] +
               " = " + std::to_string(changed) + ", every line reads as written; write " +
               std::to_string(changed)});
    }
  }
  {
    const Item &mi = counts.items[0], &mj = counts.items[1];
    variants.push_back({replaced({{&mi, mj.text}, {&mj, mi.text}}), mi.where,
                        "MI and MJ stand the other way round: the file holds " + mj.text +
                            " members and " + mi.text +
                            " joints, and read so every line reads as written; "
                            "group 1 gives MI, the members, first: write " +
                            mj.text + " " + mi.text});
  }
  // Groups 4 and 5, 6 and 7, exchanged, each block a run of whole lines.
  // Counts far beyond any frame (a count of 2147483647 typed) are no
  // blocks of lines to exchange; wide, so that doubling them cannot overflow.
  constexpr long long kMostValues = 1 << 20;
  const struct {
    int group;
    long long second, first;  // values of the later group and of the earlier
    const char* words;
  } swaps[] = {{4, 2LL * L.MI, 2LL * L.MJ,
                "groups 4 and 5 stand the other way round: read with the "
                "stiffnesses (group 5) after the coordinates (group 4), every "
                "line reads as written; move the lines of EA and EI after the "
                "coordinates"},
               {6, 4LL * L.PN, 4LL * L.PJ,
                "groups 6 and 7 stand the other way round: read with the joint "
                "loads (group 6) before the member loads (group 7), every line "
                "reads as written; move the lines of the joint loads before "
                "those of the member loads"}};
  for (const auto& s : swaps) {
    // Groups 4 and 5 swapped named already, by the reader's error or by the
    // frame as read.
    if (s.group == 4 && (swap_named(L, reading) ||
                         std::any_of(out.begin(), out.end(), [](const Finding& f) {
                           return f.is(RuleId::kGroupsSwapped);
                         })))
      continue;
    const int statement = L.counts_read ? L.statement_of[s.group] : 0;
    if (statement == 0 || s.second <= 0 || s.first <= 0 || s.second > kMostValues ||
        s.first > kMostValues)
      continue;
    const Statement& st = reading.statements[static_cast<std::size_t>(statement - 1)];
    if (st.items.empty()) continue;
    const std::size_t from = static_cast<std::size_t>(st.items.front().where.line - 1);
    std::string text;
    if (exchanged(lines, from, static_cast<int>(s.second), static_cast<int>(s.first), text))
      variants.push_back({text, {st.items.front().where.line, 0}, s.words});
  }

  const Variant* found = nullptr;
  int reading_well = 0;
  for (const Variant& v : variants) {
    if (v.bytes.empty() || v.bytes == bytes) continue;
    Reading again;
    const Analysis b = read_text(v.bytes, again);
    if (!reads_as_written(b, again, lines_of(v.bytes))) continue;
    if (doubted(findings_of_text(b, again, v.bytes))) continue;
    ++reading_well;
    found = &v;
  }
  if (reading_well != 1) return so_far;
  out.push_back(make(stopped ? RuleId::kCountOrOrder : RuleId::kCountOrOrderRuns, found->at,
                     found->cause + (stopped ? " (pframe: " + own_words(a) + ")"
                                             : printed_all_the_same(a))));
  so_far.cause_found = true;
  return so_far;
}

}  // namespace audit::input
