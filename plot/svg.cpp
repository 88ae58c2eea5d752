#include "plot/svg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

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

// One panel: a page rectangle and the model's place in it.
struct Panel {
  double x = 0, y = 0, w = 0, h = 0;
  double k = 1, ox = 0, oy = 0;  // page = (ox + k x, oy - k y)
  std::vector<Box> taken;

  Pt at(double mx, double my) const { return {ox + k * mx, oy - k * my}; }
  Pt dir(double vx, double vy) const { return unit({vx, -vy}); }

  // Places a label beside `p` on the side `push` (a unit vector) points to,
  // pushed further until it is clear of the labels already placed; after a
  // few tries it stays at the first place.
  void label(Svg& svg, Pt p, Pt push, const std::string& text,
             const std::string& cls) {
    const double width = 6.4 * text.size() + 2, height = 12;
    auto box = [&](Pt c) {
      return Box{c.x - width / 2, c.y - height / 2, c.x + width / 2,
                 c.y + height / 2};
    };
    const Pt centre = p + (0.5 * width * std::fabs(push.x) +
                           0.5 * height * std::fabs(push.y)) *
                              push;
    for (int attempt = 0; attempt < 6; ++attempt) {
      const Pt c = centre + (attempt * 10.0) * push;
      const Box b = box(c);
      const bool inside = b.x0 >= x + 2 && b.x1 <= x + w - 2 &&
                          b.y0 >= y + 24 && b.y1 <= y + h - 2;
      const bool clear =
          std::none_of(taken.begin(), taken.end(),
                       [&](const Box& o) { return o.overlaps(b); });
      if (inside && clear) return put(svg, c, b, text, cls);
    }
    put(svg, centre, box(centre), text, cls);
  }
  void put(Svg& svg, Pt c, const Box& b, const std::string& text,
           const std::string& cls) {
    taken.push_back(b);
    svg.text({c.x, c.y + 4}, text, cls);
  }
};

