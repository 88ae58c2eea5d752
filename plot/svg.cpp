#include "plot/svg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "plot/rounding.h"

namespace plot {

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Pt {
  double x, y;
};
Pt operator+(Pt a, Pt b) { return {a.x + b.x, a.y + b.y}; }
Pt operator-(Pt a, Pt b) { return {a.x - b.x, a.y - b.y}; }
Pt operator*(double k, Pt a) { return {k * a.x, k * a.y}; }
double length(Pt a) { return std::hypot(a.x, a.y); }
Pt unit(Pt a) {
  const double l = length(a);
  return l > 0 ? Pt{a.x / l, a.y / l} : Pt{0, 1};
}
Pt turned(Pt a) { return {-a.y, a.x}; }  // a quarter turn on the page

std::string num(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", std::fabs(v) < 0.05 ? 0.0 : v);
  return text;
}

std::string escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

struct Box {
  double x0, y0, x1, y1;
  bool overlaps(const Box& o) const {
    return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1;
  }
};

class Svg {
 public:
  std::string out;

  void line(Pt a, Pt b, const std::string& cls) {
    out += "<line x1=\"" + num(a.x) + "\" y1=\"" + num(a.y) + "\" x2=\"" +
           num(b.x) + "\" y2=\"" + num(b.y) + "\" class=\"" + cls + "\"/>\n";
  }
  void poly(const char* kind, const std::vector<Pt>& pts,
            const std::string& cls) {
    out += std::string("<") + kind + " points=\"";
    for (std::size_t k = 0; k < pts.size(); ++k)
      out += (k ? " " : "") + num(pts[k].x) + "," + num(pts[k].y);
    out += "\" class=\"" + cls + "\"/>\n";
  }
  void circle(Pt c, double r, const std::string& cls) {
    out += "<circle cx=\"" + num(c.x) + "\" cy=\"" + num(c.y) + "\" r=\"" +
           num(r) + "\" class=\"" + cls + "\"/>\n";
  }
  void path(const std::string& d, const std::string& cls) {
    out += "<path d=\"" + d + "\" class=\"" + cls + "\"/>\n";
  }
  void text(Pt p, const std::string& s, const std::string& cls,
            const char* anchor = "middle") {
    out += "<text x=\"" + num(p.x) + "\" y=\"" + num(p.y) +
           "\" text-anchor=\"" + anchor + "\" class=\"" + cls + "\">" +
           escaped(s) + "</text>\n";
  }
  void arrow(Pt tail, Pt tip, const std::string& cls) {
    out += "<line x1=\"" + num(tail.x) + "\" y1=\"" + num(tail.y) + "\" x2=\"" +
           num(tip.x) + "\" y2=\"" + num(tip.y) + "\" class=\"" + cls +
           "\" marker-end=\"url(#head)\"/>\n";
  }
  // A curved arrow around c: anticlockwise on the page for a positive sense.
  void couple(Pt c, double r, bool anticlockwise, const std::string& cls) {
    const double a0 = anticlockwise ? -0.75 * kPi : 0.75 * kPi;
    const double a1 = anticlockwise ? 0.75 * kPi : -0.75 * kPi;
    // Page y points down: an anticlockwise turn is a decreasing page angle.
    const Pt p0{c.x + r * std::cos(a0), c.y - r * std::sin(a0)};
    const Pt p1{c.x + r * std::cos(a1), c.y - r * std::sin(a1)};
    out += "<path d=\"M" + num(p0.x) + "," + num(p0.y) + " A" + num(r) + "," +
           num(r) + " 0 1 " + (anticlockwise ? "0 " : "1 ") + num(p1.x) + "," +
           num(p1.y) + "\" class=\"" + cls + "\" marker-end=\"url(#head)\"/>\n";
  }
};

// Labels compete for room: where they would overlap, the lower rank wins and
// the loser is left out (and counted), never drawn on top of another.
enum Rank {
  kJointNumber,
  kLoadNote,    // load values, ties, imposed displacements and temperatures
  kKeyValue,    // a diagram's largest and smallest value, values at supports
  kOtherValue,  // the other end values and extremes
  kMemberName,
  kRanks
};

double font_size(const std::string& cls) {
  if (cls == "value") return 10.5;
  if (cls == "title") return 13;
  if (cls == "heading") return 16;
  if (cls == "warning") return 12;
  return 11;
}

// The advance of a text in the fonts the style asks for (DejaVu Sans, in em),
// a little generous for the letters, which the labels rarely use.
double text_width(const std::string& text, const std::string& cls) {
  const bool bold = cls == "jointno" || cls == "title" || cls == "heading" ||
                    cls == "warning";
  double em = 0;
  for (char ch : text) {
    if (ch >= '0' && ch <= '9')
      em += bold ? 0.696 : 0.637;
    else if (ch == '.' || ch == ',' || ch == ' ')
      em += bold ? 0.38 : 0.318;
    else if (ch == '-')
      em += bold ? 0.416 : 0.361;
    else if (ch == 'm' || ch == 'w' || ch == 'M' || ch == 'W')
      em += bold ? 1.1 : 1.0;
    else
      em += bold ? 0.86 : 0.79;
  }
  return em * font_size(cls);
}

// A text's box is 1.17 em high, its baseline 0.93 em below the top.
constexpr double kTextHeight = 1.17, kBaseline = 0.345;  // below the middle

struct Label {
  int rank = kOtherValue;
  double weight = 0;  // the larger first within a rank
  std::string text, cls;
  double w = 0, h = 0;
  std::vector<Pt> spots;  // centres to try, the best first
};

// One panel: a page rectangle, the model's place in it, and its labels.
struct Panel {
  double x = 0, y = 0, w = 0, h = 0;
  double k = 1, ox = 0, oy = 0;  // page = (ox + k x, oy - k y)
  std::vector<Box> taken;        // placed labels and the symbols they avoid
  std::vector<Label> labels;
  int left_out = 0;

