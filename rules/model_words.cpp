/*
 * Turns a frame into text: a row of ready strings for each joint and member, and a line for each
 * load record. The three public functions do not depend on one another, only read the frame and
 * keep no state. Their numbers go through one formatter, which a second helper extends with a unit
 * for the load lines. Forces and couples are written as a magnitude and a direction, so their sign
 * shows in the word and not in the number. Joints and members are numbered from 1, one more than
 * their place in the frame's vectors.
 */
#include "rules/model_words.h"

#include <cmath>
#include <cstdio>

namespace audit {

namespace {

std::string six(double v) {
  char text[32];
  // %.6g drops trailing zeros and changes to an exponent for large and small values: 0.50 prints
  // as 0.5, 1234567 as 1.23457e+06.
  std::snprintf(text, sizeof text, "%.6g", v);
  return text;
}

std::string with(double v, const Units& u, Dimension d) {
  const std::string unit = u.of(d);
  return six(v) + (unit.empty() ? "" : " " + unit);
}

// Where local +y points for a member, in words: up or down on a level
// member, left or right on an upright one, else the local axis.
std::string transverse(const Frame& f, int member, double q) {
  const Axis ax = axis(f, member);
  // (-s, c) is local +y in global directions, turned round for a negative q, so the word tells
  // which way the load acts. With c = 1, s = 0 and q = -9, gy is -1: downward. With c = -1 the
  // same q reads upward.
  const double gx = -ax.s * (q < 0 ? -1 : 1), gy = ax.c * (q < 0 ? -1 : 1);
  if (std::fabs(gy) > 0.999) return gy > 0 ? "upward" : "downward";
  if (std::fabs(gx) > 0.999) return gx > 0 ? "rightward" : "leftward";
  return q < 0 ? "towards local -y" : "towards local +y";
}

std::string axial(double q) { return q < 0 ? "towards end i" : "towards end j"; }

}  // namespace

std::vector<JointWords> joint_words(const Frame& f) {
  std::vector<JointWords> out;
  const char* dir[3] = {"x", "y", "rotation"};
  for (std::size_t k = 0; k < f.joints.size(); ++k) {
    const Joint& j = f.joints[k];
    JointWords w{static_cast<int>(k + 1), six(j.x), six(j.y), "", ""};
    // Code 0 holds a direction; a code above 1 names the joint it is tied to and does not count as
    // held. Codes {2, 2, 1} thus read "free", with the ties "x as joint 2; y as joint 2".
    const auto held = [&](int d) { return j.code[d] == 0; };
    // The order matters: a fixed joint would also pass the pinned test below.
    if (held(0) && held(1) && held(2))
      w.support = "fixed";
    else if (held(0) && held(1))
      w.support = "pinned";
    else if (held(0) || held(1) || held(2)) {
      std::string h;
      for (int d = 0; d < 3; ++d)
        if (held(d)) h += std::string(h.empty() ? "" : ", ") + dir[d];
      // At most one translation is held by now. Codes {1, 0, 0} read "guided, held in y,
      // rotation".
      w.support = (held(2) ? "guided, held in " : "roller, held in ") + h;
    } else {
      w.support = "free";
    }
    for (int d = 0; d < 3; ++d)
      if (j.code[d] > 1)
        w.ties += std::string(w.ties.empty() ? "" : "; ") + dir[d] + " as joint " +
                  std::to_string(j.code[d]);
    out.push_back(w);
  }
  return out;
}

std::vector<MemberWords> member_words(const Frame& f) {
  std::vector<MemberWords> out;
  for (std::size_t k = 0; k < f.members.size(); ++k) {
    const Member& m = f.members[k];
    const int number = static_cast<int>(k + 1);
    const double L = axis(f, number).length;
    // NAN stands for no radius and is printed as "-"; a negative EI ends there too, through the
    // square root. A bar with EI = 0 gets radius 0.
    const double r = m.ea > 0 ? std::sqrt(m.ei / m.ea) : NAN;
    out.push_back({number, std::to_string(m.i) + " to " + std::to_string(m.j), six(L), six(m.ea),
                   six(m.ei), std::isfinite(r) ? six(r) : "-"});
  }
  return out;
}

std::vector<std::string> load_words(const Frame& f, const Units& u) {
  std::vector<std::string> out;
  for (const JointLoad& l : f.joint_loads) {
    std::string s = "joint " + std::to_string(l.joint) + ":";
    // Each component that is not 0 adds a phrase ending in a comma, and the last comma is taken
    // off below. If none was added, the line still ends in its colon and gets "no load".
    if (l.fx != 0)
      s += " " + with(std::fabs(l.fx), u, Dimension::kForce) +
           (l.fx < 0 ? " leftward" : " rightward") + ",";
    if (l.fy != 0)
      s += " " + with(std::fabs(l.fy), u, Dimension::kForce) +
           (l.fy < 0 ? " downward" : " upward") + ",";
    if (l.m != 0)
      s += " couple " + with(std::fabs(l.m), u, Dimension::kMoment) +
           (l.m < 0 ? " clockwise" : " anticlockwise") + ",";
    if (s.back() == ',')
      s.pop_back();
    else
      s += " no load";
    out.push_back(s);
  }
  for (const MemberLoad& l : f.member_loads) {
    const double L = axis(f, l.member).length;
    std::string s = "member " + std::to_string(l.member) + ": ";
    const std::string at = "at " + with(l.a, u, Dimension::kLength) + " from end i";
    // The tolerance is relative to the length, so it works in m and in mm alike: for L = 4, a may
    // differ by 4e-6.
    const std::string over = std::fabs(l.a - L) <= 1e-6 * L
                                 ? "over the whole length"
                                 : "over " + with(l.a, u, Dimension::kLength) + " from end i";
    switch (l.kind) {
      case LoadKind::kPointForce:
        s += with(std::fabs(l.q), u, Dimension::kForce) + " point force " +
             transverse(f, l.member, l.q) + " " + at;
        break;
      case LoadKind::kCouple:
        s += "couple " + with(std::fabs(l.q), u, Dimension::kMoment) +
             (l.q < 0 ? " clockwise " : " anticlockwise ") + at;
        break;
      case LoadKind::kUniform:
        s += with(std::fabs(l.q), u, Dimension::kPerLength) + " " + transverse(f, l.member, l.q) +
             " " + over;
        break;
      // Here a is where the load reaches its peak q, counted from end i.
      case LoadKind::kRising:
        s += "load rising from 0 at end i to " + with(std::fabs(l.q), u, Dimension::kPerLength) +
             " " + transverse(f, l.member, l.q) + " at " + with(l.a, u, Dimension::kLength);
        break;
      case LoadKind::kAxialPoint:
        s += with(std::fabs(l.q), u, Dimension::kForce) + " axial force " + axial(l.q) + " " + at;
        break;
      case LoadKind::kAxialUniform:
        s += with(std::fabs(l.q), u, Dimension::kPerLength) + " axial load " + axial(l.q) + " " +
             over;
        break;
      case LoadKind::kImposed: {
        s += "imposed end displacements (local)";
        for (double v : l.imposed) s += " " + six(v);
        break;
      }
      // This kind uses a and q for other things: a is the expansion coefficient and q the depth,
      // so neither `at` nor `over` applies.
      case LoadKind::kThermal:
        s += "temperature change: lower face " + six(l.t1) + ", upper face " + six(l.t2) +
             ", axis " + six(l.t0) + " (expansion coefficient " + six(l.a) + ", depth " +
             with(l.q, u, Dimension::kLength) + ")";
        break;
    }
    out.push_back(s);
  }
  return out;
}

}  // namespace audit
