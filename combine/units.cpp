// A patterned case cut into units, and the units' names in runs: see
// units.h.
#include "combine/units.h"

#include <map>

#include "combine/rules.h"

namespace combine {

// Units are appended in a fixed order: the plan's own unit lines, then one for each loaded member
// no such line names, then one for each joint load record. The result is false only when a unit
// line names a member beyond the frame's last; the other findings leave it true.
bool make_units(Case& c, const CaseLine& line, const audit::Frame& frame,
                const std::string& plan_path,
                std::vector<FileFinding>& findings) {
  const auto add = [&](const std::string& path, RuleId id,
                       Location at, std::string message) {
    findings.push_back({path, {&rule(id), 0, at, std::move(message)}});
  };
  const int members = static_cast<int>(frame.members.size());
  // Indexed by member number, which starts at 1, so slot 0 stays unused.
  std::vector<bool> loaded(static_cast<std::size_t>(members) + 1, false);
  for (const audit::MemberLoad& l : frame.member_loads)
    loaded[static_cast<std::size_t>(l.member)] = true;
  std::vector<bool> taken(static_cast<std::size_t>(members) + 1, false);
  bool ok = true;
  for (const UnitLine& u : line.units) {
    Unit unit;
    unit.name = u.name;
    unit.where = u.where;
    for (std::size_t k = 0; k < u.members.size(); ++k) {
      const int m = u.members[k];
      if (m > members) {
        add(plan_path, RuleId::kUnit, u.member_places[k],
            "unit " + u.name + " of case " + c.name + " names member " +
                std::to_string(m) + ", and the frame has " +
                std::to_string(members) +
                (members == 1 ? " member" : " members"));
        ok = false;
        continue;
      }
      taken[static_cast<std::size_t>(m)] = true;
      if (!loaded[static_cast<std::size_t>(m)]) {
        add(plan_path, RuleId::kUnloadedUnit, u.member_places[k],
            "member " + std::to_string(m) + " of unit " + u.name +
                " carries no member load in case " + c.name);
        continue;
      }
      unit.members.push_back(m);
    }
    // A unit line whose members were all turned down leaves no unit, so an empty one never reaches
    // the case.
    if (!unit.members.empty()) c.units.push_back(std::move(unit));
  }
  for (int m = 1; m <= members; ++m) {
    if (!loaded[static_cast<std::size_t>(m)] || taken[static_cast<std::size_t>(m)])
      continue;
    Unit unit;
    unit.name = "m" + std::to_string(m);
    unit.where = line.where;
    unit.members = {m};
    // The kind and number let UnitRuns join neighbours; units from the plan's lines carry neither
    // and are listed singly.
    unit.made = 'm';
    unit.number = m;
    c.units.push_back(std::move(unit));
  }
  // Joint loads by joint, a joint's records in the order the file gives.
  std::map<int, std::vector<int>> at_joint;
  // Records are numbered from 1, and the map puts joints in ascending order, so units of
  // consecutive joints end up side by side.
  for (std::size_t r = 0; r < frame.joint_loads.size(); ++r)
    at_joint[frame.joint_loads[r].joint].push_back(static_cast<int>(r + 1));
  for (const auto& [joint, records] : at_joint)
    for (std::size_t k = 0; k < records.size(); ++k) {
      Unit unit;
      unit.name = "j" + std::to_string(joint);
      // Two records on joint 4 become j4#1 and j4#2 and stay unmarked, as a range of joints could
      // not say which record is meant.
      if (records.size() > 1) {
        unit.name += "#" + std::to_string(k + 1);
      } else {
        unit.made = 'j';
        unit.number = joint;
      }
      unit.where = line.where;
      unit.joint_record = {records[k]};
      c.units.push_back(std::move(unit));
    }
  if (c.units.empty() && ok)
    add(plan_path, RuleId::kUnloadedUnit, line.where,
        "case " + c.name + " is marked pattern but carries no load");
  return ok;
}

void UnitRuns::name(const Unit& u) {
  if (!first_name_) out_ += ' ';
  first_name_ = false;
  out_ += u.name;
}

void UnitRuns::flush() {
  if (length_ == 0) return;
  const Unit& from = case_.units[static_cast<std::size_t>(from_)];
  const Unit& to = case_.units[static_cast<std::size_t>(to_)];
  name(from);
  // Three or more shorten to first-last, as m1-m3; two are written out, as m1 m2.
  if (length_ >= 3) {
    out_ += '-';
    out_ += to.name;
  } else if (length_ == 2) {
    name(to);
  }
  length_ = 0;
}

void UnitRuns::add(int unit) {
  none_ = false;
  const Unit& next = case_.units[static_cast<std::size_t>(unit)];
  // A run of the units made for consecutive members, or joints.
  if (length_ > 0) {
    const Unit& first = case_.units[static_cast<std::size_t>(from_)];
    const Unit& last = case_.units[static_cast<std::size_t>(to_)];
    // Only the run's last unit is compared, so the caller's order decides: m1 m2 m3 m5 j6 gives
    // m1-m3 m5 j6, since 5 does not follow 3 and j6 is of another kind.
    if (first.made != 0 && next.made == first.made && next.number == last.number + 1) {
      to_ = unit;
      ++length_;
      return;
    }
  }
  // The old run must be written before its ends are overwritten.
  flush();
  from_ = to_ = unit;
  length_ = 1;
}

void append_unit_list(const Case& c, const std::vector<int>& units,
                      std::string& out) {
  UnitRuns runs(c, out);
  for (const int u : units) runs.add(u);
  // A run is written only once a later unit breaks it, so the last is still pending after the
  // loop.
  runs.finish();
}

std::string unit_list(const Case& c, const std::vector<int>& units) {
  std::string out;
  append_unit_list(c, units, out);
  return out;
}

}  // namespace combine
