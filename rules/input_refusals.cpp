// The refusals of data outside the model (1301 to 1308), in pframe's own
// words, placed at the first value that pframe's checks refuse, in the
// order they check: the checker asks the model's own rules of the values it
// watched being read, so the two cannot disagree on what is outside.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "rules/input_rules.h"
#include "model/load_kinds.h"
#include "model/refusals.h"

namespace audit::input {

namespace {

// A line after the last group that reads as a member-load record: four
// numbers, a member of the frame and a load type; its member, else 0.
int member_load_record(std::string_view line, int members) {
  // Takes words one by one, split at blanks, tabs and commas, until four have read as numbers.
  // Anything after the fourth is not looked at, so a trailing comment does not disqualify the
  // line.
  double v[4];
  int n = 0;
  std::size_t at = 0;
  while (n < 4) {
    at = line.find_first_not_of(" \t,", at);
    if (at == std::string_view::npos) break;
    // For the last word find_first_of gives npos; min turns that into the end of the line.
    const std::size_t end = std::min(line.find_first_of(" \t,", at), line.size());
    std::string word(line.substr(at, end - at));
    // strtod knows no D exponent: 1.5D3 becomes 1.5E3 and reads as 1500.
    for (char& c : word)
      if (c == 'D' || c == 'd') c = 'E';
    char* stop = nullptr;
    v[n] = std::strtod(word.c_str(), &stop);
    // The whole word must be a number: 20kN stops the scan, and with fewer than four numbers the
    // line is no record.
    if (*stop != '\0' || word.empty()) break;
    ++n;
    at = end;
  }
  if (n < 4) return 0;
  const auto m = whole(v[0]);
  const auto t = whole(v[1]);
  if (!m || !t || *m < 1 || *m > members || !pframe::known_load_type(*t))
    return 0;
  return *m;
}

}  // namespace

// Each case walks the values in index order until found() sets `place`, which ends its loops. The
// refusal is always pushed first; only kRowsDiffer adds a second finding, advising on either PN or
// PI.
void refusal(const Analysis& a, const Layout& L, const FileText& text,
             std::vector<Finding>& out) {
  // An item the layout does not have gives nullopt, and the scans pass over it instead of judging
  // it.
  const auto value = [&](int group, int index) -> std::optional<double> {
    const Item* it = L.item(group, index);
    if (it == nullptr) return std::nullopt;
    return it->value;
  };
  const auto at = [&](int group, int index) -> Location {
    const Item* it = L.item(group, index);
    return it != nullptr ? it->where : Location{};
  };
  Location where;
  std::string place;
  const auto found = [&](int group, int index) {
    where = at(group, index);
    place = L.describe(group, index);
  };
  switch (a.code) {
    case pframe::kCountOutside:
      for (int k = 1; k <= 5 && place.empty(); ++k) {
        const auto v = value(1, k);
        if (v && pframe::count_outside(*v, pframe::kCounts[k - 1].capacity))
          found(1, k);
      }
      break;
    case pframe::kRestraintOutside:
      for (int i = 1; i <= L.MJ && place.empty(); ++i)
        for (int j = 1; j <= 3 && place.empty(); ++j) {
          // Three codes per joint, in one run of indices: joint 2, code 1 is value 3 * (2 - 1) + 1
          // = 4.
          const auto c = value(2, 3 * (i - 1) + j);
          if (c && pframe::restraint_outside(*c, i, L.MJ) !=
                       pframe::RestraintFault::kNone)
            found(2, 3 * (i - 1) + j);
        }
      break;
    case pframe::kMemberEndOutside:
      for (int k = 1; k <= 2 * L.MI && place.empty(); ++k) {
        const auto j = value(3, k);
        if (j && pframe::member_end_outside(*j, L.MJ)) found(3, k);
      }
      break;
    case pframe::kTooManyEquations: {
      // Codes equal to 1 seen so far. The test comes before the increment, so the code placed is
      // the first that meets a full count.
      std::int32_t n = 0;
      for (int k = 1; k <= 3 * L.MJ && place.empty(); ++k) {
        const auto c = value(2, k);
        if (!c || *c != 1) continue;
        if (pframe::equations_full(n)) found(2, k);
        ++n;
      }
      break;
    }
    case pframe::kLoadedJointOutside:
      for (int r = 1; r <= L.PJ && place.empty(); ++r) {
        // Four values per record, the joint first: record 3 starts at value 9.
        const auto j = value(6, 4 * (r - 1) + 1);
        if (j && !pframe::names_one_of(*j, L.MJ)) found(6, 4 * (r - 1) + 1);
      }
      break;
    case pframe::kLoadedMemberOutside:
      for (int r = 1; r <= L.PN && place.empty(); ++r) {
        const auto m = value(7, 4 * (r - 1) + 1);
        if (m && !pframe::names_one_of(*m, L.MI)) found(7, 4 * (r - 1) + 1);
      }
      break;
    case pframe::kRowsDiffer:
      // No single record is at fault, so the finding points at PI, the third count of group 1.
      found(1, 3);
      break;
    case pframe::kSkylineTooLarge:
      // The size follows from the joint numbers of all members together; the first member end
      // stands for the group.
      found(3, 1);
      break;
  }
  std::string m = own_words(a);
  if (!place.empty()) m += " (" + place + ")";
  if (a.code == pframe::kSkylineTooLarge)
    m += ": number the joints so that every member joins joints with close "
         "numbers";
  out.push_back(make(RuleId::kOutsideModel, where, m, a.code));
  if (a.code == pframe::kRowsDiffer) {
    // One row for each run of consecutive records of one member.
    std::string members;
    int rows = 0;
    // Members 1, 1, 2, 1 make three rows, since a member that comes back later starts a new run.
    // Records without a whole member number are passed over and do not end a run.
    long long previous = 0;
    for (int r = 1; r <= L.PN; ++r) {
      const auto v = value(7, 4 * (r - 1) + 1);
      const auto w = v ? whole(*v) : std::nullopt;
      if (!w || *w == previous) continue;
      previous = *w;
      ++rows;
      // Only the first 12 runs are listed, but `rows` goes on counting.
      if (rows <= 12) members += (rows > 1 ? ", " : "") + std::to_string(*w);
    }
    if (rows > 12) members += ", ...";
    // Member-load records written after the last one PN reads: with them
    // the rows may be PI's, and PN the count to mend.
    std::vector<int> more;
    int last = 0;
    for (const auto& [number, line] : text.unread) {
      // Only an unbroken block of lines counts; the arithmetic for the first line number below
      // relies on this.
      if (last != 0 && number != last + 1) break;
      const int m = member_load_record(line, L.MI);
      if (m == 0) break;
      more.push_back(m);
      last = number;
    }
    if (!more.empty()) {
      // Goes on from the last record read, so a first unread record of that same member adds no
      // row.
      int all_rows = rows;
      for (const int m : more) {
        if (m == previous) continue;
        previous = m;
        ++all_rows;
      }
      const Item* pn = L.item(1, 5);
      // PN is blamed only if the extra records bring the rows to exactly PI; otherwise the advice
      // on PI below is given.
      if (all_rows == L.PI && pn != nullptr) {
        const int written = L.PN + static_cast<int>(more.size());
        const int first = last - static_cast<int>(more.size()) + 1;
        out.push_back(make(
            RuleId::kCountAdvice, pn->where,
            "the file holds " + std::to_string(written) +
                " member-load records, but PN = " + std::to_string(L.PN) +
                " reads " + std::to_string(L.PN) + " of them: " +
                (more.size() == 1 ? "line " + std::to_string(first)
                                  : "lines " + std::to_string(first) + " to " +
                                        std::to_string(last)) +
                " after them " + (more.size() == 1 ? "is" : "are") +
                " never read; with PN = " + std::to_string(written) +
                " the records fill PI = " + std::to_string(L.PI) +
                " rows, as written: set PN = " + std::to_string(written)));
        // Leaves before the PI advice, which would tell the user to change a count that fits once
        // PN is mended.
        return;
      }
    }
    // `where` still points at PI, and `rows` counts only the records that PN reads.
    out.push_back(make(RuleId::kFixedEndRows, where,
                       "the member loads need PI = " + std::to_string(rows) +
                           ", one row for each run of records of one member "
                           "(" +
                           (rows == 1 ? "member " : "members ") + members +
                           ")"));
  }
}

}  // namespace audit::input
