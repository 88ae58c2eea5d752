// The first panel: the frame with its supports, joint numbers and ties, its
// loads drawn where they act, the members' names and the deformed shape.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "plot/panel.h"
#include "plot/rounding.h"
#include "audit/values.h"

namespace plot {

namespace {

using page::kPi;
using page::length;
using page::turned;
using page::unit;

// The page directions of the members that meet at a joint.
std::vector<Pt> member_directions(const Panel& p, const Context& c, int joint) {
  std::vector<Pt> out;
  const Joint& j = c.frame.joint(joint);
  for (const Member& m : c.frame.members) {
    if (m.i != joint && m.j != joint) continue;
    const Joint& o = c.frame.joint(m.i == joint ? m.j : m.i);
    out.push_back(p.dir(o.x - j.x, o.y - j.y));
  }
  return out;
}

// The page direction pointing away from the members that meet at a joint.
Pt away_from(const std::vector<Pt>& directions) {
  Pt sum{0, 0};
  for (const Pt& d : directions) sum = sum + d;
  return length(sum) > 1e-9 ? -1.0 * unit(sum) : Pt{0, 1};
}

// The ground side of a support (a page direction along an axis): of the
// sides the held directions allow, the one clearest of the members, the
// ground below wherever every member leaves the joint at least `upright`
// (radians) away from straight down, which keeps it clear of the symbol
// drawn upright. So a pin at the end of a beam stands upright, one under a
// column's foot too, and so does a support at either end of a member
// inclined at 3 to 4.
Pt ground_side(const std::vector<Pt>& directions, bool vertical,
               bool horizontal, double upright) {
  const Pt options[4] = {{0, 1}, {0, -1}, {-1, 0}, {1, 0}};
  auto clearance = [&](Pt o) {
    double least = kPi;
    for (const Pt& d : directions)
      least = std::min(least, std::acos(std::clamp(o.x * d.x + o.y * d.y,
                                                   -1.0, 1.0)));
    return least;
  };
  Pt best{0, 1};
  double score = -1;
  for (int k = 0; k < 4; ++k) {
    if ((k < 2 && !vertical) || (k >= 2 && !horizontal)) continue;
    const double s = clearance(options[k]);
    if (k == 0 && s >= upright - 1e-9) return options[0];
    if (s > score + 1e-9) score = s, best = options[k];
  }
  return best;
}

// The rotation (degrees) that turns the page's down onto `ground`.
double rotation(Pt ground) {
  if (ground.y > 0.5) return 0;
  if (ground.y < -0.5) return 180;
  return ground.x > 0 ? -90 : 90;
}

// A support symbol at page point q, drawn with "down" as the ground side.
// Returns the box it covers.
Box support(Document& svg, Pt q, const std::array<bool, 3>& held,
            const std::vector<Pt>& directions) {
  using page::num;
  const bool hx = held[0], hy = held[1], hr = held[2];
  std::string body;
  auto hatch = [&](double y0) {
    std::string s = "<line x1=\"-16\" y1=\"" + num(y0) + "\" x2=\"16\" y2=\"" +
                    num(y0) + "\" class=\"ground\"/>";
    for (double x = -12; x <= 16; x += 6)
      s += "<line x1=\"" + num(x) + "\" y1=\"" + num(y0) + "\" x2=\"" +
           num(x - 6) + "\" y2=\"" + num(y0 + 7) + "\" class=\"hatch\"/>";
    return s;
  };
  Pt ground{0, 1};
  double depth = 0;  // how far below the joint the symbol reaches
  if (hx && hy && hr) {  // fixed: a wall on the side away from its members
    const Pt away = away_from(directions);
    ground = std::fabs(away.y) >= std::fabs(away.x)
                 ? Pt{0, away.y < 0 ? -1.0 : 1.0}
                 : Pt{away.x < 0 ? -1.0 : 1.0, 0};
    body = hatch(0), depth = 7;
  } else if (hx && hy) {  // pinned
    // The ends of its hatch line (16 across, 16 down) stand 45 degrees off
    // the vertical, 22.6 from the joint; 7 more keep a member 3 clear.
    ground = ground_side(directions, true, true, 52 * kPi / 180);
    body =
        "<polygon points=\"0,0 -10,16 10,16\" class=\"support\"/>" + hatch(16);
    depth = 23;
  } else if (hr && (hx || hy)) {  // clamped, sliding on rollers
    // Its hatch line (16 across, 11 down) stands 55 degrees off.
    ground = ground_side(directions, hy, hx, kPi / 3);
    body =
        "<rect x=\"-12\" y=\"-3\" width=\"24\" height=\"7\" class=\"support\"/>"
        "<circle cx=\"-6\" cy=\"7.5\" r=\"3\" class=\"support\"/>"
        "<circle cx=\"6\" cy=\"7.5\" r=\"3\" class=\"support\"/>" +
        hatch(11);
    depth = 18;
  } else if (hx || hy) {  // roller: held across, free along the ground
    // Its hatch line (16 across, 20 down) stands 39 degrees off.
    ground = ground_side(directions, hy, hx, 46 * kPi / 180);
    body =
        "<polygon points=\"0,0 -10,13 10,13\" class=\"support\"/>"
        "<circle cx=\"-5.5\" cy=\"16.5\" r=\"3\" class=\"support\"/>"
        "<circle cx=\"5.5\" cy=\"16.5\" r=\"3\" class=\"support\"/>" +
        hatch(20);
    depth = 27;
  } else {  // rotation held only
    svg.raw("<rect x=\"" + num(q.x - 7) + "\" y=\"" + num(q.y - 7) +
            "\" width=\"14\" height=\"14\" class=\"support\"/>\n");
    return {q.x - 8, q.y - 8, q.x + 8, q.y + 8};
  }
  svg.placed(q, rotation(ground), body);
  // The symbol spans 17 either side across the ground and `depth` into it.
  const Pt far = q + depth * ground, across = turned(ground);
  const Pt a = q + 17.0 * across, b = far - 17.0 * across;
  return {std::min(a.x, b.x) - 3, std::min(a.y, b.y) - 3,
          std::max(a.x, b.x) + 3, std::max(a.y, b.y) + 3};
}

void supports(Document& svg, Panel& p, const Context& c) {
  for (int j = 1; j <= static_cast<int>(c.frame.joints.size()); ++j) {
    const Joint& joint = c.frame.joint(j);
    const Pt q = p.at(joint.x, joint.y);
    const auto directions = member_directions(p, c, j);
    if (c.support(j))
      p.labels.avoid(support(
          svg, q, {c.held(j, 0), c.held(j, 1), c.held(j, 2)}, directions));
  }
}

// The members' first stretch from each joint, kept clear so that a number
// stands between the members rather than on one.
void keep_members_clear(Panel& p, const Context& c) {
  for (int j = 1; j <= static_cast<int>(c.frame.joints.size()); ++j) {
    const Joint& joint = c.frame.joint(j);
    const Pt q = p.at(joint.x, joint.y);
    for (const Pt& d : member_directions(p, c, j))
      for (double t = 4; t <= 20; t += 4) {
        const Pt r = q + t * d;
        p.labels.avoid({r.x - 2, r.y - 2, r.x + 2, r.y + 2});
      }
  }
}

// Each joint's number, beside it and first between the members and the
// ground; and its ties, the directions that share another joint's unknown,
// drawn as a line to that joint and said in words.
void numbers_and_ties(Document& svg, Panel& p, const Context& c) {
  for (int j = 1; j <= static_cast<int>(c.frame.joints.size()); ++j) {
    const Joint& joint = c.frame.joint(j);
    const Pt q = p.at(joint.x, joint.y);
    const Pt away = away_from(member_directions(p, c, j));
    const Pt side = turned(away);
    Label number = p.labels.make(kJointNumber, 0, std::to_string(j), "jointno");
    page::spots_all_round(number, q, away);
    p.labels.want(number);

    std::map<int, std::string> ties;
    const char* names[3] = {"x", "y", "r"};
    for (int d = 0; d < 3; ++d)
      if (joint.code[d] > 1 &&
          joint.code[d] <= static_cast<int>(c.frame.joints.size()))
        ties[joint.code[d]] +=
            (ties[joint.code[d]].empty() ? "" : " ") + std::string(names[d]);
    for (const auto& [other, dirs] : ties) {
      const Joint& o = c.frame.joint(other);
      const Pt r = p.at(o.x, o.y);
      if (length(r - q) > 2) svg.line(q, r, "tie");
      Label tie = p.labels.make(kLoadNote, 0, dirs + " tied to " + std::to_string(other),
                                "tielabel");
      page::spots_around(tie, q + 8.0 * unit(away - side), unit(away - side));
      p.labels.want(tie);
    }
  }
}

void member_names(Panel& p, const Context& c) {
  for (int m = 1; m <= static_cast<int>(c.frame.members.size()); ++m) {
    const Axis a = axis(c.frame, m);
    const Pt below = -1.0 * p.dir(-a.s, a.c);
    Label name = p.labels.make(kMemberName, 0, "m" + std::to_string(m), "memberno");
    page::spots_beside(
        name, [&](double t) { return p.at(a.px(t * a.length), a.py(t * a.length)); },
        below);
    p.labels.want(name);
  }
}

// The loads, each drawn where it acts with its value beside it.
class Loads {
 public:
  Loads(Document& svg, Panel& p, const Context& c) : svg_(svg), p_(p), c_(c) {}

