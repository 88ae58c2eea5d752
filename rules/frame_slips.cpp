// The frame as the file draws it, read for the slips that still read and
// solve: a member typed one joint too far or twice, a load that loads
// nothing or stands twice, a load into a support, a distributed load that
// turns upward with its member, a tie across the frame, a member left
// hanging. Each looks at the model only; frame_checks.cpp calls them.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include "rules/frame_rules.h"

namespace audit::frame_rules {

namespace {

// A value as the file would write it: %.7g.
std::string number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.7g", v);
  return text;
}

std::string joint_word(int j) { return "joint " + std::to_string(j); }

std::string member_word(const Frame& frame, int m) {
  const Member& mm = frame.member(m);
  return "member " + std::to_string(m) + " (" + std::to_string(mm.i) + " " +
         std::to_string(mm.j) + ")";
}

Finding finding(RuleId id, Location where, std::string message) {
  Finding f;
  f.rule = &rule(id);
  f.code = f.rule->code;
  f.where = where;
  f.message = std::move(message);
  return f;
}

// Where a point lies against a member: t along it from end i (0 to 1), and
// its distance from the member's line, both against the member's length.
struct Along {
  double t, off;
};
Along along(const Frame& frame, const Member& m, const Joint& p) {
  const Joint &a = frame.joint(m.i), &b = frame.joint(m.j);
  const double dx = b.x - a.x, dy = b.y - a.y, L2 = dx * dx + dy * dy;
  const double px = p.x - a.x, py = p.y - a.y;
  return {(px * dx + py * dy) / L2, std::fabs(px * dy - py * dx) / L2};
}

// Coordinates are written with four or five digits: a joint within 1E-04
// of a member's length from its line stands on it.
constexpr double kOnTheLine = 1e-4;

// Whether some load acts on the frame: a member load, or a joint load on a
// direction its joint does not hold. Where none does, nothing moves, and
// the input rules say why.
bool loads_act(const Frame& frame) {
  if (!frame.member_loads.empty()) return true;
  for (const JointLoad& l : frame.joint_loads) {
    const double v[3] = {l.fx, l.fy, l.m};
    for (int d = 0; d < 3; ++d)
      if (v[d] != 0 && frame.joint(l.joint).code[static_cast<std::size_t>(d)] != 0) return true;
  }
  return false;
}

// The first of the members a rule finds, with the others named after it:
// one finding says the slip once, however often it stands.
void first_of(std::vector<std::pair<int, Finding>> found, std::vector<Finding>& out) {
  if (found.empty()) return;
  Finding first = std::move(found.front().second);
  if (found.size() > 1) {
    constexpr std::size_t kNamed = 4;
    std::string others;
    const std::size_t named = std::min(found.size() - 1, kNamed);
    for (std::size_t k = 1; k <= named; ++k)
      others += (k == 1 ? "" : k == named && found.size() - 1 == named ? " and " : ", ") +
                std::to_string(found[k].first);
    if (found.size() - 1 > named)
      others += " and " + std::to_string(found.size() - 1 - named) + " more";
    first.message += " (" + std::string(found.size() == 2 ? "member " : "members ") +
                     others + " likewise)";
  }
  out.push_back(std::move(first));
}

}  // namespace

