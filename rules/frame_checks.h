// Findings about the frame as a whole: from the model as read and, where the
// analysis program solved it, from its printed results set against the
// reference solution in double precision.
//
// Each frame rule is one function of frame_checks.cpp and one row of its
// list, which says what the rule needs; docs/new-rule.md has the rest.
//
// The measures these findings rest on (the scales, the precision of the
// printed results) are measures.h's, and the free motions and the reference
// solution frame_model.h's: the drawing companion says the same things about
// the same frame. They come with this header.
#pragma once

#include <optional>
#include <vector>

#include "frame/analysis.h"
#include "rules/findings.h"
#include "frame/frame_model.h"
#include "frame/measures.h"
#include "frame/mechanics.h"

namespace audit {

// Where each joint's and member's data stand in the data file, so that a
// finding about the frame points at the line of the joint or member it
// concerns. Any of them may be empty (the drawing companion has no places):
// a finding then has line 0.
struct Places {
  std::vector<Location> joint_codes;  // per joint: its first code, group 2
  std::vector<Location> member_ends;  // per member: its end i, group 3
  std::vector<Location> joint_coordinates;  // per joint: its X, group 4
  std::vector<Location> member_stiffness;   // per member: its EA, group 5
  std::vector<Location> joint_loads;   // per joint-load record: its joint, group 6
  std::vector<Location> member_loads;  // per member-load record: its member, group 7
  // per member-load record: the first value of its group 8, where it has one
  std::vector<Location> load_extras;
};

// The near-buckling rule, left out of frame_findings for its caller to
// apply later (or elsewhere: it is the costliest of the rules, a critical
// load factor, and needs nothing of the file but these): whether it is to be
// applied, and what it reads.
struct BucklingLeft {
  bool pending = false;
  std::vector<Six> reference_printed;  // the reference solution's end forces
  std::vector<Location> member_ends;   // Places::member_ends
};

// Reads analysis.frame when analysis.complete, and analysis.displacement and
// analysis.printed when analysis.status is 0 as well. With `left`, the
// near-buckling rule is not applied but left there (buckling_finding).
std::vector<Finding> frame_findings(const Analysis& analysis,
                                    const Places& places,
                                    BucklingLeft* left = nullptr);

// The near-buckling rule's finding on `frame` under the reference solution's
// end forces, if any: what frame_findings would have found.
std::optional<Finding> buckling_finding(const Frame& frame,
                                        const std::vector<Six>& reference_printed,
                                        const std::vector<Location>& member_ends);

}  // namespace audit
