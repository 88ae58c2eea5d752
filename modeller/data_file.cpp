// A case as a pframe data file.
#include "model/load_kinds.h"
#include "modeller/write.h"
#include "modeller/write_text.h"

namespace modeller {

using text::integer;
using text::leaf;
using text::line;
using text::on_one_line;

// The records stand in a fixed order: counts, joint codes, member ends, coordinates, EA and EI,
// joint loads, member loads, extra values. Joints and members come from built and are alike for
// each case; only the loads and the comment depend on k, which must index model.cases and
// built.cases alike.
std::string data_file_text(const Model& model, const Built& built, std::size_t k,
                           const std::string& source) {
  const Case& c = model.cases[k];
  const CaseData& d = built.cases[k];
  std::string out;
  std::string comment =
      std::string(kMark) + " from " + on_one_line(leaf(source)) + ": case " + c.name;
  if (!c.title.empty()) comment += ", " + on_one_line(c.title);
  if (!model.units.empty()) comment += " (units " + on_one_line(model.units) + ")";
  // The counts run members, joints, fixed-end rows, joint loads, member loads, so a list below
  // must write one record for each item counted here.
  line(out,
       integer(static_cast<long long>(built.members.size())) + " " +
           integer(static_cast<long long>(built.joints.size())) + " " +
           integer(d.fixed_end_rows()) + " " +
           integer(static_cast<long long>(d.joint_loads.size())) + " " +
           integer(static_cast<long long>(d.member_loads.size())) + "   " + comment,
       true);
  for (const DataJoint& j : built.joints)
    line(out, integer(j.code[0]) + " " + integer(j.code[1]) + " " + integer(j.code[2]), true);
  for (const DataMember& m : built.members) line(out, integer(m.i) + " " + integer(m.j), true);
  for (const DataJoint& j : built.joints) line(out, real_text(j.x) + " " + real_text(j.y), true);
  for (const DataMember& m : built.members)
    line(out, real_text(m.ea) + " " + real_text(m.ei), true);
  for (const DataJointLoad& l : d.joint_loads)
    line(out,
         integer(l.joint) + " " + real_text(l.fx) + " " + real_text(l.fy) + " " + real_text(l.m),
         true);
  for (const DataMemberLoad& l : d.member_loads)
    line(out,
         integer(l.member) + " " + integer(l.type) + " " + real_text(l.a) + " " + real_text(l.q),
         true);
  // The extra groups, one a record of the kinds that have one, in order.
  for (const DataMemberLoad& l : d.member_loads) {
    // The type is mapped to the kind it acts as, and that kind gives the number of extra values.
    // Three loads with 0, 6 and 0 extras thus write a single record, of six values.
    const int extra = pframe::load_kind(pframe::acting_kind(l.type)).extra_values;
    if (extra == 0) continue;
    std::string text;
    for (int e = 0; e < extra; ++e) {
      if (e) text += ' ';
      text += real_text(l.extra[static_cast<std::size_t>(e)]);
    }
    line(out, text, true);
  }
  return out;
}

}  // namespace modeller