// A member whose interior runs through a joint it does not join: an end
// typed one joint too far (6 8 for 6 7) lies over the next member, which
// then has twice the stiffness, and the joint is not on it.
void member_through_joint(const FrameCase& c, std::vector<Finding>& out) {
  const Frame& frame = c.frame;
  const int members = static_cast<int>(frame.members.size());
  const int joints = static_cast<int>(frame.joints.size());
  std::vector<std::pair<int, Finding>> found;
  for (int m = 1; m <= members; ++m) {
    const Member& mm = frame.member(m);
    int through = 0;
    double nearest = 2;
    for (int k = 1; k <= joints; ++k) {
      if (k == mm.i || k == mm.j) continue;
      const Along at = along(frame, mm, frame.joint(k));
      if (at.off > kOnTheLine || at.t <= kOnTheLine || at.t >= 1 - kOnTheLine) continue;
      if (at.t < nearest) nearest = at.t, through = k;
    }
    if (through == 0) continue;
    // The member it lies over: one that joins that joint and ends on this one.
    int over = 0;
    for (int n = 1; n <= members && over == 0; ++n) {
      if (n == m) continue;
      const Member& nn = frame.member(n);
      if (nn.i != through && nn.j != through) continue;
      const int other = nn.i == through ? nn.j : nn.i;
      const Along at = along(frame, mm, frame.joint(other));
      if (at.off <= kOnTheLine && at.t >= -kOnTheLine && at.t <= 1 + kOnTheLine) over = n;
    }
    std::string m_words =
        member_word(frame, m) + " runs from " + joint_word(mm.i) + " to " +
        joint_word(mm.j) + " through " + joint_word(through) +
        ", which it does not join";
    if (over != 0)
      m_words += ", and lies over " + member_word(frame, over) +
                 ": that stretch has the stiffness of both";
    m_words += "; an end typed one joint too far? A member meant to end at " +
               joint_word(through) + " is written " + std::to_string(mm.i) + " " +
               std::to_string(through) +
               "; one meant to pass it joins it as two members";
    found.emplace_back(m, finding(RuleId::kMemberThroughJoint, place(c.places.member_ends, m), m_words));
  }
  first_of(std::move(found), out);
}

// Two members between the same two joints: a line copied and not edited,
// twice the stiffness there and the member meant missing.
void member_twice(const FrameCase& c, std::vector<Finding>& out) {
  const Frame& frame = c.frame;
  const int members = static_cast<int>(frame.members.size());
  for (int n = 2; n <= members; ++n)
    for (int m = 1; m < n; ++m) {
      const Member &a = frame.member(m), &b = frame.member(n);
      if (!((a.i == b.i && a.j == b.j) || (a.i == b.j && a.j == b.i))) continue;
      out.push_back(finding(
          RuleId::kMemberTwice, place(c.places.member_ends, n),
          "members " + std::to_string(m) + " and " + std::to_string(n) +
              " both join joints " + std::to_string(a.i) + " and " +
              std::to_string(a.j) +
              ": the frame has the stiffness of both there, and the member "
              "meant by one of them is missing (a line copied and not "
              "edited?)"));
      break;
    }
}

// A member-load record that loads nothing: a loaded length of 0, a and q
// both 0, a temperature record that changes neither face nor axis, six
// imposed displacements of 0. pframe takes it silently. (A joint-load
// record of zeros is a common placeholder, and a q of 0 alone is most often
// a value a slash or a short line left out, which its own finding names.)
void load_loads_nothing(const FrameCase& c, std::vector<Finding>& out) {
  const Frame& frame = c.frame;
  for (std::size_t r = 0; r < frame.member_loads.size(); ++r) {
    const MemberLoad& l = frame.member_loads[r];
    const pframe::LoadKindRow& kind = pframe::load_kind(l.kind);
    const int record = static_cast<int>(r) + 1;
    const std::string head = "member-load record " + std::to_string(record) + ", " +
                             kind.name + " on " + member_word(frame, l.member) + ": ";
    const Member& m = frame.member(l.member);
    const Joint &i = frame.joint(m.i), &j = frame.joint(m.j);
    const double length = std::hypot(j.x - i.x, j.y - i.y);
    std::string why;
    Location where = place(c.places.member_loads, record);
    if (kind.reach == pframe::Reach::kOver && l.a == 0) {
      why = "the loaded length a is 0, so the load runs over no length and loads "
            "nothing; a is the length from end i that it covers: " +
            number(length) + " for the whole member";
    } else if (kind.reach != pframe::Reach::kNowhere && l.q == 0 && l.a == 0) {
      why = "a and q are both 0: the record loads nothing";
    } else if (kind.extra == pframe::Extra::kTemperatures &&
               ((l.t1 == l.t2 && l.t0 == 0) || l.a == 0)) {
      where = place(c.places.load_extras, record);
      why = l.a == 0
                ? "the expansion coefficient a is 0: the temperatures change nothing"
                : "T1 = T2 = " + number(l.t1) +
                      " and T0 = 0: the faces differ by nothing and the axis keeps "
                      "its length, so the record changes nothing; T1 and T2 are "
                      "the changes of the two faces and T0 that of the axis (a "
                      "difference of " +
                      number(l.t1 == 0 ? 20 : l.t1) + " between the faces is " +
                      number(l.t1 == 0 ? 20 : l.t1) + " 0 0)";
    } else if (kind.extra == pframe::Extra::kEndDisplacements &&
               std::all_of(l.imposed.begin(), l.imposed.end(),
                           [](double d) { return d == 0; })) {
      where = place(c.places.load_extras, record);
      why = "all six end displacements are 0: the record imposes nothing";
    }
    if (why.empty()) continue;
    out.push_back(finding(RuleId::kLoadLoadsNothing, where, head + why));
  }
}