  void joint_load(const JointLoad& l) {
    const Joint& j = c_.frame.joint(l.joint);
    const Pt q = p_.at(j.x, j.y);
    const double comp[2] = {l.fx, l.fy};
    for (int d = 0; d < 2; ++d) {
      if (comp[d] == 0) continue;
      const Pt dir = p_.dir(d == 0 ? comp[d] : 0, d == 1 ? comp[d] : 0);
      const Pt tip = q - 5.0 * dir, tail = tip - kArrow * dir;
      svg_.arrow(tail, tip, "load");
      value_label(tail, -1.0 * dir, short_number(std::fabs(comp[d])));
    }
    if (l.m != 0) {
      svg_.couple(q, 16, l.m > 0, "load");
      value_label(q + 14.0 * unit({1, -1}), unit({1, -1}), short_number(std::fabs(l.m)));
    }
  }

  // One drawing per kind: a new kind that is not drawn fails to compile.
  void member_load(const MemberLoad& l) {
    const OnMember on(p_, c_, l);
    switch (l.kind) {
      case LoadKind::kPointForce:
        point_force(on, l);
        break;
      case LoadKind::kCouple:
        couple(on, l);
        break;
      case LoadKind::kUniform:
        spread(on, l, false);
        break;
      case LoadKind::kRising:
        spread(on, l, true);
        break;
      case LoadKind::kAxialPoint:
        axial_point(on, l);
        break;
      case LoadKind::kAxialUniform:
        axial_spread(on, l);
        break;
      case LoadKind::kImposed:
        note(on, l, pframe::load_kind(l.kind).name);
        break;
      case LoadKind::kThermal:
        note(on, l,
             "T1 " + short_number(l.t1) + ", T2 " + short_number(l.t2) + ", T0 " +
                 short_number(l.t0));
        break;
    }
  }