  Pt at(double mx, double my) const { return {ox + k * mx, oy - k * my}; }
  Pt dir(double vx, double vy) const { return unit({vx, -vy}); }

  Label make(int rank, double weight, const std::string& text,
             const std::string& cls) const {
    Label l;
    l.rank = rank, l.weight = weight, l.text = text, l.cls = cls;
    l.w = text_width(text, cls) + 2;
    l.h = kTextHeight * font_size(cls) + 1;
    return l;
  }
  // The centre that puts the label beside `p`, `gap` away in direction push.
  static Pt beside(const Label& l, Pt p, Pt push, double gap) {
    return p + (0.5 * l.w * std::fabs(push.x) + 0.5 * l.h * std::fabs(push.y) +
                gap) *
                   push;
  }
  // Beside p, then further out and shifted either way across the push.
  static void around(Label& l, Pt p, Pt push) {
    const Pt across = turned(push);
    for (double gap : {2.0, 10.0, 20.0})
      for (double shift : {0.0, 12.0, -12.0, 24.0, -24.0})
        l.spots.push_back(beside(l, p + shift * across, push, gap));
  }
  void want(Label l) { labels.push_back(std::move(l)); }

  bool fits(const Box& b) const {
    return b.x0 >= x + 2 && b.x1 <= x + w - 2 && b.y0 >= y + 26 &&
           b.y1 <= y + h - 40 &&
           std::none_of(taken.begin(), taken.end(),
                        [&](const Box& o) { return o.overlaps(b); });
  }
  void place(Svg& svg) {
    std::stable_sort(labels.begin(), labels.end(),
                     [](const Label& a, const Label& b) {
                       return a.rank != b.rank ? a.rank < b.rank
                                               : a.weight > b.weight;
                     });
    for (const Label& l : labels) {
      bool placed = false;
      for (const Pt& c : l.spots) {
        const Box b{c.x - l.w / 2, c.y - l.h / 2, c.x + l.w / 2,
                    c.y + l.h / 2};
        if (!fits(b)) continue;
        taken.push_back(b);
        svg.text({c.x, c.y + kBaseline * font_size(l.cls)}, l.text, l.cls);
        placed = true;
        break;
      }
      if (!placed) ++left_out;
    }
    labels.clear();
  }
};

struct Context {
  const Frame& frame;
  const std::vector<std::array<double, 3>>& displacement;
  const std::vector<Six>& printed;
  double xmin = 0, xmax = 0, ymin = 0, ymax = 0, size = 1;
  std::vector<std::array<int, 3>> eq;  // equation numbers, 0 = held
  const Solution* exact = nullptr;     // double precision, where solved
  bool held(int joint, int d) const { return eq.at(joint - 1)[d] == 0; }
  bool support(int joint) const {
    return held(joint, 0) || held(joint, 1) || held(joint, 2);
  }
  bool clamp(int joint) const {
    return held(joint, 0) && held(joint, 1) && held(joint, 2);
  }
};

void fit(Panel& p, const Context& c) {
  const double left = 95, right = 95, top = 100, bottom = 85;
  const double cw = p.w - left - right, ch = p.h - top - bottom;
  const double bw = c.xmax - c.xmin, bh = c.ymax - c.ymin;
  p.k = std::min(bw > 0 ? cw / bw : 1e300, bh > 0 ? ch / bh : 1e300);
  if (p.k > 1e299) p.k = 1;
  p.ox = p.x + left + (cw - p.k * bw) / 2 - p.k * c.xmin;
  p.oy = p.y + top + (ch + p.k * bh) / 2 + p.k * c.ymin;
}

void panel_frame(Svg& svg, Panel& p, const std::string& title) {
  svg.out += "<rect x=\"" + num(p.x) + "\" y=\"" + num(p.y) + "\" width=\"" +
             num(p.w) + "\" height=\"" + num(p.h) + "\" class=\"panel\"/>\n";
  svg.text({p.x + 12, p.y + 20}, title, "title", "start");
}

// The notes under a panel: its own, and how many labels found no room.
void panel_notes(Svg& svg, const Panel& p, const std::string& note) {
  svg.text({p.x + 12, p.y + p.h - 12}, note, "note", "start");
  if (p.left_out > 0)
    svg.text({p.x + 12, p.y + p.h - 27},
             std::to_string(p.left_out) +
                 (p.left_out == 1 ? " label" : " labels") +
                 " left out where labels would overlap",
             "note", "start");
}

void members(Svg& svg, const Panel& p, const Context& c,
             const std::string& cls) {
  for (const Member& m : c.frame.members) {
    const Joint& a = c.frame.joint(m.i);
    const Joint& b = c.frame.joint(m.j);
    svg.line(p.at(a.x, a.y), p.at(b.x, b.y), cls);
  }
}

// The page directions of the members that meet at a joint.
std::vector<Pt> member_directions(const Panel& p, const Context& c,
                                  int joint) {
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
Box support(Svg& svg, Pt q, const std::array<bool, 3>& held,
            const std::vector<Pt>& directions) {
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
    svg.out += "<rect x=\"" + num(q.x - 7) + "\" y=\"" + num(q.y - 7) +
               "\" width=\"14\" height=\"14\" class=\"support\"/>\n";
    return {q.x - 8, q.y - 8, q.x + 8, q.y + 8};
  }
  svg.out += "<g transform=\"translate(" + num(q.x) + "," + num(q.y) +
             ") rotate(" + num(rotation(ground)) + ")\">" + body + "</g>\n";
  // The symbol spans 17 either side across the ground and `depth` into it.
  const Pt far = q + depth * ground, across = turned(ground);
  const Pt a = q + 17.0 * across, b = far - 17.0 * across;
  return {std::min(a.x, b.x) - 3, std::min(a.y, b.y) - 3,
          std::max(a.x, b.x) + 3, std::max(a.y, b.y) + 3};
}

// Joint circles, except at a clamp: a circle there would read as a hinge.
void joint_marks(Svg& svg, Panel& p, const Context& c) {
  for (int j = 1; j <= static_cast<int>(c.frame.joints.size()); ++j) {
    const Joint& joint = c.frame.joint(j);
    const Pt q = p.at(joint.x, joint.y);
    if (c.clamp(j))
      svg.circle(q, 2.2, "fixedjoint");
    else
      svg.circle(q, 3.5, "joint");
    p.taken.push_back({q.x - 4, q.y - 4, q.x + 4, q.y + 4});
  }
}

void supports_and_numbers(Svg& svg, Panel& p, const Context& c) {
  for (int j = 1; j <= static_cast<int>(c.frame.joints.size()); ++j) {
    const Joint& joint = c.frame.joint(j);
    const Pt q = p.at(joint.x, joint.y);
    const auto directions = member_directions(p, c, j);
    if (c.support(j))
      p.taken.push_back(support(
          svg, q, {c.held(j, 0), c.held(j, 1), c.held(j, 2)}, directions));
  }
  joint_marks(svg, p, c);
  // The members' first stretch from each joint, so that a number stands
  // between the members rather than on one.
  for (int j = 1; j <= static_cast<int>(c.frame.joints.size()); ++j) {
    const Joint& joint = c.frame.joint(j);
    const Pt q = p.at(joint.x, joint.y);
    for (const Pt& d : member_directions(p, c, j))
      for (double t = 4; t <= 20; t += 4) {
        const Pt r = q + t * d;
        p.taken.push_back({r.x - 2, r.y - 2, r.x + 2, r.y + 2});
      }
  }
  for (int j = 1; j <= static_cast<int>(c.frame.joints.size()); ++j) {
    const Joint& joint = c.frame.joint(j);
    const Pt q = p.at(joint.x, joint.y);
    const Pt away = away_from(member_directions(p, c, j));
    const Pt side = turned(away);
    // Beside the joint, first between the members and the ground, then all
    // round, then further out.
    Label number = p.make(kJointNumber, 0, std::to_string(j), "jointno");
    const Pt ways[] = {unit(away + side), unit(away - side), away,
                       unit(-1.0 * away + side), unit(-1.0 * away - side),
                       side, -1.0 * side, -1.0 * away};
    for (double gap : {4.0, 10.0, 18.0, 28.0})
      for (const Pt& way : ways)
        number.spots.push_back(Panel::beside(number, q, way, gap));
    p.want(number);

    // Ties: directions that share another joint's unknown.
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
      Label tie = p.make(kLoadNote, 0, dirs + " tied to " + std::to_string(other),
                         "tielabel");
      Panel::around(tie, q + 8.0 * unit(away - side), unit(away - side));
      p.want(tie);
    }
  }
}

