// The frame's outline: members, support symbols, joint marks and numbers.
#include "drawing/outline.h"

#include <algorithm>
#include <cmath>

namespace audit::page {

namespace {

// The ground side of a support (a page direction along an axis): of the
// sides the held directions allow, the one clearest of the members, the
// ground below wherever every member leaves the joint at least `upright`
// (radians) away from straight down, which keeps it clear of the symbol
// drawn upright. So a pin at the end of a beam stands upright, one under a
// column's foot too, and so does a support at either end of a member
// inclined at 3 to 4.
Pt ground_side(const std::vector<Pt>& directions, bool vertical, bool horizontal,
               double upright) {
  const Pt options[4] = {{0, 1}, {0, -1}, {-1, 0}, {1, 0}};
  auto clearance = [&](Pt o) {
    double least = kPi;
    for (const Pt& d : directions)
      least = std::min(least, std::acos(std::clamp(o.x * d.x + o.y * d.y, -1.0, 1.0)));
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
  const bool hx = held[0], hy = held[1], hr = held[2];
  std::string body;
  auto hatch = [&](double y0) {
    std::string s = "<line x1=\"-16\" y1=\"" + num(y0) + "\" x2=\"16\" y2=\"" + num(y0) +
                    "\" class=\"ground\"/>";
    for (double x = -12; x <= 16; x += 6)
      s += "<line x1=\"" + num(x) + "\" y1=\"" + num(y0) + "\" x2=\"" + num(x - 6) +
           "\" y2=\"" + num(y0 + 7) + "\" class=\"hatch\"/>";
    return s;
  };
  Pt ground{0, 1};
  double depth = 0;  // how far below the joint the symbol reaches
  if (hx && hy && hr) {  // fixed: a wall on the side away from its members
    const Pt away = away_from(directions);
    ground = std::fabs(away.y) >= std::fabs(away.x) ? Pt{0, away.y < 0 ? -1.0 : 1.0}
                                                    : Pt{away.x < 0 ? -1.0 : 1.0, 0};
    body = hatch(0), depth = 7;
  } else if (hx && hy) {  // pinned
    // The ends of its hatch line (16 across, 16 down) stand 45 degrees off
    // the vertical, 22.6 from the joint; 7 more keep a member 3 clear.
    ground = ground_side(directions, true, true, 52 * kPi / 180);
    body = "<polygon points=\"0,0 -10,16 10,16\" class=\"support\"/>" + hatch(16);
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
  return {std::min(a.x, b.x) - 3, std::min(a.y, b.y) - 3, std::max(a.x, b.x) + 3,
          std::max(a.y, b.y) + 3};
}

}  // namespace

std::vector<CssRule> outline_rules() {
  return {
      {".member", "stroke: #222; stroke-width: 3; stroke-linecap: round;"},
      {".ghost", "stroke: #999; stroke-width: 2; stroke-linecap: round;"},
      {".hinge", "fill: white; stroke: #222; stroke-width: 1.5;"},
      {".rigidjoint", "fill: #222;"},
      {".jointno", "font-weight: bold;"},
      {".memberno", "font-style: italic; fill: #555;"},
      {".support", "fill: #eee; stroke: #333; stroke-width: 1.3;"},
      {".ground", "stroke: #333; stroke-width: 2;"},
      {".hatch", "stroke: #666; stroke-width: 1;"},
  };
}

std::vector<Pt> member_directions(const Outline& o, int j) {
  std::vector<Pt> out;
  const Pt q = o.joint(j).at;
  for (const Outline::Member& m : o.members) {
    if (m.i != j && m.j != j) continue;
    out.push_back(unit(o.joint(m.i == j ? m.j : m.i).at - q));
  }
  return out;
}

Pt away_from(const std::vector<Pt>& directions) {
  Pt sum{0, 0};
  for (const Pt& d : directions) sum = sum + d;
  return length(sum) > 1e-9 ? -1.0 * unit(sum) : Pt{0, 1};
}

void draw_members(Document& svg, const Outline& o, const std::string& cls) {
  for (const Outline::Member& m : o.members) svg.line(o.joint(m.i).at, o.joint(m.j).at, cls);
}

void draw_supports(Document& svg, LabelPlacer& labels, const Outline& o) {
  for (int j = 1; j <= static_cast<int>(o.joints.size()); ++j)
    if (o.joint(j).support())
      labels.avoid(support(svg, o.joint(j).at, o.joint(j).held, member_directions(o, j)));
}

void draw_joint_marks(Document& svg, LabelPlacer& labels, const Outline& o, bool dots) {
  const double dot = 2.5, circle = 3.5;  // radii
  if (dots) {
    for (const int j : o.rigid) svg.circle(o.joint(j).at, dot, "rigidjoint");
    for (const Outline::Joint& joint : o.joints)
      labels.avoid({joint.at.x - 4, joint.at.y - 4, joint.at.x + 4, joint.at.y + 4});
  }
  // A circle on one member's end stands on the member just off the joint,
  // touching the dot of the rigid joint the other ends make.
  for (const Outline::Hinge& h : o.hinges) {
    Pt q = o.joint(h.joint).at;
    if (h.member > 0) {
      const Outline::Member& m = o.members.at(static_cast<std::size_t>(h.member - 1));
      const Pt other = o.joint(m.i == h.joint ? m.j : m.i).at;
      q = q + (dot + circle + 0.5) * unit(other - q);
    }
    svg.circle(q, circle, "hinge");
    const double r = circle + 1;
    labels.avoid({q.x - r, q.y - r, q.x + r, q.y + r});
  }
}

void keep_members_clear(LabelPlacer& labels, const Outline& o) {
  for (int j = 1; j <= static_cast<int>(o.joints.size()); ++j) {
    const Pt q = o.joint(j).at;
    for (const Pt& d : member_directions(o, j))
      for (double t = 4; t <= 20; t += 4) {
        const Pt r = q + t * d;
        labels.avoid({r.x - 2, r.y - 2, r.x + 2, r.y + 2});
      }
  }
}

void keep_line_clear(LabelPlacer& labels, const std::vector<Pt>& points, double half) {
  for (std::size_t k = 1; k < points.size(); ++k) {
    const Pt a = points[k - 1], b = points[k];
    const int steps = whole_within(length(b - a) / 4, 0, 100000) + 1;
    for (int n = 0; n <= steps; ++n) {
      const Pt q = a + (static_cast<double>(n) / steps) * (b - a);
      labels.avoid({q.x - half, q.y - half, q.x + half, q.y + half});
    }
  }
}

void want_joint_numbers(LabelPlacer& labels, const Outline& o, int rank,
                        const std::function<std::string(int)>& text) {
  for (int j = 1; j <= static_cast<int>(o.joints.size()); ++j) {
    const std::string name = text ? text(j) : std::string();
    Label number = labels.make(rank, 0, name.empty() ? std::to_string(j) : name, "jointno");
    spots_all_round(number, o.joint(j).at, away_from(member_directions(o, j)));
    labels.want(number);
  }
}

void want_member_names(LabelPlacer& labels, const Outline& o, int rank,
                       const std::function<bool(int)>& loaded,
                       const std::function<std::string(int)>& text) {
  for (int m = 1; m <= static_cast<int>(o.members.size()); ++m) {
    const Outline::Member& mem = o.members[static_cast<std::size_t>(m - 1)];
    const Pt a = o.joint(mem.i).at, b = o.joint(mem.j).at;
    // Below a beam, to the right of a column going up: the member's right
    // looking from end i to end j (y points down on the page).
    const Pt below = turned(unit(b - a));
    const std::string given = text ? text(m) : std::string();
    Label name = labels.make(rank, 0, given.empty() ? "m" + std::to_string(m) : given, "memberno");
    const auto at = [&](double t) { return a + t * (b - a); };
    spots_beside(name, at, below);
    // Clear of the arrowheads of loads along the member, where those take
    // the places nearer it.
    if (loaded(m))
      for (double t : {0.5, 0.35, 0.65})
        for (double sense : {1.0, -1.0}) name.spots.push_back(beside(name, at(t), sense * below, 19));
    labels.want(name);
  }
}

double readable_scale(double fit, const std::vector<double>& xs, const std::vector<double>& ys,
                      const std::vector<double>& lengths, double readable, double most_px) {
  if (xs.empty()) return fit;
  const auto [x0, x1] = std::minmax_element(xs.begin(), xs.end());
  const auto [y0, y1] = std::minmax_element(ys.begin(), ys.end());
  const double extent = std::max(*x1 - *x0, *y1 - *y0);
  if (!(extent > 0)) return fit;
  const double close = 1e-6 * extent;  // joints this close stand at one level
  double shortest = HUGE_VAL;
  for (double l : lengths)
    if (l > close) shortest = std::min(shortest, l);
  std::vector<double> levels = ys;
  std::sort(levels.begin(), levels.end());
  for (std::size_t k = 1; k < levels.size(); ++k)
    if (levels[k] - levels[k - 1] > close) shortest = std::min(shortest, levels[k] - levels[k - 1]);
  double k = fit;
  if (std::isfinite(shortest)) k = std::max(k, readable / shortest);
  return std::min(k, std::max(fit, most_px / extent));
}

}  // namespace audit::page
