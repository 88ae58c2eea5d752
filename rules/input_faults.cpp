// The faults of pframe's later phases, placed at what is behind them: a
// member of zero length, a load type beyond the INTEGER range, a temperature
// load without a depth, the joint and direction of a zero pivot; any other
// fault as pframe words it, for the file as a whole.
#include <optional>
#include <string>
#include <utility>

#include "frame/frame_model.h"
#include "rules/input_checks.h"
#include "rules/input_rules.h"
#include "model/load_kinds.h"
#include "model/store.h"
#include "recio/codes.h"

namespace audit::input {

// Turns the fault of a run into one finding appended to `out`. The phase picks the branch, and the
// fault code with the input values must then confirm a specific cause. A confirmed cause is pushed
// and the function returns at once, so a second finding can't follow. A branch that isn't
// confirmed falls through to the general finding at the end. Record, member and joint numbers
// count from 1 here, and `place_of` gives an empty location for a number outside its list.
void later_fault(const Analysis& a, const Layout& L, const Places& places,
                 std::vector<Finding>& out) {
  const Frame& frame = a.frame;
  const auto place_of = [](const std::vector<Location>& v, int k) {
    return k >= 1 && k <= static_cast<int>(v.size())
               ? v[static_cast<std::size_t>(k - 1)]
               : Location{};
  };
  const std::string words = own_words(a);
  // The range test must come before `frame.member(m)` below, as the fault index is used there as a
  // member number.
  if (a.fault_phase == pframe::PHASE_ASSEMBLY && a.code == recio::kIndefinite && a.complete &&
      a.fault_index >= 1 &&
      a.fault_index <= static_cast<int>(frame.members.size())) {
    const int m = a.fault_index;
    const Member& member = frame.member(m);
    const Joint& i = frame.joint(member.i);
    const Joint& j = frame.joint(member.j);
    // The fault code alone doesn't prove a zero length, so the coordinates are compared exactly.
    // Equal ones cover both a member with one joint at both ends and two joints at one point.
    if (i.x == j.x && i.y == j.y) {
      out.push_back(make(
          RuleId::kZeroLengthMember, place_of(places.member_ends, m),
          "member " + std::to_string(m) + " has zero length: " +
              (member.i == member.j
                   ? "both its ends are joint " + std::to_string(member.i)
                   : "its ends, joints " + std::to_string(member.i) + " and " +
                         std::to_string(member.j) + ", are both at (" +
                         number(i.x) + ", " + number(i.y) + ")") +
              " (pframe: " + words + ")",
          a.code));
      return;
    }
  }
  if (a.fault_phase == pframe::PHASE_LOADS) {
    const int r = a.fault_index;
    // A record of group 7 has four values, with the type second and q fourth: for record 3 these
    // are items 4*2+2 = 10 and 12.
    const Item* type = L.item(7, 4 * (r - 1) + 2);
    if (a.code == recio::kIndefinite && type != nullptr && !whole(type->value)) {
      out.push_back(make(RuleId::kIntegerRange, type->where,
                         "member-load record " + std::to_string(r) + ": type " +
                             quoted(type->text) +
                             " is beyond the INTEGER range (pframe: " + words +
                             ")",
                         a.code));
      return;
    }
    const Item* depth = L.item(7, 4 * (r - 1) + 4);
    const auto t = type != nullptr ? whole(type->value) : std::nullopt;
    // `t` is tested first because it is empty when the item is absent or its value is not whole.
    const bool thermal = t && pframe::load_kind(pframe::acting_kind(*t)).extra ==
                                  pframe::Extra::kTemperatures;
    // Two codes fit a zero depth: in floating point a nonzero number over 0 is a division by zero,
    // while 0/0 has no definite value.
    if ((a.code == recio::kDivideByZero || a.code == recio::kIndefinite) &&
        thermal && depth != nullptr && depth->value == 0) {
      out.push_back(make(RuleId::kRunFault, depth->where,
                         "member-load record " + std::to_string(r) +
                             ": a temperature load needs the depth of the "
                             "section, q, above 0 (pframe: " +
                             words + ")",
                         a.code));
      return;
    }
  }
  if (a.fault_phase == pframe::PHASE_SOLVER && a.complete && a.zero_pivot > 0) {
    int n = 0;
    // The fault gives only an equation number, so the numbering is rebuilt and searched for it: a
    // match at `eq[2][1]` means joint 3 and `kDirectionName[1]`.
    const auto eq = number_equations(frame, n);
    for (std::size_t j = 0; j < eq.size(); ++j)
      for (int d = 0; d < 3; ++d)
        if (eq[j][d] == a.zero_pivot) {
          const int joint = static_cast<int>(j) + 1;
          Finding f =
              make(RuleId::kRunFault, place_of(places.joint_codes, joint),
                   "pframe stops solving: the pivot of equation " +
                       std::to_string(a.zero_pivot) + ", joint " +
                       std::to_string(joint) + " in " + kDirectionName[d] +
                       ": the stiffness there is zero, so the frame can move "
                       "without straining a member (pframe: " +
                       words + ")",
                   a.code);
          // Tells this finding from the temperature-load one, which has the same rule id.
          f.zero_pivot = true;
          out.push_back(std::move(f));
          return;
        }
  }
  std::string m = "pframe ends the run: " + words;
  // A name pframe refuses before it reads anything.
  if (a.code == recio::kCodeFileName)
    m += ": pframe takes no name with a blank, a control character or any of "
         "\" * + , ; = ?; rename the file";
  out.push_back(make(RuleId::kRunFault, {}, m, a.code));
}

}  // namespace audit::input
