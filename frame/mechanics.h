// The companions' own mechanics of one member, in double precision: the frame
// as data, a member's stiffness and fixed-end forces, the forces along it and
// its deflected shape. The frame as a whole (its equations, their reduction,
// the reference solution, reactions and equilibrium) is frame_model.h's.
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

using pframe::Reach;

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

// Stiffness of a prismatic member with rigid ends, in local axes.
using Matrix6 = std::array<Six, 6>;
Matrix6 local_stiffness(double length, double ea, double ei);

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

// A solution of the frame: joint displacements and member end forces, as
// the tables print them (frame_model.h makes the double-precision one).
struct Solution {
  bool solved = false;
  std::vector<std::array<double, 3>> displacement;  // per joint, global
  std::vector<Six> printed;  // per member, NI, QI, MI, NJ, QJ, MJ
};

}  // namespace audit
