/*
 * Turns a frame read from a data file into model text, refusing what the model's words cannot
 * express. A first pass gives each joint its place, a second checks that a hinge's joint carries
 * exactly one member end. The text is then built from these two tables: joints are named through
 * their place, and a hinge's joint survives only as a hinge statement or as a force at a member's
 * end. The caller's text is set only on success; a return of false leaves it alone and sets why.
 */
#include "modeller/from_data.h"

#include <cmath>
#include <map>
#include <utility>

#include "modeller/write.h"

namespace modeller {

namespace {

// Narrowed to single first, the same precision by which the sections are told apart below.
std::string num(double value) { return real_text(static_cast<float>(value)); }

std::string joint_name(int k) { return "J" + std::to_string(k); }
std::string member_name(int k) { return "M" + std::to_string(k); }

}  // namespace

bool model_from_frame(const audit::Frame& frame, const std::string& source, std::string& text,
                      std::string& why) {
  const int n = static_cast<int>(frame.joints.size());
  // Each joint's place: itself, or the earlier joint whose hinge it is.
  std::vector<int> place(static_cast<std::size_t>(n) + 1);
  // Joints are numbered from 1, so slot 0 of place goes unused. Going upwards matters: the places
  // of joints 1 to k-1 are settled when k is compared with them.
  for (int k = 1; k <= n; ++k) {
    const audit::Joint& j = frame.joint(k);
    place[static_cast<std::size_t>(k)] = k;
    const bool ties = j.code[0] > 1 || j.code[1] > 1;
    int master = 0;
    // Only a joint that is its own place can be master, so places never chain: with joints 2, 5
    // and 7 on one spot, 5 and 7 both get place 2. Coordinates must match exactly.
    for (int i = 1; i < k && master == 0; ++i) {
      const audit::Joint& other = frame.joint(i);
      if (place[static_cast<std::size_t>(i)] == i && other.x == j.x && other.y == j.y) master = i;
    }
    if (master == 0) {
      if (ties || j.code[2] > 1) {
        why = "joint " + std::to_string(k) +
              " shares a displacement with a joint at another place: a model ties "
              "joints only as a hinge";
        return false;
      }
      continue;
    }
    // A hinge's joint: x and y shared with its place (or held as it is),
    // its own rotation.
    const audit::Joint& m = frame.joint(master);
    // A code of 0 is held, 1 is free, and a higher one is the number of the joint whose
    // displacement is shared. A hinge's joint therefore needs rotation code 1.
    bool hinge = j.code[2] == 1;
    for (std::size_t d = 0; d < 2 && hinge; ++d) {
      const int c = j.code[d];
      // The code may name the master or a joint already hinged to it, as both have the master's
      // place. A later joint's place is still 0 here, so a code naming one does not count as
      // shared.
      const bool shared = c > 1 && place[static_cast<std::size_t>(c)] == master;
      hinge = shared || (c == 0 && m.code[d] == 0);
    }
    if (!hinge) {
      why = "joints " + std::to_string(master) + " and " + std::to_string(k) +
            " stand at one place but are no hinge (x and y shared, a rotation of its "
            "own): a model has one joint a place";
      return false;
    }
    place[static_cast<std::size_t>(k)] = master;
  }

  // A hinge's joint is one member's end: two members on it turn together,
  // which hinges at a place do not say.
  std::vector<int> ends_at(static_cast<std::size_t>(n) + 1, 0);
  // Member number and end (0 for i, 1 for j), each write replacing the one before. The entry is
  // unambiguous only where ends_at is 1, which the check below ensures for a hinge's joints.
  std::vector<std::pair<int, int>> end_of(static_cast<std::size_t>(n) + 1, {0, 0});
  for (std::size_t b = 0; b < frame.members.size(); ++b) {
    const audit::Member& m = frame.members[b];
    ++ends_at[static_cast<std::size_t>(m.i)];
    ++ends_at[static_cast<std::size_t>(m.j)];
    end_of[static_cast<std::size_t>(m.i)] = {static_cast<int>(b) + 1, 0};
    end_of[static_cast<std::size_t>(m.j)] = {static_cast<int>(b) + 1, 1};
  }
  // A count of 0 is refused as well as 2, since a force on such a joint is later written at its
  // one member end.
  for (int k = 1; k <= n; ++k)
    if (place[static_cast<std::size_t>(k)] != k && ends_at[static_cast<std::size_t>(k)] != 1) {
      why = "joint " + std::to_string(k) + ", a hinge's joint at joint " +
            std::to_string(place[static_cast<std::size_t>(k)]) + ", holds " +
            std::to_string(ends_at[static_cast<std::size_t>(k)]) +
            " member ends: a model's hinge frees one member's end";
      return false;
    }

  std::string out;
  const auto line = [&](const std::string& s) {
    out += s;
    out += '\n';
  };
  line("# " + std::string(kMark) + " from the data file " + source);
  line("# Each joint and member is named by its number there; E 1 makes E A and E I");
  line("# the file's EA and EI.");
  line("numbering listed");
  line("material E1 E 1");
  // Members with equal EA and EI in single precision share a section, numbered by first
  // appearance: pairs P, Q, P give S1, S2, S1.
  std::map<std::pair<float, float>, int> sections;
  std::vector<int> section_of;
  for (const audit::Member& m : frame.members) {
    // Written as a negated comparison so that an EA that is not a number is refused too. An EI of
    // 0 passes.
    if (!(m.ea > 0) || m.ei < 0) {
      why = "a member's EA is not above 0 or its EI is below 0";
      return false;
    }
    const auto key = std::make_pair(static_cast<float>(m.ea), static_cast<float>(m.ei));
    auto at = sections.find(key);
    if (at == sections.end()) {
      at = sections.emplace(key, static_cast<int>(sections.size()) + 1).first;
      line("section S" + std::to_string(at->second) + " E1 A " + num(m.ea) + " I " + num(m.ei));
    }
    section_of.push_back(at->second);
  }
  for (int k = 1; k <= n; ++k)
    if (place[static_cast<std::size_t>(k)] == k)
      line("joint " + joint_name(k) + " " + num(frame.joint(k).x) + " " + num(frame.joint(k).y));
  for (std::size_t b = 0; b < frame.members.size(); ++b) {
    const audit::Member& m = frame.members[b];
    line("member " + member_name(static_cast<int>(b) + 1) + " " +
         joint_name(place[static_cast<std::size_t>(m.i)]) + " " +
         joint_name(place[static_cast<std::size_t>(m.j)]) + " S" + std::to_string(section_of[b]));
  }
  // An end whose joint is not its own place was hinged there; the member line above already names
  // the place instead.
  for (std::size_t b = 0; b < frame.members.size(); ++b) {
    const audit::Member& m = frame.members[b];
    const bool hi = place[static_cast<std::size_t>(m.i)] != m.i;
    const bool hj = place[static_cast<std::size_t>(m.j)] != m.j;
    if (hi || hj)
      line("hinge " + member_name(static_cast<int>(b) + 1) +
           (hi && hj ? " ends"
            : hi     ? " i"
                     : " j"));
  }
  for (int k = 1; k <= n; ++k) {
    if (place[static_cast<std::size_t>(k)] != k) continue;
    const auto& c = frame.joint(k).code;
    // A code other than 0 counts as not held, whether free or shared. A joint with nothing held
    // gets no support line.
    if (c[0] != 0 && c[1] != 0 && c[2] != 0) continue;
    std::string kind;
    // Codes 0 1 0 fit no named kind, as a roller has its rotation free, and become "held x
    // rotation". A roller is named by the direction it moves in: "roller x" has y held.
    if (c[0] == 0 && c[1] == 0 && c[2] == 0)
      kind = "fixed";
    else if (c[0] == 0 && c[1] == 0)
      kind = "pinned";
    else if (c[1] == 0 && c[2] != 0 && c[0] != 0)
      kind = "roller x";
    else if (c[0] == 0 && c[2] != 0 && c[1] != 0)
      kind = "roller y";
    else {
      kind = "held";
      const char* words[3] = {" x", " y", " rotation"};
      for (std::size_t d = 0; d < 3; ++d)
        if (c[d] == 0) kind += words[d];
    }
    line("support " + joint_name(k) + " " + kind);
  }
  line("case LOADS from " + source);
  for (const audit::JointLoad& l : frame.joint_loads) {
    const int at = place[static_cast<std::size_t>(l.joint)];
    const std::string values = " " + num(l.fx) + " " + num(l.fy) + " " + num(l.m);
    if (at != l.joint) {  // on the member end the hinge's joint belongs to
      const auto [member, end] = end_of[static_cast<std::size_t>(l.joint)];
      line("force " + member_name(member) + (end == 0 ? " i" : " j") + values);
    } else {
      line("force " + joint_name(at) + values);
    }
  }
  for (const audit::MemberLoad& l : frame.member_loads) {
    const std::string m = member_name(l.member);
    const audit::Axis axis = audit::axis(frame, l.member);
    // The slack of 1e-4 is the one the model reader allows for positions: on a length of 5, a
    // distance up to 5.0005 passes.
    if (pframe::load_kind(l.kind).reach != pframe::Reach::kNowhere &&
        (l.a < 0 || l.a > axis.length * (1 + 1e-4))) {
      why = "a load on member " + std::to_string(l.member) + " stands outside it";
      return false;
    }
    // Local components are written along the member first, then across it: a force across is "0
    // q", an axial one "q 0".
    switch (l.kind) {
      case pframe::LoadKind::kPointForce:
        line("point " + m + " at " + num(l.a) + " local 0 " + num(l.q));
        break;
      case pframe::LoadKind::kAxialPoint:
        line("point " + m + " at " + num(l.a) + " local " + num(l.q) + " 0");
        break;
      case pframe::LoadKind::kCouple:
        line("couple " + m + " at " + num(l.a) + " " + num(l.q));
        break;
      case pframe::LoadKind::kUniform:
        line("uniform " + m + " to " + num(l.a) + " local 0 " + num(l.q));
        break;
      case pframe::LoadKind::kAxialUniform:
        line("uniform " + m + " to " + num(l.a) + " local " + num(l.q) + " 0");
        break;
      case pframe::LoadKind::kRising:
        line("rising " + m + " to " + num(l.a) + " " + num(l.q));
        break;
      case pframe::LoadKind::kImposed: {
        std::string s = "displacement " + m;
        for (double d : l.imposed) s += " " + num(d);
        line(s);
        break;
      }
      case pframe::LoadKind::kThermal:
        // The model reader refuses a depth of 0, so the text would not read back.
        if (l.q == 0) {
          why = "a temperature load of depth 0 on member " + std::to_string(l.member);
          return false;
        }
        line("temperature " + m + " faces " + num(l.t1) + " " + num(l.t2) + " axis " + num(l.t0) +
             " alpha " + num(l.a) + " depth " + num(l.q));
        break;
    }
  }
  // A model without a combination draws a finding from the reader, so the one case gets one.
  line("combination C1 = LOADS");
  text = std::move(out);
  return true;
}

}  // namespace modeller
