// The first panel: the frame with its supports, joint numbers and ties, its
// loads drawn where they act, the members' names and the deformed shape.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "plot/panel.h"
#include "plot/rounding.h"
#include "drawing/values.h"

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
            "\" width=\"14\" height=\"14\" class=\"support symbol\"/>\n");
    return {q.x - 8, q.y - 8, q.x + 8, q.y + 8};
  }
  svg.placed(q, rotation(ground), body, "symbol");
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
      // The joint named first: two ties' labels near one another still say
      // whose they are.
      Label tie = p.labels.make(
          kLoadNote, 0, std::to_string(j) + ": " + dirs + " tied to " + std::to_string(other),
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
    const auto at = [&](double t) { return p.at(a.px(t * a.length), a.py(t * a.length)); };
    page::spots_beside(name, at, below);
    // Clear of the arrowheads of loads along the member, where those take
    // the places nearer it.
    const bool loaded = std::any_of(
        c.frame.member_loads.begin(), c.frame.member_loads.end(), [&](const MemberLoad& l) {
          return l.member == m && pframe::load_kind(l.kind).reach != pframe::Reach::kNowhere;
        });
    for (double t : {0.5, 0.35, 0.65})
      if (loaded)
      for (double sense : {1.0, -1.0})
        name.spots.push_back(page::beside(name, at(t), sense * below, 19));
    p.labels.want(name);
  }
}