void member_names(Panel& p, const Context& c) {
  for (int m = 1; m <= static_cast<int>(c.frame.members.size()); ++m) {
    const Axis a = axis(c.frame, m);
    const Pt below = -1.0 * p.dir(-a.s, a.c);
    Label name = p.make(kMemberName, 0, "m" + std::to_string(m), "memberno");
    for (double gap : {3.0, 11.0})
      for (double t : {0.35, 0.5, 0.65, 0.2, 0.8})
        for (double sense : {1.0, -1.0}) {
          const Pt on = p.at(a.px(t * a.length), a.py(t * a.length));
          name.spots.push_back(Panel::beside(name, on, sense * below, gap));
        }
    p.want(name);
  }
}

// Joint loads and member loads, each drawn where it acts.
void loads(Svg& svg, Panel& p, const Context& c) {
  const double arrow = 38;
  auto value_label = [&](Pt anchor, Pt push, const std::string& text,
                         const char* cls = "loadvalue") {
    Label l = p.make(kLoadNote, 0, text, cls);
    Panel::around(l, anchor, push);
    p.want(l);
  };
  for (const JointLoad& l : c.frame.joint_loads) {
    const Joint& j = c.frame.joint(l.joint);
    const Pt q = p.at(j.x, j.y);
    const double comp[2] = {l.fx, l.fy};
    for (int d = 0; d < 2; ++d) {
      if (comp[d] == 0) continue;
      const Pt dir = p.dir(d == 0 ? comp[d] : 0, d == 1 ? comp[d] : 0);
      const Pt tip = q - 5.0 * dir, tail = tip - arrow * dir;
      svg.arrow(tail, tip, "load");
      value_label(tail, -1.0 * dir, short_number(std::fabs(comp[d])));
    }
    if (l.m != 0) {
      svg.couple(q, 16, l.m > 0, "load");
      value_label(q + 14.0 * unit({1, -1}), unit({1, -1}),
                  short_number(std::fabs(l.m)));
    }
  }

  std::map<int, int> layer, notes;  // stacked per member
  for (const MemberLoad& l : c.frame.member_loads) {
    const Axis a = axis(c.frame, l.member);
    const Pt ex = p.dir(a.c, a.s), ey = p.dir(-a.s, a.c);
    auto on = [&](double t) { return p.at(a.px(t), a.py(t)); };
    const double sign = l.q < 0 ? -1 : 1;
    const Pt force = sign * ey;  // page direction of a transverse load
    const std::string value = short_number(std::fabs(l.q));
    switch (l.kind) {
      case LoadKind::kCouple: {
        const Pt q = on(l.a);
        svg.circle(q, 2.5, "loaddot");
        svg.couple(q, 13, l.q > 0, "load");
        value_label(q + 14.0 * ey, ey, value);
        break;
      }
      case LoadKind::kUniform:
      case LoadKind::kRising: {
        const int level = layer[l.member]++;
        const double gap = 4 + 26.0 * level, height = 22;
        const Pt start = on(0), end = on(l.a);
        const double span = length(end - start);
        const int count = std::max(2, static_cast<int>(span / 16) + 1);
        for (int k = 0; k < count; ++k) {
          const double t = static_cast<double>(k) / (count - 1);
          const double h = l.kind == LoadKind::kRising ? height * t : height;
          const Pt tip = start + t * (end - start) - gap * force;
          if (h > 3) svg.arrow(tip - h * force, tip, "load thin");
        }
        const Pt t0 = start - (gap + (l.kind == LoadKind::kRising ? 0 : height)) * force;
        const Pt t1 = end - (gap + height) * force;
        svg.line(t0, t1, "load");
        value_label((l.kind == LoadKind::kRising ? t1 : 0.5 * (t0 + t1)), -1.0 * force,
                    value);
        break;
      }
      case LoadKind::kAxialPoint: {
        // Axial loads run beside the member, on its right.
        const Pt tip = on(l.a) - 7.0 * ey, dir = sign * ex;
        svg.arrow(tip - 30.0 * dir, tip, "load");
        value_label(tip - 30.0 * dir - 2.0 * ey, -1.0 * ey, value);
        break;
      }
      case LoadKind::kAxialUniform: {
        const Pt start = on(0) - 7.0 * ey, end = on(l.a) - 7.0 * ey;
        svg.line(start, end, "load thin");
        const double span = length(end - start);
        for (double s = 14; s <= span; s += 18) {
          const Pt p0 = start + (s - 10) * ex, p1 = start + s * ex;
          if (sign > 0)
            svg.arrow(p0, p1, "load thin");
          else
            svg.arrow(p1, p0, "load thin");
        }
        value_label(0.5 * (start + end) - 2.0 * ey, -1.0 * ey, value);
        break;
      }
      case LoadKind::kImposed: {
        const Pt q = on(0.5 * a.length) + 4.0 * ey +
                     Pt{0, 14.0 * notes[l.member]++};
        value_label(q, ey, "imposed end displacements", "special");
        break;
      }
      case LoadKind::kThermal: {
        const Pt q = on(0.5 * a.length) + 4.0 * ey +
                     Pt{0, 14.0 * notes[l.member]++};
        value_label(q, ey,
                    "T1 " + short_number(l.t1) + ", T2 " + short_number(l.t2) +
                        ", T0 " + short_number(l.t0),
                    "special");
        break;
      }
      case LoadKind::kPointForce: {
        const Pt tip = on(l.a) - 2.0 * force, tail = tip - arrow * force;
        svg.arrow(tail, tip, "load");
        value_label(tail, -1.0 * force, value);
        break;
      }
    }
  }
}