// A record written twice in a row, a line copied and not edited: the load
// acts twice. (The same load again further on is more often meant: a load
// case built of parts.)
void record_twice(const FrameCase& c, std::vector<Finding>& out) {
  const Frame& frame = c.frame;
  const auto& jl = frame.joint_loads;
  for (std::size_t r = 1; r < jl.size(); ++r)
    for (std::size_t e = r - 1; e < r; ++e) {
      if (jl[r].joint != jl[e].joint || jl[r].fx != jl[e].fx || jl[r].fy != jl[e].fy ||
          jl[r].m != jl[e].m || (jl[r].fx == 0 && jl[r].fy == 0 && jl[r].m == 0))
        continue;
      out.push_back(finding(RuleId::kRecordTwice,
                            place(c.places.joint_loads, static_cast<int>(r) + 1),
                            "joint-load record " + std::to_string(r + 1) +
                                " repeats record " + std::to_string(e + 1) + " (" +
                                joint_word(jl[r].joint) +
                                "): the load acts twice (a line copied and not "
                                "edited?)"));
      break;
    }
  const auto& ml = frame.member_loads;
  for (std::size_t r = 1; r < ml.size(); ++r)
    for (std::size_t e = r - 1; e < r; ++e) {
      const MemberLoad &a = ml[r], &b = ml[e];
      if (a.member != b.member || a.kind != b.kind || a.a != b.a || a.q != b.q ||
          a.imposed != b.imposed || a.t1 != b.t1 || a.t2 != b.t2 || a.t0 != b.t0)
        continue;
      out.push_back(finding(RuleId::kRecordTwice,
                            place(c.places.member_loads, static_cast<int>(r) + 1),
                            "member-load record " + std::to_string(r + 1) +
                                " repeats record " + std::to_string(e + 1) + " (" +
                                pframe::load_kind(a.kind).name + " on member " +
                                std::to_string(a.member) +
                                "): the load acts twice (a line copied and not "
                                "edited?)"));
      break;
    }
}

// A joint load on a foot that its codes hold in every direction, while the
// other loads act and no joint beside it (at a member's other end) carries a
// load: it goes into the reaction and moves nothing, and it was most likely
// meant for the joint above (a joint number one off).
void joint_load_into_support(const FrameCase& c, std::vector<Finding>& out) {
  const Frame& frame = c.frame;
  const auto held = [&](int j) {
    const Joint& e = frame.joint(j);
    return e.code[0] == 0 && e.code[1] == 0 && e.code[2] == 0;
  };
  const auto loaded = [&](int j) {
    for (const JointLoad& l : frame.joint_loads)
      if (l.joint == j && (l.fx != 0 || l.fy != 0 || l.m != 0)) return true;
    return false;
  };
  // Every load held and no member load: the warning of the input rules.
  bool other_acts = !frame.member_loads.empty();
  for (const JointLoad& l : frame.joint_loads)
    other_acts = other_acts || ((l.fx != 0 || l.fy != 0 || l.m != 0) && !held(l.joint));
  if (!other_acts) return;
  for (std::size_t r = 0; r < frame.joint_loads.size(); ++r) {
    const JointLoad& l = frame.joint_loads[r];
    if (!held(l.joint) || (l.fx == 0 && l.fy == 0 && l.m == 0)) continue;
    std::vector<int> beside;
    bool beside_loaded = false;
    for (const Member& m : frame.members) {
      if (m.i != l.joint && m.j != l.joint) continue;
      const int other = m.i == l.joint ? m.j : m.i;
      beside.push_back(other);
      beside_loaded = beside_loaded || loaded(other);
    }
    if (beside_loaded) continue;
    const double v[3] = {l.fx, l.fy, l.m};
    std::string directions;
    for (int d = 0, n = 0; d < 3; ++d)
      if (v[d] != 0) directions += std::string(n++ == 0 ? "" : " and ") + kDirectionName[d];
    std::string meant;
    if (beside.size() == 1) meant = " (joint " + std::to_string(beside[0]) + "?)";
    out.push_back(finding(
        RuleId::kJointLoadOnSupport, place(c.places.joint_loads, static_cast<int>(r) + 1),
        "joint-load record " + std::to_string(r + 1) + " loads " + joint_word(l.joint) +
            " in " + directions + ", but its codes 0 0 0 hold it in every "
            "direction: the load goes straight into the reaction and moves "
            "nothing; a load meant for the frame stands at a joint that is free" +
            meant));
  }
}

