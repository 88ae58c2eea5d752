// Findings about the frame as a whole: from the model as read and, where the
// analysis program solved it, from its printed results set against a
// double-precision solution.
//
// The measures these findings rest on (the frame's size, the scales that the
// results are compared with, the free motions of the stiffness, the precision
// of the printed results) are here as well, for the drawing companion says
// the same things about the same frame.
#pragma once

#include <array>
#include <vector>

#include "audit/analysis.h"
#include "audit/findings.h"
#include "audit/mechanics.h"
#include "reports/fields.h"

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
};

// Reads analysis.frame when analysis.complete, and analysis.displacement and
// analysis.printed when analysis.status is 0 as well.
std::vector<Finding> frame_findings(const Analysis& analysis,
                                    const Places& places);

// ---------------------------------------------------------------------------
// The measures.

// The larger side of the joints' bounding box; 0 for fewer than two distinct
// places.
double frame_size(const Frame& frame);

// Single precision holds a coordinate of the frame's size to about this share
// of it (2^-24, half the spacing of floats just below a power of two): a
// movement below it cannot even be told from the rounding of where the joint
// is.
inline constexpr double kRoundingOfPlace = 0x1p-24;

// What a difference in a result of each kind is measured against.
//   force:       the largest force of any kind: joint loads, member-load
//                resultants and fixed-end forces (the loads of an imposed
//                displacement or a temperature are its fixed-end forces),
//                reactions, N and Q; and never below the largest moment
//                over the frame's size (a frame under a temperature
//                gradient has no force but rounding);
//   moment:      the larger of the largest moment (of the same sources) and
//                the force scale times the frame's size;
//   translation: the largest translation, and never below the rounding of
//                a place (kRoundingOfPlace times the frame's size);
//   rotation:    the larger of the largest rotation and the translation
//                scale over the frame's size.
struct Scales {
  double force = 0, moment = 0, translation = 0, rotation = 0;
};
// From the frame's loads and one solution of it (use the double-precision
// one: the scale must not grow with the noise it measures).
Scales scales(const Frame& frame, const Solution& solution);

// The rounding of a place: kRoundingOfPlace times the frame's size. A
// translation within it is no movement.
double place_rounding(const Frame& frame);

// Nothing moves beyond the rounding of a place: every translation, and every
// rotation times the frame's size, within place_rounding.
bool nothing_moves(const Frame& frame,
                   const std::vector<std::array<double, 3>>& displacement);

// ---------------------------------------------------------------------------
// Free motions.

// Directions: 0 x, 1 y, 2 rotation.
struct JointDirection {
  int joint = 0;  // 1-based
  int direction = 0;
  bool operator==(const JointDirection&) const = default;
};

// The stiffness, scaled to a unit diagonal (so that translations and
// rotations, large and small members weigh alike), is reduced by Gaussian
// elimination with complete pivoting; when no entry left is above this
// tolerance the reduction ends, and what is left is free motion. Measured:
// the frames that are no mechanism keep every pivot above 2E-06 (the
// 39-member cantilever of 0.25 m 2E-06, the slender member of the plot tests
// 5E-06, the largest model of the benchmarks 4E-04), and a pivot falls with
// the ratio of a member's bending to its axial stiffness; the mechanisms
// leave 1E-17 (a bar at 3:4 turning about its pin) or exactly 0. The tolerance
// stands between the two, five orders below the clean frames and six above the
// noise: a frame whose bending stiffness is below some 1E-11 of its axial
// stiffness counts as free to bend, which in single precision it is.
inline constexpr double kRankTolerance = 1e-11;

struct FreeMotion {
  int equations = 0;  // unknowns of the frame
  int free = 0;       // independent free motions (equations less the rank)
  // Directions that have an unknown but no member stiffens at all (every
  // entry of its row is zero); each is one free motion of its own.
  std::vector<JointDirection> unstiffened;
  // Every joint direction that moves in some free motion other than those,
  // by joint, then direction; joints tied by a shared unknown each appear.
  std::vector<JointDirection> moving;
  double smallest_pivot = 0;  // of the scaled reduction, among those kept
  double largest_left = 0;    // the largest entry where it stopped, or 0
  bool mechanism() const { return free > 0; }
};
FreeMotion free_motion(const Frame& frame);

// The frame solved in double precision by the same scaled reduction; not
// `solved` where it has a free motion.
Solution reference_solution(const Frame& frame);

// ---------------------------------------------------------------------------
// Precision of the printed results.

// The largest difference of one group of results, beyond what the printed
// field can show, relative to its scale; where it is and how many significant
// digits that leaves: d digits are trusted while the difference stays within
// half a unit of the d-th digit of the scale (5 x 10^-d of it), so 1.000
// printed .999 keeps 3 and printed .982 keeps 2.
struct Deviation {
  double relative = 0;  // 0: every difference within the printed resolution
  int digits = 7;       // trustworthy significant digits, 0 to 7
  int where = 0;        // joint or member, 1-based; 0 when relative is 0
  int component = 0;    // 0..2 (NX, NY, NF) or 0..5 (NI .. MJ)
};
struct PrecisionCheck {
  Deviation displacements, end_forces;
  int digits() const {
    return displacements.digits < end_forces.digits ? displacements.digits
                                                    : end_forces.digits;
  }
  bool ok() const { return digits() >= kTrustedDigits; }
  // Fewer digits than these is worth a warning: the tables print four
  // significant digits at best, and a third of them wrong is a result that
  // no longer reads as the same number.
  static constexpr int kTrustedDigits = 3;
};
// `displacement` and `printed` as the analysis program printed them, against
// `exact` (the double-precision solution of the same frame).
PrecisionCheck precision(const Frame& frame, const Solution& exact,
                         const std::vector<std::array<double, 3>>& displacement,
                         const std::vector<Six>& printed);

// One unit of the last digit that the tables show of a value, by their
// fields: E13.4 for displacements (four significant digits), F12.3 for end
// forces.
double displacement_resolution(double value);
inline constexpr double kForceResolution = [] {
  double unit = 1;
  for (int d = 0; d < pframe::kEndForceField.digits; ++d) unit /= 10;
  return unit;
}();

}  // namespace audit
