// The layout of a data file in groups, from the watched reading pass: which
// group each statement read, what each of its values is called in a message,
// how many values a group needs, and where each joint and member stands.
#include "rules/layout.h"

#include <algorithm>
#include <cmath>

#include "frame/frame_model.h"
#include "model/store.h"

namespace audit {

std::optional<std::int32_t> whole(double v) {
  const double t = std::trunc(v);
  // Truncation comes before the range test, so -2147483648.9 still gives -2147483648, while
  // 2147483648.0 gives nothing. A NaN fails both comparisons, and the negation turns that into
  // nothing too, before the cast could run on it.
  if (!(t > -2147483649.0 && t < 2147483648.0)) return std::nullopt;
  return static_cast<std::int32_t>(t);
}

Lines split_records(std::string_view bytes) {
  Lines lines;
  // The byte 1A ends the file: what follows is never read.
  const std::size_t end = std::min(bytes.find('\x1a'), bytes.size());
  std::size_t start = 0;
  for (std::size_t p = 0; p < end; ++p) {
    if (bytes[p] != '\n') continue;
    // p > start keeps p - 1 from falling before the first byte when the data opens with a line
    // end. A CR anywhere else in a line stays in its text.
    const bool crlf = p > start && bytes[p - 1] == '\r';
    lines.text.push_back(bytes.substr(start, p - start - (crlf ? 1 : 0)));
    lines.ending.push_back(crlf ? LineEnd::kCrLf : LineEnd::kLf);
    start = p + 1;
  }
  // Bytes left after the last LF make a record without an ending; data that ends in LF adds no
  // empty record here.
  if (start < end) {
    lines.text.push_back(bytes.substr(start, end - start));
    lines.ending.push_back(LineEnd::kNone);
  }
  // Just past the last byte read: the start of the line after a last line
  // end, else after the last byte of the last line.
  if (lines.text.empty())
    lines.past_end = {1, 1};
  else if (lines.ending.back() == LineEnd::kNone)
    lines.past_end = {static_cast<int>(lines.text.size()),
                      static_cast<int>(lines.text.back().size()) + 1};
  else
    lines.past_end = {static_cast<int>(lines.text.size()) + 1, 1};
  return lines;
}

// Statements are matched to groups by position alone, against the list of groups the counts call
// for. The result keeps a pointer to `reading`, which must therefore outlive it.
Layout lay_out(const Reading& reading) {
  Layout L;
  L.reading = &reading;
  const auto& sts = reading.statements;
  // Only a first statement of exactly five values sets the counts. Otherwise they stay 0, and
  // neither group 6 nor group 7 enters `order`.
  if (!sts.empty() && sts[0].items.size() == 5) {
    L.counts_read = true;
    int* counts[] = {&L.MI, &L.MJ, &L.PI, &L.PJ, &L.PN};
    for (int k = 0; k < 5; ++k)
      *counts[k] =
          static_cast<int>(sts[0].items[static_cast<std::size_t>(k)].value);
  }
  std::vector<Layout::Group> order;
  for (int g = 1; g <= 5; ++g) order.push_back(Layout::Group{g});
  if (L.PJ != 0) order.push_back(Layout::Group{6});
  if (L.PN != 0) order.push_back(Layout::Group{7});
  // `order` can grow while this loop runs: group 7 appends its group 8 entries, which the
  // statements after it then take. That is why its size is looked up afresh for each statement.
  for (std::size_t s = 0; s < sts.size(); ++s) {
    if (s >= order.size()) {
      L.groups.push_back(Layout::Group{0});
      continue;
    }
    L.groups.push_back(order[s]);
    if (order[s].number <= 7)
      L.statement_of[order[s].number] = static_cast<int>(s) + 1;
    if (order[s].number == 7) {
      // One group 8 for each record whose kind reads extra values, in
      // record order.
      const auto& items = sts[s].items;
      // A record is four values with the type second, so k runs 1, 5, 9: k = 5 belongs to record 5
      // / 4 + 1 = 2. A record cut off before its type is not reached.
      for (std::size_t k = 1; k < items.size(); k += 4) {
        const auto t = whole(items[k].value);
        if (!t) continue;
        const pframe::LoadKind kind = pframe::acting_kind(*t);
        if (pframe::load_kind(kind).extra_values > 0)
          order.push_back({8, static_cast<int>(k / 4) + 1, kind});
      }
    }
  }
  return L;
}

// Group 8 is not served, since statement_of holds a single statement for a group and several can
// be group 8. The test for 0 comes before `reading` is used, which is null in a Layout that
// lay_out has not filled.
const Item* Layout::item(int group, int index) const {
  if (group < 1 || group > 7 || statement_of[group] == 0) return nullptr;
  const Statement& st =
      reading->statements[static_cast<std::size_t>(statement_of[group] - 1)];
  if (index < 1 || index > static_cast<int>(st.items.size())) return nullptr;
  return &st.items[static_cast<std::size_t>(index - 1)];
}

// `statement`, counted from 1, matters for group 8 alone, where it picks the record's kind; a
// number outside the list gives 0. With MJ = 4, group 2 needs 12 values and group 4 needs 8.
int Layout::values_needed(int group, int statement) const {
  switch (group) {
    case 1:
      return 5;
    case 2:
      return 3 * MJ;
    case 3:
      return 2 * MI;
    case 4:
      return 2 * MJ;
    case 5:
      return 2 * MI;
    case 6:
      return 4 * PJ;
    case 7:
      return 4 * PN;
    case 8:
      if (statement >= 1 && statement <= static_cast<int>(groups.size()))
        return pframe::load_kind(groups[static_cast<std::size_t>(statement - 1)].kind)
            .extra_values;
      return 0;
  }
  return 0;
}

std::string Layout::describe(int group, int index, int statement) const {
  // Counting from 0 lets the quotient find the joint, member or record and the remainder the value
  // within it. In group 2, index 8 gives k = 7: joint 7 / 3 + 1 = 3, direction entry 7 % 3 = 1.
  // The remainder also indexes the name tables, so `index` must be 1 or more.
  const int k = index - 1;
  const std::string g = "group " + std::to_string(group);
  switch (group) {
    case 1: {
      static const char* const names[] = {
          "MI, the number of members", "MJ, the number of joints",
          "PI, the number of fixed-end rows", "PJ, the number of joint loads",
          "PN, the number of member loads"};
      return g + ", " + (k >= 0 && k < 5 ? names[k] : "a count");
    }
    case 2:
      return g + ", joint " + std::to_string(k / 3 + 1) +
             ", restraint code in " + kDirectionName[k % 3];
    case 3:
      return g + ", member " + std::to_string(k / 2 + 1) + ", end " +
             (k % 2 == 0 ? "i" : "j");
    case 4:
      return g + ", " + (k % 2 == 0 ? "X" : "Y") + " of joint " +
             std::to_string(k / 2 + 1);
    case 5:
      return g + ", " + (k % 2 == 0 ? "EA" : "EI") + " of member " +
             std::to_string(k / 2 + 1);
    case 6: {
      static const char* const names[] = {"the joint", "force in x",
                                          "force in y", "moment"};
      return g + ", joint-load record " + std::to_string(k / 4 + 1) + ", " +
             names[k % 4];
    }
    case 7: {
      static const char* const names[] = {"the member", "the type", "a", "q"};
      return g + ", member-load record " + std::to_string(k / 4 + 1) + ", " +
             names[k % 4];
    }
    case 8: {
      const Group* of =
          statement >= 1 && statement <= static_cast<int>(groups.size())
              ? &groups[static_cast<std::size_t>(statement - 1)]
              : nullptr;
      // Without a valid statement number, as with the default 0, the load record is unknown and
      // the words stop at the group.
      if (of == nullptr) return g;
      const std::string record =
          g + " of member-load record " + std::to_string(of->load_record);
      static const char* const temperatures[] = {"T1", "T2", "T0"};
      switch (pframe::load_kind(of->kind).extra) {
        case pframe::Extra::kEndDisplacements:
          return record + ", imposed end displacement " + std::to_string(index);
        case pframe::Extra::kTemperatures:
          return record + ", " + (k >= 0 && k < 3 ? temperatures[k] : "a temperature");
        case pframe::Extra::kNone:
          break;  // no extra group: lay_out makes no group 8 of these
      }
      return record;
    }
    case 0:
      return "a statement after the last group";
  }
  return g;
}

Places places_of(const Layout& L) {
  Places p;
  // Notes where the first of each `stride` values stands: joint 3 with stride 3 takes item 7. An
  // unread value still adds an empty Location, so that entry n - 1 always belongs to joint, member
  // or record n.
  const auto fill = [&](std::vector<Location>& v, int group, int count,
                        int stride) {
    for (int n = 1; n <= count; ++n) {
      const Item* it = L.item(group, stride * (n - 1) + 1);
      v.push_back(it != nullptr ? it->where : Location{});
    }
  };
  // A count beyond the store is refused before any joint or member is read:
  // there is nothing to place beyond it (and 2E9 joints would not fit).
  const int joints = std::clamp(L.MJ, 0, pframe::MAXJNT);
  const int members = std::clamp(L.MI, 0, pframe::MAXMEM);
  fill(p.joint_codes, 2, joints, 3);
  fill(p.member_ends, 3, members, 2);
  fill(p.joint_coordinates, 4, joints, 2);
  fill(p.member_stiffness, 5, members, 2);
  fill(p.joint_loads, 6, std::clamp(L.PJ, 0, pframe::MAXP1), 4);
  const int records = std::clamp(L.PN, 0, pframe::MAXP2);
  fill(p.member_loads, 7, records, 4);
  // Filled by record number, not in order of reading: a record without extra values, or whose
  // extra values were not read, keeps its empty Location.
  p.load_extras.assign(static_cast<std::size_t>(records), Location{});
  if (L.reading != nullptr)
    for (std::size_t s = 0; s < L.groups.size() && s < L.reading->statements.size(); ++s) {
      const Layout::Group& g = L.groups[s];
      const Statement& st = L.reading->statements[s];
      // load_record comes from the items read but `records` from the clamped PN, so the bound is
      // tested before it serves as an index. A statement without items has no first place to give.
      if (g.number == 8 && g.load_record >= 1 && g.load_record <= records && !st.items.empty())
        p.load_extras[static_cast<std::size_t>(g.load_record - 1)] = st.items.front().where;
    }
  return p;
}

}  // namespace audit