 private:
  static constexpr double kArrow = 38;  // a point force's length, px

  // A member load's member as its drawing sees it.
  struct OnMember {
    OnMember(const Panel& p, const Context& c, const MemberLoad& l)
        : p(p), a(axis(c.frame, l.member)), ex(p.dir(a.c, a.s)), ey(p.dir(-a.s, a.c)),
          sign(l.q < 0 ? -1 : 1), force(sign * ey), value(short_number(std::fabs(l.q))) {}
    const Panel& p;
    const Axis a;
    const Pt ex, ey;    // the page directions of local x and y
    const double sign;  // of the load's value
    const Pt force;     // the page direction of a transverse load
    const std::string value;
    Pt at(double t) const { return p.at(a.px(t), a.py(t)); }
  };

  void value_label(Pt anchor, Pt push, const std::string& text,
                   const char* cls = "loadvalue") {
    Label l = p_.labels.make(kLoadNote, 0, text, cls);
    page::spots_around(l, anchor, push);
    p_.labels.want(l);
  }

  void point_force(const OnMember& on, const MemberLoad& l) {
    const Pt tip = on.at(l.a) - 2.0 * on.force, tail = tip - kArrow * on.force;
    svg_.arrow(tail, tip, "load");
    value_label(tail, -1.0 * on.force, on.value);
  }

  void couple(const OnMember& on, const MemberLoad& l) {
    const Pt q = on.at(l.a);
    svg_.circle(q, 2.5, "loaddot");
    svg_.couple(q, 13, l.q > 0, "load");
    value_label(q + 14.0 * on.ey, on.ey, on.value);
  }

  // A transverse load from end i over a: a row of arrows under a line, the
  // same height all along or rising from nothing. Loads of one member stack
  // outward.
  void spread(const OnMember& on, const MemberLoad& l, bool rising) {
    const int level = layer_[l.member]++;
    const double gap = 4 + 26.0 * level, height = 22;
    const Pt start = on.at(0), end = on.at(l.a);
    const double span = length(end - start);
    const int count = std::max(2, static_cast<int>(span / 16) + 1);
    for (int k = 0; k < count; ++k) {
      const double t = static_cast<double>(k) / (count - 1);
      const double h = rising ? height * t : height;
      const Pt tip = start + t * (end - start) - gap * on.force;
      if (h > 3) svg_.arrow(tip - h * on.force, tip, "load thin");
    }
    const Pt t0 = start - (gap + (rising ? 0 : height)) * on.force;
    const Pt t1 = end - (gap + height) * on.force;
    svg_.line(t0, t1, "load");
    value_label((rising ? t1 : 0.5 * (t0 + t1)), -1.0 * on.force, on.value);
  }