// The loads, each drawn where it acts with its value beside it. What is
// drawn of a member load lies on its member: a position or a stretch that
// the data puts beyond the member is drawn to the member's end, and a mark
// there says how far the data reaches. So the drawing's size follows the
// frame's, never a value.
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
      arrow(tail, tip, "load");
      value_label(tail, -1.0 * dir, short_number(std::fabs(comp[d])));
    }
    if (l.m != 0) {
      p_.labels.avoid(svg_.couple(q, 16, l.m > 0, "load"));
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
  // Rounding of L in the last digit a user writes (6.3246 for sqrt(40)) is
  // no reach beyond the member; the checker excuses as much.
  static constexpr double kReachRounding = 1e-4;

  // A member load's member as its drawing sees it.
  struct OnMember {
    OnMember(const Panel& p, const Context& c, const MemberLoad& l)
        : p(p), a(axis(c.frame, l.member)), ex(p.dir(a.c, a.s)), ey(p.dir(-a.s, a.c)),
          sign(l.q < 0 ? -1 : 1), force(sign * ey), value(short_number(std::fabs(l.q))),
          // A NaN stays on the member at end i.
          reach(std::clamp(std::isnan(l.a) ? 0.0 : l.a, 0.0, a.length)),
          beyond(l.a < -kReachRounding * a.length
                     ? -1
                     : (l.a > (1 + kReachRounding) * a.length ? 1 : 0)) {}
    const Panel& p;
    const Axis a;
    const Pt ex, ey;    // the page directions of local x and y
    const double sign;  // of the load's value
    const Pt force;     // the page direction of a transverse load
    const std::string value;
    const double reach;  // the load's position, or its stretch's end, on the member
    const int beyond;    // -1 before end i, 1 past end j, 0 on the member
    Pt at(double t) const { return p.at(a.px(t), a.py(t)); }
  };

  void value_label(Pt anchor, Pt push, const std::string& text,
                   const char* cls = "loadvalue") {
    Label l = p_.labels.make(kLoadNote, 0, text, cls);
    page::spots_around(l, anchor, push);
    p_.labels.want(l);
  }

  // Every arrowhead stays visible: no label may cover it.
  void arrow(Pt tail, Pt tip, const std::string& cls) {
    p_.labels.avoid(svg_.arrow(tail, tip, cls));
  }

  // Where the data puts a load beyond its member: a mark just past the end
  // it reaches beyond (one for each end), and the value of a beside it.
  void mark_beyond(const OnMember& on, const MemberLoad& l) {
    if (on.beyond == 0) return;
    const Pt out = (on.beyond > 0 ? 1.0 : -1.0) * on.ex, across = turned(out);
    const Pt end = on.at(on.beyond > 0 ? on.a.length : 0);
    if (marked_.insert({l.member, on.beyond}).second) {
      const std::vector<Pt> mark{end + 11.0 * out, end + 4.0 * out + 4.0 * across,
                                 end + 4.0 * out - 4.0 * across};
      svg_.polygon(mark, "beyond");
      Box box{end.x, end.y, end.x, end.y};
      for (const Pt& q : mark)
        box = {std::min(box.x0, q.x), std::min(box.y0, q.y), std::max(box.x1, q.x),
               std::max(box.y1, q.y)};
      p_.labels.avoid({box.x0 - 1, box.y0 - 1, box.x1 + 1, box.y1 + 1});
    }
    Label note = p_.labels.make(
        kLoadNote, 0, "a = " + short_number(l.a) + (on.beyond > 0 ? " > L" : " < 0"),
        "beyondnote");
    page::spots_around(note, end + 12.0 * out, out);
    page::spots_all_round(note, end, out);
    p_.labels.want(note);
  }

  void point_force(const OnMember& on, const MemberLoad& l) {
    const Pt tip = on.at(on.reach) - 2.0 * on.force, tail = tip - kArrow * on.force;
    arrow(tail, tip, "load");
    value_label(tail, -1.0 * on.force, on.value);
    mark_beyond(on, l);
  }

  void couple(const OnMember& on, const MemberLoad& l) {
    const Pt q = on.at(on.reach);
    svg_.circle(q, 2.5, "loaddot");
    p_.labels.avoid(svg_.couple(q, 13, l.q > 0, "load"));
    value_label(q + 14.0 * on.ey, on.ey, on.value);
    mark_beyond(on, l);
  }

  // A transverse load from end i over a: a row of arrows under a line, the
  // same height all along or rising from nothing. Loads of one member stack
  // outward. A rising load cut at end j stands there at the height it has
  // reached, L / a of its full height.
  void spread(const OnMember& on, const MemberLoad& l, bool rising) {
    const int level = layer_[l.member]++;
    const double gap = 4 + 26.0 * level, height = 22;
    const Pt start = on.at(0), end = on.at(on.reach);
    const double reached = rising && on.beyond > 0 ? on.reach / l.a : 1;
    const double span = length(end - start);
    // One arrow every 16 px, and at least one at each end; the span is the
    // member's on the page, within the panel.
    const int count = page::whole_within(span / 16, 0, kMostArrows) + 1;
    for (int k = 0; k < std::max(2, count); ++k) {
      const double t = static_cast<double>(k) / (std::max(2, count) - 1);
      const double h = rising ? height * reached * t : height;
      const Pt tip = start + t * (end - start) - gap * on.force;
      if (h > 3) arrow(tip - h * on.force, tip, "load thin");
    }
    const Pt t0 = start - (gap + (rising ? 0 : height)) * on.force;
    const Pt t1 = end - (gap + height * reached) * on.force;
    svg_.line(t0, t1, "load");
    // Over the row, at its middle (the end of a rising one) first, then
    // further along it, where another row's arrowheads stand over that.
    Label value = p_.labels.make(kLoadNote, 0, on.value, "loadvalue");
    page::spots_around(value, rising ? t1 : 0.5 * (t0 + t1), -1.0 * on.force);
    for (double t : rising ? std::vector<double>{0.85, 0.7} : std::vector<double>{0.3, 0.7})
      page::spots_around(value, t0 + t * (t1 - t0), -1.0 * on.force);
    p_.labels.want(value);
    mark_beyond(on, l);
  }

  // Axial loads run beside the member, on its right.
  void axial_point(const OnMember& on, const MemberLoad& l) {
    const Pt tip = on.at(on.reach) - 7.0 * on.ey, dir = on.sign * on.ex;
    arrow(tip - 30.0 * dir, tip, "load");
    value_label(tip - 30.0 * dir - 2.0 * on.ey, -1.0 * on.ey, on.value);
    mark_beyond(on, l);
  }

  void axial_spread(const OnMember& on, const MemberLoad& l) {
    const Pt start = on.at(0) - 7.0 * on.ey, end = on.at(on.reach) - 7.0 * on.ey;
    svg_.line(start, end, "load thin");
    // An arrow of 10 px ending every 18 px from 14 px on, within the span.
    const double span = length(end - start);
    const int count = span < 14 ? 0 : page::whole_within((span - 14) / 18, 0, kMostArrows) + 1;
    for (int k = 0; k < count; ++k) {
      const double s = 14 + 18.0 * k;
      const Pt p0 = start + (s - 10) * on.ex, p1 = start + s * on.ex;
      if (on.sign > 0)
        arrow(p0, p1, "load thin");
      else
        arrow(p1, p0, "load thin");
    }
    value_label(0.5 * (start + end) - 2.0 * on.ey, -1.0 * on.ey, on.value);
    mark_beyond(on, l);
  }

  // A load with nothing to draw, said in words at the member's middle; the
  // notes of one member stack downward.
  void note(const OnMember& on, const MemberLoad& l, const std::string& text) {
    const Pt q = on.at(0.5 * on.a.length) + 4.0 * on.ey + Pt{0, 14.0 * notes_[l.member]++};
    value_label(q, on.ey, text, "special");
  }

  // More arrows than a member's length on the page holds at 16 px apart:
  // a bound that no member within its panel reaches.
  static constexpr int kMostArrows = 200;

  Document& svg_;
  Panel& p_;
  const Context& c_;
  std::map<int, int> layer_, notes_;  // stacked per member
  std::set<std::pair<int, int>> marked_;  // (member, end) marked beyond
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
  joint_marks(svg, p, c, true);
  keep_members_clear(p, c);
  numbers_and_ties(svg, p, c);
  member_names(p, c);
  p.labels.place(svg);
  panel_notes(svg, p, shape);
}

}  // namespace plot