// A distributed transverse load on a beam or rafter entered from right to
// left with the same q as the member beside it, entered from left to right:
// local y points down on it, so the load acts upward where its neighbour's
// acts downward.
void load_against_neighbours(const FrameCase& c, std::vector<Finding>& out) {
  const Frame& frame = c.frame;
  const int members = static_cast<int>(frame.members.size());
  // Per member lying flatter than 60 degrees: the global sense in y of its
  // distributed transverse loads (+1 up, -1 down; 0 none or both).
  std::vector<int> sense(static_cast<std::size_t>(members) + 1, 0);
  std::vector<bool> mixed(sense.size(), false);
  const auto spread = [](const MemberLoad& l) {
    const pframe::LoadKindRow& kind = pframe::load_kind(l.kind);
    return kind.reach == pframe::Reach::kOver && kind.acts == pframe::Acts::kTransverse &&
           l.q != 0 && l.a != 0;
  };
  for (const MemberLoad& l : frame.member_loads) {
    const Axis a = axis(frame, l.member);
    if (!spread(l) || std::fabs(a.c) < 0.5) continue;
    const int s = l.q * a.c > 0 ? 1 : -1;
    int& here = sense[static_cast<std::size_t>(l.member)];
    if (here != 0 && here != s) mixed[static_cast<std::size_t>(l.member)] = true;
    here = s;
  }
  const auto sense_of = [&](int m) {
    return mixed[static_cast<std::size_t>(m)] ? 0 : sense[static_cast<std::size_t>(m)];
  };
  for (std::size_t r = 0; r < frame.member_loads.size(); ++r) {
    const MemberLoad& l = frame.member_loads[r];
    const Axis a = axis(frame, l.member);
    if (!spread(l) || sense_of(l.member) != 1 || !(a.c < 0)) continue;
    const Member& mm = frame.member(l.member);
    std::vector<int> down;
    bool up_beside = false;
    for (int n = 1; n <= members; ++n) {
      if (n == l.member) continue;
      const Member& nn = frame.member(n);
      if (nn.i != mm.i && nn.i != mm.j && nn.j != mm.i && nn.j != mm.j) continue;
      up_beside = up_beside || sense_of(n) == 1;
      if (sense_of(n) != -1 || !(axis(frame, n).c > 0)) continue;
      // The same q, as a record of the neighbour writes it.
      for (const MemberLoad& o : frame.member_loads)
        if (o.member == n && spread(o) && o.q == l.q) {
          down.push_back(n);
          break;
        }
    }
    if (down.empty() || up_beside) continue;
    std::string neighbours;
    for (std::size_t k = 0; k < down.size(); ++k)
      neighbours += (k == 0 ? "" : k + 1 == down.size() ? " and " : ", ") + std::to_string(down[k]);
    out.push_back(finding(
        RuleId::kLoadAgainstNeighbours,
        place(c.places.member_loads, static_cast<int>(r) + 1),
        "member-load record " + std::to_string(r + 1) + ": q = " + number(l.q) + " on " +
            member_word(frame, l.member) +
            " acts upward (global +y), where the same q on " +
            (down.size() == 1 ? "member " : "members ") + neighbours +
            " beside it acts downward: the member runs from right to left, so "
            "its local y points down; to load it downward write q = " +
            number(-l.q) + ", or enter the member as " + std::to_string(mm.j) + " " +
            std::to_string(mm.i)));
  }
}

