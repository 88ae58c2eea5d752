// The frame rules' own room: what every frame rule reads, and the rules that
// live outside frame_checks.cpp, which calls them all from its list. Private
// to the checker: a companion calls frame_findings.
//
//   frame_checks.cpp  the list; the mechanism, coincident joints, end forces
//                     too wide for their field, few trustworthy digits
//   frame_slips.cpp   the frame as the file draws it: members through
//                     joints and members twice, loads that load nothing or
//                     stand twice, loads into supports and against their
//                     neighbours, far ties, members that hang unloaded
//   frame_results.cpp results that linear analysis cannot mean
//   frame_buckling.cpp a load case near the load that buckles the frame
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "frame/analysis.h"
#include "frame/frame_model.h"
#include "rules/findings.h"
#include "rules/frame_checks.h"

namespace audit {

// What every frame rule reads: the frame and its places, whether pframe
// printed its results, and what is worked out once for all the rules.
struct FrameCase {
  FrameCase(const Analysis& a, const Places& p, bool solved_and_printed);

  const Analysis& analysis;
  const Frame& frame;
  const Places& places;
  bool printed;  // pframe solved the frame and its results are at hand
  std::string all_the_same;  // the words that say so, after an error
  FreeMotion motion;

  // The double-precision solution, solved once, where a rule asks for it.
  const Solution& exact() const;

 private:
  mutable std::optional<Solution> exact_;
};

// The place of joint, member or record `number` (1-based) in `places`;
// line 0 where it has none.
Location place(const std::vector<Location>& places, int number);

// Displacements far beyond small ones, free of units: a rotation beyond 15
// times the 0.1 rad of small rotations, a translation beyond the frame's
// size (frame_size). Set on the clean frames: the largest of them, the
// golden cantilever of a toy section, turns 0.8 rad and moves 0.53 of its
// size; every other stays within 0.1 rad and 0.07 (docs/pframe-check.md).
inline constexpr double kRotationAbove = 1.5;
inline constexpr double kTranslationAbove = 1.0;

namespace frame_rules {

void member_through_joint(const FrameCase& c, std::vector<Finding>& out);
void near_buckling(const FrameCase& c, std::vector<Finding>& out);
void member_twice(const FrameCase& c, std::vector<Finding>& out);
void load_loads_nothing(const FrameCase& c, std::vector<Finding>& out);
void record_twice(const FrameCase& c, std::vector<Finding>& out);
void joint_load_into_support(const FrameCase& c, std::vector<Finding>& out);
void load_against_neighbours(const FrameCase& c, std::vector<Finding>& out);
void far_tie(const FrameCase& c, std::vector<Finding>& out);
void member_hangs(const FrameCase& c, std::vector<Finding>& out);
void beyond_small_displacements(const FrameCase& c, std::vector<Finding>& out);

}  // namespace frame_rules

}  // namespace audit