struct Context {
  const Frame& frame;
  const std::vector<std::array<double, 3>>& displacement;
  const std::vector<Six>& printed;
  double xmin = 0, xmax = 0, ymin = 0, ymax = 0, size = 1;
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

void members(Svg& svg, const Panel& p, const Context& c,
             const std::string& cls) {
  for (const Member& m : c.frame.members) {
    const Joint& a = c.frame.joint(m.i);
    const Joint& b = c.frame.joint(m.j);
    svg.line(p.at(a.x, a.y), p.at(b.x, b.y), cls);
  }
}

// The page direction pointing away from the members that meet at a joint.
Pt away_from_members(const Panel& p, const Context& c, int joint) {
  Pt sum{0, 0};
  const Joint& j = c.frame.joint(joint);
  for (const Member& m : c.frame.members) {
    if (m.i != joint && m.j != joint) continue;
    const Joint& o = c.frame.joint(m.i == joint ? m.j : m.i);
    sum = sum + p.dir(o.x - j.x, o.y - j.y);
  }
  return length(sum) > 1e-9 ? -1.0 * unit(sum) : Pt{0, 1};
}

// Rotation (degrees) that turns the page's down direction onto the nearer of
// the axis directions allowed.
double facing(Pt away, bool vertical, bool horizontal) {
  double best = 0, score = -2;
  const std::pair<Pt, double> options[] = {
      {{0, 1}, 0}, {{0, -1}, 180}, {{1, 0}, -90}, {{-1, 0}, 90}};
  for (int k = 0; k < 4; ++k) {
    if ((k < 2 && !vertical) || (k >= 2 && !horizontal)) continue;
    const double s = away.x * options[k].first.x + away.y * options[k].first.y;
    if (s > score) score = s, best = options[k].second;
  }
  return best;
}

// A support symbol at page point q, drawn with "down" as the ground side.
void support(Svg& svg, Pt q, const std::array<bool, 3>& held, Pt away) {
  const bool hx = held[0], hy = held[1], hr = held[2];
  if (!hx && !hy && !hr) return;
  std::string body;
  auto hatch = [&](double y0) {
    std::string s = "<line x1=\"-16\" y1=\"" + num(y0) + "\" x2=\"16\" y2=\"" +
                    num(y0) + "\" class=\"ground\"/>";
    for (double x = -12; x <= 16; x += 6)
      s += "<line x1=\"" + num(x) + "\" y1=\"" + num(y0) + "\" x2=\"" +
           num(x - 6) + "\" y2=\"" + num(y0 + 7) + "\" class=\"hatch\"/>";
    return s;
  };
  double angle = 0;
  if (hx && hy && hr) {  // fixed
    angle = facing(away, true, true);
    body = hatch(0);
  } else if (hx && hy) {  // pinned
    angle = facing(away, true, true);
    body =
        "<polygon points=\"0,0 -10,16 10,16\" class=\"support\"/>" + hatch(16);
  } else if (hr && (hx || hy)) {  // clamped, sliding on rollers
    angle = facing(away, hy, hx);
    body =
        "<rect x=\"-12\" y=\"-3\" width=\"24\" height=\"7\" class=\"support\"/>"
        "<circle cx=\"-6\" cy=\"7.5\" r=\"3\" class=\"support\"/>"
        "<circle cx=\"6\" cy=\"7.5\" r=\"3\" class=\"support\"/>" +
        hatch(11);
  } else if (hx || hy) {  // roller: held across, free along the ground
    angle = facing(away, hy, hx);
    body =
        "<polygon points=\"0,0 -10,13 10,13\" class=\"support\"/>"
        "<circle cx=\"-5.5\" cy=\"16.5\" r=\"3\" class=\"support\"/>"
        "<circle cx=\"5.5\" cy=\"16.5\" r=\"3\" class=\"support\"/>" +
        hatch(20);
  } else {  // rotation held only
    svg.out += "<rect x=\"" + num(q.x - 7) + "\" y=\"" + num(q.y - 7) +
               "\" width=\"14\" height=\"14\" class=\"support\"/>\n";
    return;
  }
  svg.out += "<g transform=\"translate(" + num(q.x) + "," + num(q.y) +
             ") rotate(" + num(angle) + ")\">" + body + "</g>\n";
}

void joints(Svg& svg, Panel& p, const Context& c, bool numbers) {
  int n = 0;
  const auto eq = number_equations(c.frame, n);
  for (std::size_t j = 0; j < c.frame.joints.size(); ++j) {
    const Joint& joint = c.frame.joints[j];
    const Pt q = p.at(joint.x, joint.y);
    const Pt away = away_from_members(p, c, static_cast<int>(j + 1));
    if (numbers)
      support(svg, q, {eq[j][0] == 0, eq[j][1] == 0, eq[j][2] == 0}, away);
    svg.circle(q, 3.5, "joint");
    if (!numbers) continue;
    // Ties: directions that share another joint's unknown.
    std::map<int, std::string> ties;
    const char* names[3] = {"x", "y", "r"};
    for (int d = 0; d < 3; ++d)
      if (joint.code[d] > 1 &&
          joint.code[d] <= static_cast<int>(c.frame.joints.size()))
        ties[joint.code[d]] +=
            (ties[joint.code[d]].empty() ? "" : " ") + std::string(names[d]);
    const Pt side = turned(away);
    p.label(svg, q + 6.0 * unit(away + side), unit(away + side),
            std::to_string(j + 1), "jointno");
    for (const auto& [other, dirs] : ties) {
      const Joint& o = c.frame.joint(other);
      const Pt r = p.at(o.x, o.y);
      if (length(r - q) > 2) svg.line(q, r, "tie");
      p.label(svg, q + 8.0 * unit(away - side), unit(away - side),
              dirs + " tied to " + std::to_string(other), "tielabel");
    }
  }
}

void member_numbers(Svg& svg, Panel& p, const Context& c) {
  for (int m = 1; m <= static_cast<int>(c.frame.members.size()); ++m) {
    const Axis a = axis(c.frame, m);
    const Pt mid = p.at(a.px(0.35 * a.length), a.py(0.35 * a.length));
    const Pt below = -1.0 * p.dir(-a.s, a.c);
    p.label(svg, mid + 4.0 * below, below, "m" + std::to_string(m), "memberno");
  }
}

// Joint loads and member loads, each drawn where it acts.
void loads(Svg& svg, Panel& p, const Context& c) {
  const double arrow = 38;
  for (const JointLoad& l : c.frame.joint_loads) {
    const Joint& j = c.frame.joint(l.joint);
    const Pt q = p.at(j.x, j.y);
    const double comp[2] = {l.fx, l.fy};
    for (int d = 0; d < 2; ++d) {
      if (comp[d] == 0) continue;
      const Pt dir = p.dir(d == 0 ? comp[d] : 0, d == 1 ? comp[d] : 0);
      const Pt tip = q - 5.0 * dir, tail = tip - arrow * dir;
      svg.arrow(tail, tip, "load");
      p.label(svg, tail - 3.0 * dir, -1.0 * dir,
              short_number(std::fabs(comp[d])), "loadvalue");
    }
    if (l.m != 0) {
      svg.couple(q, 16, l.m > 0, "load");
      p.label(svg, q + 14.0 * unit({1, -1}), unit({1, -1}),
              short_number(std::fabs(l.m)), "loadvalue");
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
    switch (l.type) {
      case kCouple: {
        const Pt q = on(l.a);
        svg.circle(q, 2.5, "loaddot");
        svg.couple(q, 13, l.q > 0, "load");
        p.label(svg, q + 16.0 * ey, ey, value, "loadvalue");
        break;
      }
      case kUniform:
      case kRising: {
        const int level = layer[l.member]++;
        const double gap = 4 + 26.0 * level, height = 22;
        const Pt start = on(0), end = on(l.a);
        const double span = length(end - start);
        const int count = std::max(2, static_cast<int>(span / 16) + 1);
        for (int k = 0; k < count; ++k) {
          const double t = static_cast<double>(k) / (count - 1);
          const double h = l.type == kRising ? height * t : height;
          const Pt tip = start + t * (end - start) - gap * force;
          if (h > 3) svg.arrow(tip - h * force, tip, "load thin");
        }
        const Pt t0 = start - (gap + (l.type == kRising ? 0 : height)) * force;
        const Pt t1 = end - (gap + height) * force;
        svg.line(t0, t1, "load");
        p.label(svg, (l.type == kRising ? t1 : 0.5 * (t0 + t1)) - 3.0 * force,
                -1.0 * force, value, "loadvalue");
        break;
      }
      case kAxialPoint: {
        // Axial loads run beside the member, on its right.
        const Pt tip = on(l.a) - 7.0 * ey, dir = sign * ex;
        svg.arrow(tip - 30.0 * dir, tip, "load");
        p.label(svg, tip - 30.0 * dir - 4.0 * ey, -1.0 * ey, value,
                "loadvalue");
        break;
      }
      case kAxialUniform: {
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
        p.label(svg, 0.5 * (start + end) - 4.0 * ey, -1.0 * ey, value,
                "loadvalue");
        break;
      }
      case kImposed: {
        const Pt q =
            on(0.5 * a.length) + 10.0 * ey + Pt{0, 14.0 * notes[l.member]++};
        p.label(svg, q, ey, "imposed end displacements", "special");
        break;
      }
      case kThermal: {
        const Pt q =
            on(0.5 * a.length) + 10.0 * ey + Pt{0, 14.0 * notes[l.member]++};
        p.label(svg, q, ey,
                "T1 " + short_number(l.t1) + ", T2 " + short_number(l.t2) +
                    ", T0 " + short_number(l.t0),
                "special");
        break;
      }
      default: {
        const Pt tip = on(l.a) - 2.0 * force, tail = tip - arrow * force;
        svg.arrow(tail, tip, "load");
        p.label(svg, tail - 3.0 * force, -1.0 * force, value, "loadvalue");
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

void deformed(Svg& svg, Panel& p, const Context& c) {
  std::vector<std::vector<std::array<double, 2>>> curves;  // global offsets
  double largest = 0;
  for (int m = 1; m <= static_cast<int>(c.frame.members.size()); ++m) {
    const Axis a = axis(c.frame, m);
    const auto shape = deflected(beam(c.frame, m), end_i(c.printed.at(m - 1)),
                                 member_displacements(c, m, a));
    for (const ShapePoint& s : shape)
      largest = std::max(largest, std::hypot(s.u, s.v));
  }
  std::string note;
  if (largest > 0) {
    const double scale = 0.1 * c.size / largest;
    for (int m = 1; m <= static_cast<int>(c.frame.members.size()); ++m) {
      const Axis a = axis(c.frame, m);
      const auto shape = deflected(beam(c.frame, m), end_i(c.printed.at(m - 1)),
                                   member_displacements(c, m, a));
      std::vector<Pt> pts;
      for (const ShapePoint& s : shape)
        pts.push_back(p.at(a.px(s.x) + scale * (s.u * a.c - s.v * a.s),
                           a.py(s.x) + scale * (s.u * a.s + s.v * a.c)));
      svg.poly("polyline", pts, "deformed");
    }
    char text[160];
    std::snprintf(
        text, sizeof text,
        "Deformed shape (blue), displacements x %.4g: the largest, %.3E, "
        "drawn as 1/10 of the frame size",
        scale, largest);
    note = text;
  } else {
    note = "No displacement: the deformed shape is the frame itself";
  }
  svg.text({p.x + 12, p.y + p.h - 12}, note, "note", "start");
}

// One internal-force diagram over every member.
void diagram(Svg& svg, Panel& p, const Context& c, Quantity quantity) {
  const int count = static_cast<int>(c.frame.members.size());
  std::vector<Beam> beams;
  std::vector<std::vector<Station>> st(count);
  std::vector<std::vector<double>> values(count);
  double largest = 0;
  for (int m = 1; m <= count; ++m) {
    beams.push_back(beam(c.frame, m));
    st[m - 1] = stations(beams.back());
    for (const Station& s : st[m - 1]) {
      values[m - 1].push_back(
          value(section(beams.back(), end_i(c.printed[m - 1]), s.x, s.side),
                quantity));
      largest = std::max(largest, std::fabs(values[m - 1].back()));
    }
  }
  const double frame_px = c.size * p.k;
  const double ordinate =
      largest > 0 ? std::clamp(0.14 * frame_px, 20.0, 55.0) / largest : 0;
  const bool moment = quantity == Quantity::kM;

  members(svg, p, c, "ghost");
  for (int m = 1; m <= count; ++m) {
    const Axis a = axis(c.frame, m);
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

    // Values at the ends (as printed) and at each extreme.
    const Six& pr = c.printed[m - 1];
    const int at = moment ? 2 : (quantity == Quantity::kN ? 0 : 1);
    const double ends[2] = {pr[at], pr[at + 3]};
    const double drawn[2] = {v.front(), v.back()};
    const Pt along = p.dir(a.c, a.s);
    const std::string text_i = fixed(moment ? std::fabs(ends[0]) : ends[0], 3);
    const bool constant =
        text_i == fixed(moment ? std::fabs(ends[1]) : ends[1], 3) &&
        std::all_of(v.begin(), v.end(), [&](double x) {
          return std::fabs(x - v[0]) <= 1e-9 * largest;
        });
    if (constant && text_i != "0.000") {  // one label says it all
      const Pt out = (v[0] < 0 ? -1.0 : 1.0) * up;
      p.label(svg, base(a.length / 2) + (v[0] * ordinate) * up + 4.0 * out, out,
              text_i, "value");
    }
    for (int e = 0; e < 2 && !constant; ++e) {
      const std::string text = fixed(moment ? std::fabs(ends[e]) : ends[e], 3);
      if (text == "0.000") continue;
      const Pt out = (drawn[e] < 0 ? -1.0 : 1.0) * up;
      const Pt q = base(e ? a.length : 0) + (drawn[e] * ordinate) * up +
                   4.0 * out + (e ? -14.0 : 14.0) * along;
      p.label(svg, q, out, text, "value");
    }
    for (const Extreme& x : shown(extremes(beams[m - 1], end_i(pr), quantity),
                                  a.length, largest)) {
      const std::string text = fixed(moment ? std::fabs(x.value) : x.value, 3);
      const Pt out = (x.value < 0 ? -1.0 : 1.0) * up;
      svg.circle(base(x.x) + (x.value * ordinate) * up, 2, "peak");
      p.label(svg, base(x.x) + (x.value * ordinate) * up + 4.0 * out, out, text,
              "value");
    }
  }
  joints(svg, p, c, false);
  std::string note;
  if (largest == 0)
    note = "Zero along every member";
  else if (moment)
    note = "Drawn on the tension side of each member; values are magnitudes";
  else
    note =
        "Positive values drawn on the left of each member, looking from end i "
        "to end j";
  svg.text({p.x + 12, p.y + p.h - 12}, note, "note", "start");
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
  // The exact decimal digits of the binary value, then one rounding.
  char digits[400];
  std::snprintf(digits, sizeof digits, "%.80f", std::fabs(value));
  std::string s = digits;
  const std::size_t point = s.find('.');
  std::string kept = s.substr(0, point) + s.substr(point + 1, decimals);
  if (s[point + 1 + decimals] >= '5') {  // half away from zero
    int k = static_cast<int>(kept.size()) - 1;
    while (k >= 0 && kept[k] == '9') kept[k--] = '0';
    if (k >= 0)
      ++kept[k];
    else
      kept.insert(kept.begin(), '1');
  }
  const std::size_t whole = kept.size() - decimals;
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
  Context c{frame, *picture.displacement, *picture.printed};
  bool first = true;
  for (const Joint& j : frame.joints) {
    if (first) c.xmin = c.xmax = j.x, c.ymin = c.ymax = j.y, first = false;
    c.xmin = std::min(c.xmin, j.x), c.xmax = std::max(c.xmax, j.x);
    c.ymin = std::min(c.ymin, j.y), c.ymax = std::max(c.ymax, j.y);
  }
  c.size = std::max(c.xmax - c.xmin, c.ymax - c.ymin);
  if (c.size == 0) c.size = 1;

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
  double wy = 24;
  for (const std::string& w : picture.warnings)
    svg.text({640, wy}, w, "warning", "start"), wy += 14;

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
  deformed(svg, panels[0], c);
  loads(svg, panels[0], c);
  joints(svg, panels[0], c, true);
  member_numbers(svg, panels[0], c);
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