// A restraint code that ties a joint to one far from it. Ties of joints at
// one place make hinges and linked pins; joints along one level moving
// together in x (along one vertical in y) stand for a member that does not
// stretch. Any other tie moves joints apart as one, with no member between.
void far_tie(const FrameCase& c, std::vector<Finding>& out) {
  const Frame& frame = c.frame;
  const int joints = static_cast<int>(frame.joints.size());
  for (int j = 1; j <= joints; ++j) {
    const Joint& b = frame.joint(j);
    for (int d = 0; d < 3; ++d) {
      const int to = b.code[static_cast<std::size_t>(d)];
      if (to < 2 || to >= j) continue;
      const Joint& a = frame.joint(to);
      if (a.x == b.x && a.y == b.y) continue;
      if (d == 0 && a.y == b.y) continue;
      if (d == 1 && a.x == b.x) continue;
      out.push_back(finding(
          RuleId::kFarTie, place(c.places.joint_codes, j),
          joint_word(j) + "'s code " + std::to_string(to) + " in " + kDirectionName[d] +
              " ties it to " + joint_word(to) + ", " +
              number(std::hypot(b.x - a.x, b.y - a.y)) +
              " away: the two move as one in " + kDirectionName[d] +
              " with no member between them (codes that tie joints at one place "
              "make hinges); is the code meant as 0, held, or 1, free?"));
      break;
    }
  }
}

// A member that hangs from the frame: one end joined by nothing else, held
// in no direction and unloaded, so it carries nothing while the frame
// carries its loads. A foot left free (codes 1 1 1 for 0 0 0) does this.
void member_hangs(const FrameCase& c, std::vector<Finding>& out) {
  const Frame& frame = c.frame;
  if (!loads_act(frame)) return;
  const int joints = static_cast<int>(frame.joints.size());
  std::vector<int> members_at(static_cast<std::size_t>(joints) + 1, 0);
  std::vector<bool> tied(members_at.size(), false), loaded(members_at.size(), false),
      member_loaded(frame.members.size() + 1, false);
  for (const Member& m : frame.members) ++members_at[m.i], ++members_at[m.j];
  for (int j = 1; j <= joints; ++j)
    for (int d = 0; d < 3; ++d) {
      const int code = frame.joint(j).code[static_cast<std::size_t>(d)];
      if (code > 1 && code <= joints) tied[code] = tied[j] = true;
    }
  for (const JointLoad& l : frame.joint_loads)
    if (l.fx != 0 || l.fy != 0 || l.m != 0) loaded[l.joint] = true;
  for (const MemberLoad& l : frame.member_loads) member_loaded[l.member] = true;
  std::vector<std::pair<int, Finding>> found;
  for (int m = 1; m <= static_cast<int>(frame.members.size()); ++m) {
    if (member_loaded[m]) continue;
    const Member& mm = frame.member(m);
    for (const int end : {mm.i, mm.j}) {
      const Joint& e = frame.joint(end);
      const bool free = e.code[0] == 1 && e.code[1] == 1 && e.code[2] == 1;
      if (members_at[end] != 1 || !free || tied[end] || loaded[end]) continue;
      const int other = end == mm.i ? mm.j : mm.i;
      found.emplace_back(m, finding(
          RuleId::kMemberCarriesNothing, place(c.places.joint_codes, end),
          member_word(frame, m) + " carries nothing: " + joint_word(end) +
              ", its end, is joined by no other member, held in no direction "
              "(codes 1 1 1) and not loaded, so the member hangs from " +
              joint_word(other) +
              " and every end force of it is 0; a foot meant to stand on a "
              "support is held: 0 0 0 fixed, 0 0 1 pinned"));
      break;
    }
  }
  first_of(std::move(found), out);
}

}  // namespace audit::frame_rules
