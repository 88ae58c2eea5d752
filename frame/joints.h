// How the drawings read the frame's joints: where members meet rigidly and
// where a member end turns free of the others, from the equation numbers
// the restraint codes give.
//
// A member end turns with the rotation unknown of its joint, and a member
// stiffens that rotation only where it has bending stiffness (EI not 0: a
// bar without it passes no moment to its joints). Joints at one place whose
// x and y share their unknowns (or are both held) are one joint of the
// structure; the member ends there fall into groups that turn together:
// those whose joints share one rotation unknown (all held ones together,
// since the ground keeps them at 0), and each end of a bar on its own. One
// group of two or more ends (a clamp's ground counting as one) is a rigid
// joint; more than one group is a hinge. So two joints on one place tied in
// x and y, each with its own rotation, make a hinge, and so do bars meeting
// where no member stiffens the rotation. A pin or a roller under one member
// is its support symbol alone, and the free end of a cantilever is nothing
// at all.
#pragma once

#include <array>
#include <vector>

#include "frame/mechanics.h"

namespace audit {

struct JointMarks {
  // Places where two or more member ends (a clamp's ground counting as
  // one) turn together: a filled dot, at the place's first joint.
  std::vector<int> rigid;
  // Hinge circles: at the place of `joint` itself where every group there
  // is a single member end (or where more than one group holds several),
  // else (member > 0) on that member's end at `joint`, just off the rigid
  // joint the other ends make.
  struct Hinge {
    int joint = 0;
    int member = 0;
    bool operator==(const Hinge&) const = default;
  };
  std::vector<Hinge> hinges;
};

// `eq` as audit::number_equations gives it; joints closer than 1E-6 of
// `size` (the frame's size) stand at one place.
//
// Each joint's place (indexed by joint number, [0] unused): the lowest
// joint standing there that shares x and y with it.
std::vector<int> joint_places(const audit::Frame& frame,
                              const std::vector<std::array<int, 3>>& eq, double size);

JointMarks read_joints(const audit::Frame& frame,
                       const std::vector<std::array<int, 3>>& eq, double size);

}  // namespace audit
