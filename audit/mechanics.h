// The companions' own mechanics, in double precision: the frame as data, the
// forces along a member, the deflected shape, a re-solve of the whole frame,
// support reactions and the equilibrium of the frame as a whole.
//
// Signs follow the analysis program: local x runs from end i to end j, local
// y is a quarter turn anticlockwise from it, moments are anticlockwise.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "model/load_kinds.h"

namespace audit {

using Six = std::array<double, 6>;

using pframe::LoadKind;

struct MemberLoad {
  int member = 0;  // 1-based
  LoadKind kind = LoadKind::kPointForce;  // as the type code acts
  double a = 0, q = 0;  // distance from end i (or stretch) and magnitude
  Six imposed{};        // kImposed: local end displacements
  double t1 = 0, t2 = 0, t0 = 0;  // kThermal: faces on -y and +y, the axis
  // kThermal keeps the expansion coefficient in a and the depth in q.

  // The values of the kind's extra group, as many as its row of the load
  // kinds gives.
  void set_extra(const float* values);
};

struct Joint {
  double x = 0, y = 0;
  std::array<int, 3> code{};  // restraint codes as read
};

struct Member {
  int i = 0, j = 0;  // 1-based joint numbers
  double ea = 0, ei = 0;
};

struct JointLoad {
  int joint = 0;
  double fx = 0, fy = 0, m = 0;
};

struct Frame {
  std::vector<Joint> joints;
  std::vector<Member> members;
  std::vector<JointLoad> joint_loads;
  std::vector<MemberLoad> member_loads;

  const Joint& joint(int number) const { return joints.at(number - 1); }
  const Member& member(int number) const { return members.at(number - 1); }
};

// Equation numbers by the restraint-code rules: 0 held, 1 a new unknown,
// c > 1 the unknown of joint c in the same direction. eq[j-1][d], 0 = none.
std::vector<std::array<int, 3>> number_equations(const Frame& frame,
                                                 int& count);

// Geometry of a member.
struct Axis {
  double xi, yi, length, c, s;  // end i, length, cosine, sine
  double px(double t) const { return xi + t * c; }
  double py(double t) const { return yi + t * s; }
};
Axis axis(const Frame& frame, int member);

// One member's loads, as its diagrams and shape need them.
struct Beam {
  double length = 0, ea = 0, ei = 0;
  std::vector<MemberLoad> loads;
};
Beam beam(const Frame& frame, int member);

// Fixed-end forces of the beam's loads in local axes (both ends held; the
// forces the ends receive), summed over every load.
Six fixed_end_forces(const Beam& beam);

// Internal forces at a section: N tension positive, Q the transverse force
// so that dM/dx = Q (Q(0) = QI, Q(L) = QJ), M positive when the -y face is in
// tension (M(0) = MI, M(L) = -MJ of the printed table).
struct Section {
  double n = 0, q = 0, m = 0;
};
enum class Side { kLeft, kRight };  // limit from below / from above x
// end_i: the local forces the joint exerts on end i (f1, f2, f3).
Section section(const Beam& beam, const std::array<double, 3>& end_i, double x,
                Side side = Side::kRight);

// Local end forces (f1..f6) from a printed line NI, QI, MI, NJ, QJ, MJ, and
// back.
Six local_from_printed(const Six& printed);
Six printed_from_local(const Six& local);

// Points along the member where a diagram is evaluated: both limits at every
// place where a load starts, stops or acts, and `per_segment` points between.
struct Station {
  double x;
  Side side;
};
std::vector<Station> stations(const Beam& beam, int per_segment = 48);

// Local extremes of one internal force along the member (not the ends).
enum class Quantity { kN, kQ, kM };
double value(const Section& s, Quantity quantity);
struct Extreme {
  double x, value;
};
std::vector<Extreme> extremes(const Beam& beam,
                              const std::array<double, 3>& end_i,
                              Quantity quantity);

// The deflected member in local axes: axial u and transverse v at each
// station, from the end displacements (local, d1..d6) and the curvature and
// strain that its internal forces and temperatures give; ends match exactly.
struct ShapePoint {
  double x, u, v;
};
std::vector<ShapePoint> deflected(const Beam& beam,
                                  const std::array<double, 3>& end_i,
                                  const Six& local_end_displacements);

// Global end displacements of a member to local (T d).
Six to_local(const Axis& axis, const Six& global);

// The frame solved again in double precision.
struct Solution {
  bool solved = false;
  std::vector<std::array<double, 3>> displacement;  // per joint, global
  std::vector<Six> printed;  // per member, NI, QI, MI, NJ, QJ, MJ
};
Solution solve(const Frame& frame);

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

// Largest differences between two solutions of the same frame, each relative
// to the largest magnitude of that kind (translations, rotations; axial,
// shear, moment), the worst kind of each group reported.
struct Precision {
  double displacements = 0, end_forces = 0;
};
Precision compare(const std::vector<std::array<double, 3>>& d1,
                  const std::vector<std::array<double, 3>>& d2,
                  const std::vector<Six>& f1, const std::vector<Six>& f2);

}  // namespace audit

namespace audit {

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

// Joint displacements and member end forces (printed convention) from the
// unknowns x of `equations`; `solved` is set.
Solution solution_from(const Frame& frame, const Equations& equations,
                       const std::vector<double>& x);

// The fixed-end forces of every member's loads in global axes, at its end i
// (0..2) and end j (3..5): what the loads of the member bring to its joints,
// cancelled or not by the joints' displacements.
std::vector<Six> global_fixed_end_forces(const Frame& frame);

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