  // Axial loads run beside the member, on its right.
  void axial_point(const OnMember& on, const MemberLoad& l) {
    const Pt tip = on.at(l.a) - 7.0 * on.ey, dir = on.sign * on.ex;
    svg_.arrow(tip - 30.0 * dir, tip, "load");
    value_label(tip - 30.0 * dir - 2.0 * on.ey, -1.0 * on.ey, on.value);
  }

  void axial_spread(const OnMember& on, const MemberLoad& l) {
    const Pt start = on.at(0) - 7.0 * on.ey, end = on.at(l.a) - 7.0 * on.ey;
    svg_.line(start, end, "load thin");
    const double span = length(end - start);
    for (double s = 14; s <= span; s += 18) {
      const Pt p0 = start + (s - 10) * on.ex, p1 = start + s * on.ex;
      if (on.sign > 0)
        svg_.arrow(p0, p1, "load thin");
      else
        svg_.arrow(p1, p0, "load thin");
    }
    value_label(0.5 * (start + end) - 2.0 * on.ey, -1.0 * on.ey, on.value);
  }

  // A load with nothing to draw, said in words at the member's middle; the
  // notes of one member stack downward.
  void note(const OnMember& on, const MemberLoad& l, const std::string& text) {
    const Pt q = on.at(0.5 * on.a.length) + 4.0 * on.ey + Pt{0, 14.0 * notes_[l.member]++};
    value_label(q, on.ey, text, "special");
  }

  Document& svg_;
  Panel& p_;
  const Context& c_;
  std::map<int, int> layer_, notes_;  // stacked per member
};

void loads(Document& svg, Panel& p, const Context& c) {
  Loads drawing(svg, p, c);
  for (const JointLoad& l : c.frame.joint_loads) drawing.joint_load(l);
  for (const MemberLoad& l : c.frame.member_loads) drawing.member_load(l);
}

Six member_displacements(const Context& c, int m, const Axis& a) {
  const Member& mem = c.frame.member(m);
  const auto& di = c.displacement.at(mem.i - 1);
  const auto& dj = c.displacement.at(mem.j - 1);
  return to_local(a, {di[0], di[1], di[2], dj[0], dj[1], dj[2]});
}

std::string sci(double value, int digits) {
  char text[40];
  std::snprintf(text, sizeof text, "%.*E", digits, value);
  return text;
}

// The deformed shape; returns the note under the panel.
std::string deformed(Document& svg, Panel& p, const Context& c) {
  std::vector<std::vector<ShapePoint>> shapes;
  double largest = 0;
  for (int m = 1; m <= static_cast<int>(c.frame.members.size()); ++m) {
    const Axis a = axis(c.frame, m);
    shapes.push_back(deflected(beam(c.frame, m), end_i(c.printed.at(m - 1)),
                               member_displacements(c, m, a)));
    for (const ShapePoint& s : shapes.back())
      largest = std::max(largest, std::hypot(s.u, s.v));
  }
  if (largest == 0) return "No displacement: the deformed shape is the frame itself";
  if (largest <= place_rounding(c.frame))
    return "Nothing moves beyond rounding (largest displacement " +
           sci(largest, 1) + "): the frame is drawn undeformed";
  const double scale = 0.1 * c.size / largest;
  for (int m = 1; m <= static_cast<int>(c.frame.members.size()); ++m) {
    const Axis a = axis(c.frame, m);
    std::vector<Pt> pts;
    for (const ShapePoint& s : shapes[m - 1])
      pts.push_back(p.at(a.px(s.x) + scale * (s.u * a.c - s.v * a.s),
                         a.py(s.x) + scale * (s.u * a.s + s.v * a.c)));
    svg.polyline(pts, "deformed");
  }
  // One line that fits its panel at any scale (%.4G and %.3E are at most 9
  // characters each here).
  char text[160];
  std::snprintf(text, sizeof text,
                "Deformed shape (blue) x %.4G: the largest displacement, "
                "%.3E, is 1/10 of the frame size",
                scale, largest);
  return text;
}

}  // namespace

void frame_panel(Document& svg, Panel& p, const Context& c) {
  members(svg, p, c, "member");
  const std::string shape = deformed(svg, p, c);
  loads(svg, p, c);
  supports(svg, p, c);
  joint_marks(svg, p, c);
  keep_members_clear(p, c);
  numbers_and_ties(svg, p, c);
  member_names(p, c);
  p.labels.place(svg);
  panel_notes(svg, p, shape);
}

}  // namespace plot