// Of two extremes close together with nearly the same value (a small rise
// just past a jump) only the larger is labelled.
std::vector<Extreme> shown(std::vector<Extreme> all, double length,
                           double largest) {
  std::vector<Extreme> out;
  for (const Extreme& e : all) {
    if (!out.empty() && std::fabs(e.x - out.back().x) < 0.05 * length &&
        std::fabs(std::fabs(e.value) - std::fabs(out.back().value)) <
            0.03 * largest) {
      if (std::fabs(e.value) > std::fabs(out.back().value)) out.back() = e;
      continue;
    }
    out.push_back(e);
  }
  return out;
}

std::array<double, 3> end_i(const Six& printed) {
  const Six f = local_from_printed(printed);
  return {f[0], f[1], f[2]};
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
std::string deformed(Svg& svg, Panel& p, const Context& c) {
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
    svg.poly("polyline", pts, "deformed");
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

// A diagram that the double-precision solution finds zero along every
// member (within kForceRounding of the checker's scale for it), and of which
// pframe prints nothing beyond one unit of its tables' last digit, is
// rounding: a statically determinate frame under a temperature change
// carries nothing, yet an inclined cantilever under a gradient is left with
// shears of 1E-04 and a moment of 7E-04 that the load's own forces do not
// account for (the member's axial stiffness does).
bool exactly_zero(const Context& c, const std::vector<Beam>& beams,
                  const std::vector<std::vector<Station>>& st,
                  Quantity quantity, double largest_printed) {
  if (c.exact == nullptr || largest_printed >= 1.5 * kForceResolution)
    return false;
  const Scales s = scales(c.frame, *c.exact);
  const double scale = quantity == Quantity::kM ? s.moment : s.force;
  double largest = 0;
  for (std::size_t m = 0; m < beams.size(); ++m)
    for (const Station& at : st[m])
      largest = std::max(
          largest, std::fabs(value(section(beams[m], end_i(c.exact->printed[m]),
                                           at.x, at.side),
                                   quantity)));
  return largest <= kForceRounding * scale;
}

// One internal-force diagram over every member.
void diagram(Svg& svg, Panel& p, const Context& c, Quantity quantity) {
  const int count = static_cast<int>(c.frame.members.size());
  std::vector<Beam> beams;
  std::vector<std::vector<Station>> st(count);
  std::vector<std::vector<double>> values(count);
  double largest = 0, highest = 0, lowest = 0;
  for (int m = 1; m <= count; ++m) {
    beams.push_back(beam(c.frame, m));
    st[m - 1] = stations(beams.back());
    for (const Station& s : st[m - 1]) {
      const double v = value(
          section(beams.back(), end_i(c.printed[m - 1]), s.x, s.side),
          quantity);
      values[m - 1].push_back(v);
      largest = std::max(largest, std::fabs(v));
      highest = std::max(highest, v), lowest = std::min(lowest, v);
    }
  }
  const bool moment = quantity == Quantity::kM;
  const char* name = moment ? "M" : (quantity == Quantity::kN ? "N" : "Q");
  const double rounding =
      kForceRounding * force_scale(c.frame) * (moment ? c.size : 1.0);
  members(svg, p, c, "ghost");
  if (largest <= rounding || exactly_zero(c, beams, st, quantity, largest)) {
    joint_marks(svg, p, c);
    panel_notes(svg, p,
                std::string(name) + " is zero along every member" +
                    (largest == 0 ? "" : " (to rounding)"));
    return;
  }
  const double frame_px = c.size * p.k;
  const double ordinate = std::clamp(0.14 * frame_px, 20.0, 55.0) / largest;
  auto text_of = [&](double v) {
    return fixed(moment ? std::fabs(v) : v, pframe::kEndForceField.digits);
  };
  const std::string zero_text = text_of(0);
  const std::string top_text = text_of(highest), bottom_text = text_of(lowest);
  const int at = moment ? 2 : (quantity == Quantity::kN ? 0 : 1);

  // A value two members share at a joint is written once, by the member
  // with the lower number.
  std::map<std::pair<int, std::string>, int> first_at;  // (joint, text)
  for (int m = 1; m <= count; ++m) {
    const Member& mem = c.frame.member(m);
    for (int e = 0; e < 2; ++e)
      first_at.emplace(std::pair(e ? mem.j : mem.i,
                                 text_of(c.printed[m - 1][at + 3 * e])),
                       m);
  }

  for (int m = 1; m <= count; ++m) {
    const Axis a = axis(c.frame, m);
    const Member& mem = c.frame.member(m);
    // Positive N and Q to the member's left (local y); M to its tension side.
    const Pt up = (moment ? -1.0 : 1.0) * p.dir(-a.s, a.c);
    auto base = [&](double x) { return p.at(a.px(x), a.py(x)); };
    const auto& v = values[m - 1];
    const auto& s = st[m - 1];
    std::vector<Pt> outline;
    for (std::size_t k = 0; k < s.size(); ++k)
      outline.push_back(base(s[k].x) + (v[k] * ordinate) * up);

    // Filled pieces of one sign, split where the value crosses zero.
    std::vector<Pt> piece{base(0)};
    int piece_sign = 0;
    auto close_piece = [&](Pt at_axis) {
      piece.push_back(at_axis);
      if (piece.size() > 3 && piece_sign != 0)
        svg.poly(
            "polygon", piece,
            moment ? "fill-m" : (piece_sign > 0 ? "fill-pos" : "fill-neg"));
      piece.assign(1, at_axis);
      piece_sign = 0;
    };
    for (std::size_t k = 0; k < s.size(); ++k) {
      const int sg = v[k] > 0 ? 1 : (v[k] < 0 ? -1 : 0);
      if (sg != 0 && piece_sign != 0 && sg != piece_sign) {
        const double t = v[k - 1] / (v[k - 1] - v[k]);
        const double x0 = s[k - 1].x + t * (s[k].x - s[k - 1].x);
        close_piece(base(x0));
      }
      if (sg != 0) piece_sign = sg;
      piece.push_back(outline[k]);
    }
    close_piece(base(a.length));
    svg.poly("polyline", outline, moment ? "line-m" : "line-d");

    const Six& pr = c.printed[m - 1];
    const std::array<double, 3> fi = end_i(pr);
    auto drawn_at = [&](double x) {  // the outline's point at x
      const double val = value(section(beams[m - 1], fi, x), quantity);
      return std::pair(base(x) + (val * ordinate) * up,
                       (val < 0 ? -1.0 : 1.0) * up);
    };
    auto rank_of = [&](const std::string& text, bool at_support) {
      return text == top_text || text == bottom_text || at_support
                 ? kKeyValue
                 : kOtherValue;
    };
    const Pt along = p.dir(a.c, a.s);
    const double span_px = a.length * p.k;

    // Values at the ends (as printed) and at each extreme.
    const double ends[2] = {pr[at], pr[at + 3]};
    const std::string text_i = text_of(ends[0]);
    const bool constant =
        text_i == text_of(ends[1]) &&
        std::all_of(v.begin(), v.end(), [&](double x) {
          return std::fabs(x - v[0]) <= 1e-9 * largest;
        });
    if (constant && text_i != zero_text) {  // one label says it all
      Label l = p.make(rank_of(text_i, false), std::fabs(v[0]), text_i,
                       "value");
      for (double gap : {3.0, 15.0})
        for (double t : {0.5, 0.3, 0.7, 0.15, 0.85}) {
          const auto [q, out] = drawn_at(t * a.length);
          l.spots.push_back(Panel::beside(l, q, out, gap));
        }
      // Where the outside has no room: across the member from the diagram.
      for (double t : {0.5, 0.3, 0.7}) {
        const auto [q, out] = drawn_at(t * a.length);
        l.spots.push_back(Panel::beside(l, base(t * a.length), -1.0 * out, 3));
      }
      p.want(l);
    }
    for (int e = 0; e < 2 && !constant; ++e) {
      const std::string text = text_of(ends[e]);
      const int joint = e ? mem.j : mem.i;
      if (text == zero_text || first_at.at({joint, text}) != m) continue;
      Label l = p.make(rank_of(text, c.support(joint)), std::fabs(ends[e]),
                       text, "value");
      // Inside the span, near the end: the label's extent along the member
      // from the end inward, no further than the middle.
      const double extent =
          0.5 * l.w * std::fabs(along.x) + 0.5 * l.h * std::fabs(along.y);
      std::vector<double> offsets;
      for (double o = extent + 2; o <= std::max(extent + 2, 0.5 * span_px);
           o += 6)
        offsets.push_back(o);
      if (offsets.front() + extent > span_px) offsets = {0.5 * span_px};
      for (double gap : {3.0, 15.0, 27.0})
        for (double o : offsets) {
          const double x = (e ? span_px - o : o) / p.k;
          const auto [q, out] = drawn_at(x);
          l.spots.push_back(Panel::beside(l, q, out, gap));
        }
      for (double o : offsets) {
        const double x = (e ? span_px - o : o) / p.k;
        l.spots.push_back(
            Panel::beside(l, base(x), -1.0 * drawn_at(x).second, 3));
      }
      p.want(l);
    }
    std::vector<std::string> labelled;  // the member's values written
    for (const Extreme& x : shown(extremes(beams[m - 1], fi, quantity),
                                  a.length, largest)) {
      const std::string text = text_of(x.value);
      labelled.push_back(text);
      const Pt out = (x.value < 0 ? -1.0 : 1.0) * up;
      const Pt q = base(x.x) + (x.value * ordinate) * up;
      svg.circle(q, 2, "peak");
      Label l = p.make(rank_of(text, false), std::fabs(x.value), text, "value");
      Panel::around(l, q, out);
      l.spots.push_back(Panel::beside(l, base(x.x), -1.0 * out, 3));
      p.want(l);
    }
    // Both sides of each jump inside the span: of Q at a point force, of M
    // at a couple, of N at an axial point force. The shear either side of a
    // point load is what a beam is checked for, and neither side need be an
    // extreme. A side that reads as an end value or an extreme of the member
    // (a constant stretch up to the jump) is written there already.
    const LoadKind jump = moment ? LoadKind::kCouple
                            : (quantity == Quantity::kN ? LoadKind::kAxialPoint
                                                        : LoadKind::kPointForce);
    for (const MemberLoad& load : beams[m - 1].loads) {
      if (load.kind != jump || !(load.a > 0 && load.a < a.length)) continue;
      for (const Side side : {Side::kLeft, Side::kRight}) {
        const double val =
            value(section(beams[m - 1], fi, load.a, side), quantity);
        const std::string text = text_of(val);
        if (text == zero_text || text == text_i || text == text_of(ends[1]) ||
            std::find(labelled.begin(), labelled.end(), text) !=
                labelled.end())
          continue;
        labelled.push_back(text);
        const Pt out = (val < 0 ? -1.0 : 1.0) * up;
        const Pt q = base(load.a) + (val * ordinate) * up;
        const Pt away = (side == Side::kLeft ? -1.0 : 1.0) * along;
        Label l = p.make(rank_of(text, false), std::fabs(val), text, "value");
        // Beside the corner, on its own side of the jump.
        const double half =
            0.5 * l.w * std::fabs(along.x) + 0.5 * l.h * std::fabs(along.y);
        for (double gap : {2.0, 10.0})
          for (double shift : {2.0, 10.0, 22.0})
            l.spots.push_back(
                Panel::beside(l, q + (half + shift) * away, out, gap));
        l.spots.push_back(
            Panel::beside(l, base(load.a) + (half + 2) * away, -1.0 * out, 3));
        p.want(l);
      }
    }
  }
  joint_marks(svg, p, c);
  p.place(svg);
  panel_notes(
      svg, p,
      moment ? "Drawn on the tension side of each member; values are "
               "magnitudes"
             : "Positive values drawn on the left of each member, looking "
               "from end i to end j");
}

const char* kStyle = R"(<style>
text { font-family: 'DejaVu Sans', Arial, sans-serif; font-size: 11px; fill: #222;
       paint-order: stroke; stroke: white; stroke-width: 3px; stroke-linejoin: round; }
.heading { font-size: 16px; font-weight: bold; }
.title { font-size: 13px; font-weight: bold; }
.warning { fill: #c00; font-weight: bold; font-size: 12px; }
.note { fill: #555; }
.panel { fill: #fcfcfc; stroke: #bbb; stroke-width: 1; }
.member { stroke: #222; stroke-width: 3; stroke-linecap: round; }
.ghost { stroke: #999; stroke-width: 2; stroke-linecap: round; }
.deformed { fill: none; stroke: #1565c0; stroke-width: 2; }
.joint { fill: white; stroke: #222; stroke-width: 1.5; }
.fixedjoint { fill: #222; }
.jointno { font-weight: bold; }
.memberno { font-style: italic; fill: #555; }
.support { fill: #eee; stroke: #333; stroke-width: 1.3; }
.ground { stroke: #333; stroke-width: 2; }
.hatch { stroke: #666; stroke-width: 1; }
.tie { stroke: #7b1fa2; stroke-width: 1.2; stroke-dasharray: 4 3; }
.tielabel { fill: #7b1fa2; }
.load { fill: none; stroke: #c62828; stroke-width: 1.6; }
.thin { stroke-width: 1.1; }
.loaddot { fill: #c62828; }
.loadvalue { fill: #c62828; }
.special { fill: #6d4c41; font-style: italic; }
.fill-pos { fill: #1e88e5; fill-opacity: 0.28; stroke: none; }
.fill-neg { fill: #e53935; fill-opacity: 0.28; stroke: none; }
.fill-m { fill: #fb8c00; fill-opacity: 0.32; stroke: none; }
.line-d { fill: none; stroke: #37474f; stroke-width: 1.2; }
.line-m { fill: none; stroke: #e65100; stroke-width: 1.2; }
.peak { fill: #222; }
.value { font-size: 10.5px; }
</style>
)";

}  // namespace

std::string fixed(double value, int decimals) {
  // The exact decimal digits of the binary value, then one rounding, to the
  // places asked for but to no more than the 7 significant digits that
  // pframe shows of a REAL: its tables print 20000.001953125 as 20000.000.
  constexpr std::size_t kShownDigits = 7;
  char digits[400];
  std::snprintf(digits, sizeof digits, "%.80f", std::fabs(value));
  const std::string s = digits;
  const std::size_t point = s.find('.');
  const std::string all = s.substr(0, point) + s.substr(point + 1);
  std::size_t whole = point;
  std::size_t keep = whole + decimals;
  const std::size_t first = all.find_first_not_of('0');
  if (first != std::string::npos && first + kShownDigits < keep)
    keep = first + kShownDigits;
  std::string kept = all.substr(0, keep);
  if (all[keep] >= '5') {  // half away from zero
    int k = static_cast<int>(kept.size()) - 1;
    while (k >= 0 && kept[k] == '9') kept[k--] = '0';
    if (k >= 0) {
      ++kept[k];
    } else {
      kept.insert(kept.begin(), '1');
      ++whole;
    }
  }
  kept.resize(whole + decimals, '0');
  std::string out =
      kept.substr(0, whole) + (decimals ? "." + kept.substr(whole) : "");
  const bool zero = kept.find_first_not_of('0') == std::string::npos;
  return (value < 0 && !zero ? "-" : "") + out;
}

std::string short_number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

const std::string& drawing_head() {
  static const std::string head =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!-- Drawn by pframe-plot, which replaces this file when it draws "
      "again. -->\n";
  return head;
}

std::string render_svg(const Picture& picture) {
  const Frame& frame = *picture.frame;
  Context c{frame, *picture.displacement, *picture.printed, 0, 0, 0, 0, 1, {}};
  if (picture.exact != nullptr && picture.exact->solved) c.exact = picture.exact;
  bool first = true;
  for (const Joint& j : frame.joints) {
    if (first) c.xmin = c.xmax = j.x, c.ymin = c.ymax = j.y, first = false;
    c.xmin = std::min(c.xmin, j.x), c.xmax = std::max(c.xmax, j.x);
    c.ymin = std::min(c.ymin, j.y), c.ymax = std::max(c.ymax, j.y);
  }
  c.size = drawing_size(frame);
  int unknowns = 0;
  c.eq = number_equations(frame, unknowns);

  Svg svg;
  svg.out = drawing_head() +
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
      std::to_string(kSvgWidth) + "\" height=\"" + std::to_string(kSvgHeight) +
      "\" viewBox=\"0 0 " + std::to_string(kSvgWidth) + " " +
      std::to_string(kSvgHeight) + "\">\n";
  svg.out += kStyle;
  svg.out +=
      "<defs><marker id=\"head\" viewBox=\"0 0 10 10\" refX=\"9\" refY=\"5\" "
      "markerWidth=\"7\" markerHeight=\"7\" markerUnits=\"userSpaceOnUse\" "
      "orient=\"auto\"><path d=\"M0,0 L10,5 L0,10 z\" "
      "fill=\"#c62828\"/></marker></defs>\n";
  svg.out += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  svg.text({14, 24}, picture.title, "heading", "start");
  double wy = 20;  // two lines fit above the panels
  for (const std::string& w : picture.warnings)
    svg.text({640, wy}, w, "warning", "start"), wy += 15;

  const double top = 40, gap = 10, pw = (kSvgWidth - 3 * gap) / 2,
               ph = (kSvgHeight - top - 2 * gap) / 2;
  Panel panels[4];
  for (int k = 0; k < 4; ++k) {
    Panel& p = panels[k];
    p.x = gap + (k % 2) * (gap + pw), p.y = top + (k / 2) * (gap + ph),
    p.w = pw, p.h = ph;
    fit(p, c);
  }

  svg.out += "<g id=\"frame\">\n";
  panel_frame(svg, panels[0], "Frame, supports, loads and deformed shape");
  members(svg, panels[0], c, "member");
  const std::string shape = deformed(svg, panels[0], c);
  loads(svg, panels[0], c);
  supports_and_numbers(svg, panels[0], c);
  member_names(panels[0], c);
  panels[0].place(svg);
  panel_notes(svg, panels[0], shape);
  svg.out += "</g>\n";

  const char* titles[3] = {"Axial force N (tension positive)", "Shear force Q",
                           "Bending moment M"};
  const char* ids[3] = {"axial", "shear", "moment"};
  const Quantity kinds[3] = {Quantity::kN, Quantity::kQ, Quantity::kM};
  for (int k = 0; k < 3; ++k) {
    svg.out += std::string("<g id=\"") + ids[k] + "\">\n";
    panel_frame(svg, panels[k + 1], titles[k]);
    diagram(svg, panels[k + 1], c, kinds[k]);
    svg.out += "</g>\n";
  }
  svg.out += "</svg>\n";
  return svg.out;
}

}  // namespace plot
