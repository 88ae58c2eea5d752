// How the drawing reads the joints, against what the restraint codes say
// by their meaning: a code c >= 2 shares joint c's unknown in that
// direction, so two joints at one place sharing x and y but each with its
// own rotation are a hinge between their members.
#include "frame/joints.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "frame/frame_model.h"

namespace audit {
namespace {

using audit::Frame;

struct JointRow {
  double x, y;
  std::array<int, 3> code;
};
struct MemberRow {
  int i, j;
  double ei;
};
struct Case {
  std::string name;
  std::vector<JointRow> joints;
  std::vector<MemberRow> members;
  std::vector<int> rigid;
  std::vector<JointMarks::Hinge> hinges;
};

JointMarks read(const Case& k) {
  Frame f;
  for (const JointRow& j : k.joints) f.joints.push_back({j.x, j.y, j.code});
  for (const MemberRow& m : k.members) f.members.push_back({m.i, m.j, 1e6, m.ei});
  int n = 0;
  const auto eq = audit::number_equations(f, n);
  return read_joints(f, eq, 10);
}

TEST(Joints, MarksFollowTheRestraintCodes) {
  const std::array<int, 3> clamp{0, 0, 0}, pin{0, 0, 1}, free{1, 1, 1};
  const Case cases[] = {
      // Every joint rigid: the knees join two members, each clamp its member
      // to the ground.
      {"rigid portal",
       {{0, 0, clamp}, {0, 4, free}, {6, 4, free}, {6, 0, clamp}},
       {{1, 2, 1e4}, {2, 3, 1e4}, {4, 3, 1e4}},
       {1, 2, 3, 4},
       {}},
      // A pinned foot turns with its one member: the pin symbol says it all.
      {"pinned portal",
       {{0, 0, pin}, {0, 4, free}, {6, 4, free}, {6, 0, pin}},
       {{1, 2, 1e4}, {2, 3, 1e4}, {4, 3, 1e4}},
       {2, 3},
       {}},
      // The free end of a cantilever is no joint of two members.
      {"cantilever", {{0, 0, clamp}, {3, 0, free}}, {{1, 2, 1e4}}, {1}, {}},
      // Joint 4 shares x and y with joint 3 and has a rotation of its own:
      // a hinge in the middle of the beam, one circle at the place.
      {"hinged beam",
       {{0, 0, clamp}, {0, 4, free}, {3, 4, free}, {3, 4, {3, 3, 1}}, {6, 4, free},
        {6, 0, clamp}},
       {{1, 2, 1e4}, {2, 3, 1e4}, {4, 5, 1e4}, {6, 5, 1e4}},
       {1, 2, 5, 6},
       {{3, 0}}},
      // A beam running on over joint 2, a column pinned to it through joint
      // 5: the beam's joint is rigid, the column's end (member 3) a hinge.
      {"column pinned under a beam",
       {{0, 4, pin}, {4, 4, free}, {8, 4, {1, 0, 1}}, {4, 0, clamp}, {4, 4, {2, 2, 1}}},
       {{1, 2, 1e4}, {2, 3, 1e4}, {4, 5, 1e4}},
       {2, 4},
       {{5, 3}}},
      // The same with the rotation shared as well: one rigid joint.
      {"column tied rigidly",
       {{0, 4, pin}, {4, 4, free}, {8, 4, {1, 0, 1}}, {4, 0, clamp}, {4, 4, {2, 2, 2}}},
       {{1, 2, 1e4}, {2, 3, 1e4}, {4, 5, 1e4}},
       {2, 4},
       {}},
      // Joints at one place tied in x alone slide apart in y: no joint of
      // the two members, so nothing is drawn there.
      {"tied in x alone",
       {{0, 0, clamp}, {3, 0, free}, {3, 0, {2, 1, 1}}, {6, 0, clamp}},
       {{1, 2, 1e4}, {3, 4, 1e4}},
       {1, 4},
       {}},
      // A bar (EI = 0) stiffens no rotation: at each of its ends it turns
      // free of the rigid joint there.
      {"braced portal",
       {{0, 0, clamp}, {0, 4, free}, {6, 4, free}, {6, 0, clamp}},
       {{1, 2, 1e4}, {2, 3, 1e4}, {4, 3, 1e4}, {1, 3, 0}},
       {1, 2, 3, 4},
       {{1, 4}, {3, 4}}},
      // A truss of bars: no member stiffens any joint's rotation, and every
      // joint is a hinge.
      {"truss",
       {{0, 0, pin}, {4, 0, {1, 0, 1}}, {2, 2, free}},
       {{1, 2, 0}, {2, 3, 0}, {1, 3, 0}},
       {},
       {{1, 0}, {2, 0}, {3, 0}}},
  };
  auto by_place = [](const JointMarks::Hinge& a, const JointMarks::Hinge& b) {
    return a.joint != b.joint ? a.joint < b.joint : a.member < b.member;
  };
  for (const Case& k : cases) {
    JointMarks marks = read(k);
    std::sort(marks.rigid.begin(), marks.rigid.end());
    std::sort(marks.hinges.begin(), marks.hinges.end(), by_place);
    EXPECT_EQ(marks.rigid, k.rigid) << k.name;
    EXPECT_EQ(marks.hinges, k.hinges) << k.name;
  }
}

}  // namespace
}  // namespace audit
