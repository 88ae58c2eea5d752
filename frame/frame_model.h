// The frame as a whole in double precision: its unknowns numbered by the
// analysis program's own restraint rule, its equations, their scaled
// reduction, and what the companions take from it: the free motions of a
// mechanism, the reference solution that the printed results are set
// against, the support reactions and the equilibrium of the whole frame.
// One member's mechanics are mechanics.h's.
#pragma once

#include <array>
#include <vector>

#include "frame/mechanics.h"

namespace audit {

// The larger side of the joints' bounding box; 0 for fewer than two distinct
// places. What rotations are weighed by against translations.
double frame_size(const Frame& frame);

// Equation numbers by the restraint-code rules: 0 held, 1 a new unknown,
// c > 1 the unknown of joint c in the same direction. eq[j-1][d], 0 = none.
std::vector<std::array<int, 3>> number_equations(const Frame& frame,
                                                 int& count);

// The frame's equations in double precision, dense: the stiffness of its
// unknowns (numbered by number_equations) and the load vector, joint loads
// less the fixed-end forces of the member loads.
struct Equations {
  std::vector<std::array<int, 3>> eq;  // as number_equations gives them
  int count = 0;
  std::vector<std::vector<double>> k;  // count x count
  std::vector<double> p;               // count
};
Equations assemble(const Frame& frame);

// The fixed-end forces of every member's loads in global axes, at its end i
// (0..2) and end j (3..5): what the loads of the member bring to its joints,
// cancelled or not by the joints' displacements.
std::vector<Six> global_fixed_end_forces(const Frame& frame);

// Joint displacements and member end forces (printed convention) from the
// unknowns x of `equations`; `solved` is set.
Solution solution_from(const Frame& frame, const Equations& equations,
                       const std::vector<double>& x);

// ---------------------------------------------------------------------------
// The reduction, and what it tells.

// Directions: 0 x, 1 y, 2 rotation.
inline constexpr const char* kDirectionName[3] = {"x", "y", "rotation"};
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
// `solved` where it has a free motion. The one double-precision solution
// the companions have.
Solution reference_solution(const Frame& frame);

// ---------------------------------------------------------------------------
// Statics of the whole frame.

// Support reactions and the equilibrium of the whole frame, from given end
// forces (printed convention) per member.
struct Reaction {
  int joint;
  std::array<bool, 3> held;
  std::array<double, 3> value;  // global x, y, moment; 0 where not held
};
std::vector<Reaction> reactions(const Frame& frame,
                                const std::vector<Six>& printed);

struct Balance {
  std::array<double, 3> sum{};    // x, y, moment about the origin
  std::array<double, 3> scale{};  // sums of the magnitudes that went in
  bool ok(double tolerance) const;
};
Balance balance(const Frame& frame, const std::vector<Reaction>& reactions);

// The equilibrium of the whole frame, each sum measured against every force
// (or moment, with its lever arm about the origin) that went into it: the
// reactions, the loads and every term of every member end force (the
// fixed-end force, the only load of an imposed displacement or a
// temperature, and stiffness times each end displacement as `displacement`
// gives it, turned to the member's axes term by term). A sum of rounded
// values carries the rounding of its largest terms even where they cancel,
// as the end forces under a temperature change do; so an equilibrium that
// fails against this scale is not rounding. Both force sums have the same
// scale: a force inclined to the axes enters both.
Balance full_balance(const Frame& frame,
                     const std::vector<std::array<double, 3>>& displacement,
                     const std::vector<Six>& printed,
                     const std::vector<Reaction>& reactions);

}  // namespace audit
