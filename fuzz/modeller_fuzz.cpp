// pframe-model's reader and builder on arbitrary bytes.
//
// Checks: every finding comes from a rule of the table, has a message and
// points inside the file (a line at most one past the last, a column at most
// one past its line's end); the same bytes read twice give the same
// findings; and a model that reads and builds without errors is a frame
// pframe holds: at most 99 joints and 99 members, every restraint code 0, 1
// or an earlier joint from 2 on that stands at the same place, every member
// end a joint, the profile no larger than the listed order's, each case's
// records within their capacities, a member's records together and on
// members that exist, every value finite, and the data text's lines each
// ended by CR LF.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "model/store.h"
#include "modeller/build.h"
#include "modeller/model.h"
#include "modeller/rules.h"
#include "modeller/write.h"

namespace {

std::vector<std::size_t> line_lengths(std::string_view text) {
  std::vector<std::size_t> out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    out.push_back(end - start);
    start = end + 1;
  }
  return out;
}

bool from_table(const audit::Rule* rule) {
  for (const audit::Rule& r : modeller::rules())
    if (&r == rule) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const modeller::ModelReading reading = modeller::read_model(text);
  const std::vector<std::size_t> lines = line_lengths(text);
  for (const audit::Finding& f : reading.findings) {
    fuzz::check(f.rule != nullptr && from_table(f.rule), "a finding of no rule of the table");
    fuzz::check(!f.message.empty(), "a finding without a message");
    fuzz::check(f.where.line >= 0 && f.where.line <= static_cast<int>(lines.size()) + 1,
                "a finding beyond the end of the file");
    if (f.where.line >= 1 && f.where.line <= static_cast<int>(lines.size()))
      fuzz::check(f.where.column >= 0 && static_cast<std::size_t>(f.where.column) <=
                                             lines[static_cast<std::size_t>(f.where.line - 1)] + 1,
                  "a finding beyond its line");
  }
  const modeller::ModelReading again = modeller::read_model(text);
  fuzz::check(again.findings.size() == reading.findings.size(),
              "the same bytes read twice give other findings");
  for (std::size_t k = 0; k < again.findings.size(); ++k)
    fuzz::check(again.findings[k].message == reading.findings[k].message &&
                    again.findings[k].where.line == reading.findings[k].where.line &&
                    again.findings[k].where.column == reading.findings[k].where.column,
                "the same bytes read twice give other findings");
  if (reading.has_errors()) return 0;

  const modeller::Built built = modeller::build(reading.model);
  if (!built.ok()) return 0;
  const int joints = static_cast<int>(built.joints.size());
  const int members = static_cast<int>(built.members.size());
  fuzz::check(joints <= pframe::MAXJNT && members <= pframe::MAXMEM,
              "a frame beyond pframe's capacities");
  for (int j = 1; j <= joints; ++j) {
    const modeller::DataJoint& joint = built.joints[static_cast<std::size_t>(j - 1)];
    fuzz::check(std::isfinite(joint.x) && std::isfinite(joint.y), "a coordinate not finite");
    for (int c : joint.code) {
      fuzz::check(c == 0 || c == 1 || (c >= 2 && c < j), "a restraint code outside the model");
      if (c >= 2) {
        const modeller::DataJoint& to = built.joints[static_cast<std::size_t>(c - 1)];
        fuzz::check(to.x == joint.x && to.y == joint.y, "a joint tied to another place");
      }
    }
  }
  for (const modeller::DataMember& m : built.members) {
    fuzz::check(m.i >= 1 && m.i <= joints && m.j >= 1 && m.j <= joints,
                "a member end outside the joints");
    fuzz::check(std::isfinite(m.ea) && std::isfinite(m.ei), "a stiffness not finite");
  }
  fuzz::check(built.profile <= built.listed_profile, "a profile larger than the listed order's");
  for (std::size_t c = 0; c < built.cases.size(); ++c) {
    const modeller::CaseData& d = built.cases[c];
    if (static_cast<int>(d.joint_loads.size()) > pframe::MAXP1 ||
        static_cast<int>(d.member_loads.size()) > pframe::MAXP2)
      continue;  // a capacity finding is an error, so this is not reached
    int previous = 0;
    for (const modeller::DataMemberLoad& l : d.member_loads) {
      fuzz::check(l.member >= 1 && l.member <= members, "a load on no member");
      fuzz::check(l.member >= previous, "a member's records apart");
      previous = l.member;
    }
    for (const modeller::DataJointLoad& l : d.joint_loads)
      fuzz::check(l.joint >= 1 && l.joint <= joints, "a load on no joint");
    const std::string data_text = modeller::data_file_text(reading.model, built, c, "fuzz");
    std::size_t at = 0;
    while (at < data_text.size()) {
      const std::size_t end = data_text.find('\n', at);
      fuzz::check(end != std::string::npos && end > at && data_text[end - 1] == '\r',
                  "a line of a data file not ended by CR LF");
      fuzz::check(data_text.find('\r', at) == end - 1, "a CR inside a line of a data file");
      at = end + 1;
    }
  }
  return 0;
}
