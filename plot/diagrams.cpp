// The panels of N, Q and M: each member's diagram drawn over it, and its
// values written where a reader looks for them (the ends, the extremes,
// both sides of a jump), as pframe prints them.
#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include "plot/panel.h"
#include "plot/rounding.h"
#include "audit/values.h"

namespace plot {

namespace {

// The diagram that a load makes jump where it acts, whose both sides are
// then written: the shear either side of a point load is what a beam is
// checked for, and neither side need be an extreme.
std::optional<Quantity> jump_in(LoadKind kind) {
  std::optional<Quantity> jumps;
  switch (kind) {
    case LoadKind::kPointForce:
      jumps = Quantity::kQ;
      break;
    case LoadKind::kCouple:
      jumps = Quantity::kM;
      break;
    case LoadKind::kAxialPoint:
      jumps = Quantity::kN;
      break;
    case LoadKind::kUniform:
    case LoadKind::kRising:
    case LoadKind::kAxialUniform:
    case LoadKind::kImposed:
    case LoadKind::kThermal:
      break;
  }
  return jumps;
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

// One quantity along every member, at each member's stations, from the
// printed end forces.
struct Sampled {
  std::vector<Beam> beams;
  std::vector<std::vector<Station>> stations;
  std::vector<std::vector<double>> values;
  double largest = 0, highest = 0, lowest = 0;
};

Sampled sample(const Context& c, Quantity quantity) {
  const int count = static_cast<int>(c.frame.members.size());
  Sampled out;
  out.stations.resize(count);
  out.values.resize(count);
  for (int m = 1; m <= count; ++m) {
    out.beams.push_back(beam(c.frame, m));
    out.stations[m - 1] = stations(out.beams.back());
    for (const Station& s : out.stations[m - 1]) {
      const double v = value(
          section(out.beams.back(), end_i(c.printed[m - 1]), s.x, s.side),
          quantity);
      out.values[m - 1].push_back(v);
      out.largest = std::max(out.largest, std::fabs(v));
      out.highest = std::max(out.highest, v), out.lowest = std::min(out.lowest, v);
    }
  }
  return out;
}

// A diagram that the double-precision solution finds zero along every
// member (within kForceRounding of the checker's scale for it), and of which
// pframe prints nothing beyond one unit of its tables' last digit, is
// rounding: a statically determinate frame under a temperature change
// carries nothing, yet an inclined cantilever under a gradient is left with
// shears of 1E-04 and a moment of 7E-04 that the load's own forces do not
// account for (the member's axial stiffness does).
bool exactly_zero(const Context& c, const Sampled& d, Quantity quantity) {
  if (c.exact == nullptr || d.largest >= 1.5 * kForceResolution)
    return false;
  const Scales s = scales(c.frame, *c.exact);
  const double scale = quantity == Quantity::kM ? s.moment : s.force;
  double largest = 0;
  for (std::size_t m = 0; m < d.beams.size(); ++m)
    for (const Station& at : d.stations[m])
      largest = std::max(
          largest, std::fabs(value(section(d.beams[m], end_i(c.exact->printed[m]),
                                           at.x, at.side),
                                   quantity)));
  return largest <= kForceRounding * scale;
}

// What is zero to rounding is not drawn to scale: it would draw noise.
bool is_rounding(const Context& c, const Sampled& d, Quantity quantity) {
  const double rounding = kForceRounding * force_scale(c.frame) *
                          (quantity == Quantity::kM ? c.size : 1.0);
  return d.largest <= rounding || exactly_zero(c, d, quantity);
}

// How the diagram writes its values: M as a magnitude (the side it is drawn
// on gives its sense), N and Q signed, each in the end-force table's digits.
struct Texts {
  Texts(const Context& c, const Sampled& d, Quantity quantity)
      : moment(quantity == Quantity::kM),
        at(moment ? 2 : (quantity == Quantity::kN ? 0 : 1)),
        zero(of(0)), top(of(d.highest)), bottom(of(d.lowest)) {
    // A value two members share at a joint is written once, by the member
    // with the lower number.
    for (int m = 1; m <= static_cast<int>(c.frame.members.size()); ++m) {
      const Member& mem = c.frame.member(m);
      for (int e = 0; e < 2; ++e)
        first_at.emplace(std::pair(e ? mem.j : mem.i, of(c.printed[m - 1][at + 3 * e])), m);
    }
  }
  std::string of(double v) const { return force_text(moment ? std::fabs(v) : v); }
  // The diagram's largest and smallest values and the values at supports
  // rank above the others.
  int rank(const std::string& text, bool at_support) const {
    return text == top || text == bottom || at_support ? kKeyValue : kOtherValue;
  }

  const bool moment;
  const int at;  // the column of end i in a printed line: NI, QI or MI
  const std::string zero, top, bottom;
  std::map<std::pair<int, std::string>, int> first_at;  // (joint, text): member
};

// One member's diagram on the page.
struct MemberDiagram {
  MemberDiagram(const Panel& p, const Context& c, const Sampled& d, Quantity quantity,
                double ordinate, int m)
      : m(m), mem(c.frame.member(m)), a(axis(c.frame, m)), beam(d.beams[m - 1]),
        s(d.stations[m - 1]), v(d.values[m - 1]), printed(c.printed[m - 1]),
        fi(end_i(printed)), quantity(quantity), ordinate(ordinate), p(p),
        // Positive N and Q to the member's left (local y); M to its tension
        // side.
        up((quantity == Quantity::kM ? -1.0 : 1.0) * p.dir(-a.s, a.c)) {}

  const int m;
  const Member& mem;
  const Axis a;
  const Beam& beam;
  const std::vector<Station>& s;
  const std::vector<double>& v;  // at each station
  const Six& printed;
  const std::array<double, 3> fi;
  const Quantity quantity;
  const double ordinate;  // px per unit of the quantity
  const Panel& p;
  const Pt up;  // the page direction of a positive ordinate

  Pt base(double x) const { return p.at(a.px(x), a.py(x)); }
  // The outline's point at x and the side it stands on.
  page::CurvePoint at(double x) const {
    const double val = value(section(beam, fi, x), quantity);
    return {base(x), base(x) + (val * ordinate) * up, (val < 0 ? -1.0 : 1.0) * up};
  }
  page::Curve curve() const {
    return {a.length, p.k, p.dir(a.c, a.s), [this](double x) { return at(x); }};
  }
};

// The outline and its filling, one filled piece per stretch of one sign,
// split where the value crosses zero.
void draw_outline(Document& svg, const MemberDiagram& md) {
  const bool moment = md.quantity == Quantity::kM;
  const auto& s = md.s;
  const auto& v = md.v;
  std::vector<Pt> outline;
  for (std::size_t k = 0; k < s.size(); ++k)
    outline.push_back(md.base(s[k].x) + (v[k] * md.ordinate) * md.up);

  std::vector<Pt> piece{md.base(0)};
  int piece_sign = 0;
  auto close_piece = [&](Pt at_axis) {
    piece.push_back(at_axis);
    if (piece.size() > 3 && piece_sign != 0)
      svg.polygon(piece, moment ? "fill-m" : (piece_sign > 0 ? "fill-pos" : "fill-neg"));
    piece.assign(1, at_axis);
    piece_sign = 0;
  };
  for (std::size_t k = 0; k < s.size(); ++k) {
    const int sg = v[k] > 0 ? 1 : (v[k] < 0 ? -1 : 0);
    if (sg != 0 && piece_sign != 0 && sg != piece_sign) {
      const double t = v[k - 1] / (v[k - 1] - v[k]);
      const double x0 = s[k - 1].x + t * (s[k].x - s[k - 1].x);
      close_piece(md.base(x0));
    }
    if (sg != 0) piece_sign = sg;
    piece.push_back(outline[k]);
  }
  close_piece(md.base(md.a.length));
  svg.polyline(outline, moment ? "line-m" : "line-d");
}

// A member whose value is the same all along (as printed at both ends, and
// at every station): one label says it all.
bool constant(const MemberDiagram& md, const Texts& texts, double largest) {
  const int at = texts.at;
  return texts.of(md.printed[at]) == texts.of(md.printed[at + 3]) &&
         std::all_of(md.v.begin(), md.v.end(), [&](double x) {
           return std::fabs(x - md.v[0]) <= 1e-9 * largest;
         });
}

void label_constant(Panel& p, const MemberDiagram& md, const Texts& texts) {
  const std::string text = texts.of(md.printed[texts.at]);
  if (text == texts.zero) return;
  Label l = p.labels.make(texts.rank(text, false), std::fabs(md.v[0]), text, "value");
  page::spots_along(l, md.curve());
  p.labels.want(l);
}

// The values at the ends, as printed, inside the span near each end; a
// value the member shares at a joint with a member of a lower number is
// that member's to write.
void label_ends(Panel& p, const Context& c, const MemberDiagram& md, const Texts& texts) {
  for (int e = 0; e < 2; ++e) {
    const double end = md.printed[texts.at + 3 * e];
    const std::string text = texts.of(end);
    const int joint = e ? md.mem.j : md.mem.i;
    if (text == texts.zero || texts.first_at.at({joint, text}) != md.m) continue;
    Label l = p.labels.make(texts.rank(text, c.support(joint)), std::fabs(end), text, "value");
    page::spots_near_end(l, md.curve(), e);
    p.labels.want(l);
  }
}

// Each extreme inside the span, marked with a dot; returns the texts written.
std::vector<std::string> label_extremes(Document& svg, Panel& p, const MemberDiagram& md,
                                        const Texts& texts, double largest) {
  std::vector<std::string> labelled;
  for (const Extreme& x :
       shown(extremes(md.beam, md.fi, md.quantity), md.a.length, largest)) {
    const std::string text = texts.of(x.value);
    labelled.push_back(text);
    const Pt out = (x.value < 0 ? -1.0 : 1.0) * md.up;
    const Pt q = md.base(x.x) + (x.value * md.ordinate) * md.up;
    svg.circle(q, 2, "peak");
    Label l = p.labels.make(texts.rank(text, false), std::fabs(x.value), text, "value");
    page::spots_at_peak(l, q, out, md.base(x.x));
    p.labels.want(l);
  }
  return labelled;
}

// Both sides of each jump inside the span (of Q at a point force, of M at a
// couple, of N at an axial point force). A side that reads as an end value
// or an extreme of the member (a constant stretch up to the jump) is
// written there already.
void label_jumps(Panel& p, const MemberDiagram& md, const Texts& texts,
                 std::vector<std::string> labelled) {
  const std::string text_i = texts.of(md.printed[texts.at]);
  const std::string text_j = texts.of(md.printed[texts.at + 3]);
  const Pt along = p.dir(md.a.c, md.a.s);
  for (const MemberLoad& load : md.beam.loads) {
    if (jump_in(load.kind) != md.quantity || !(load.a > 0 && load.a < md.a.length))
      continue;
    for (const Side side : {Side::kLeft, Side::kRight}) {
      const double val = value(section(md.beam, md.fi, load.a, side), md.quantity);
      const std::string text = texts.of(val);
      if (text == texts.zero || text == text_i || text == text_j ||
          std::find(labelled.begin(), labelled.end(), text) != labelled.end())
        continue;
      labelled.push_back(text);
      const Pt out = (val < 0 ? -1.0 : 1.0) * md.up;
      const Pt q = md.base(load.a) + (val * md.ordinate) * md.up;
      const Pt away = (side == Side::kLeft ? -1.0 : 1.0) * along;
      Label l = p.labels.make(texts.rank(text, false), std::fabs(val), text, "value");
      page::spots_at_corner(l, q, out, away, md.base(load.a));
      p.labels.want(l);
    }
  }
}

}  // namespace

void diagram(Document& svg, Panel& p, const Context& c, Quantity quantity) {
  const Sampled d = sample(c, quantity);
  const bool moment = quantity == Quantity::kM;
  const char* name = moment ? "M" : (quantity == Quantity::kN ? "N" : "Q");
  members(svg, p, c, "ghost");
  if (is_rounding(c, d, quantity)) {
    joint_marks(svg, p, c);
    panel_notes(svg, p,
                std::string(name) + " is zero along every member" +
                    (d.largest == 0 ? "" : " (to rounding)"));
    return;
  }
  // The largest value stands out 14 % of the frame's size from its member,
  // within 20 to 55 px.
  const double frame_px = c.size * p.k;
  const double ordinate = std::clamp(0.14 * frame_px, 20.0, 55.0) / d.largest;
  const Texts texts(c, d, quantity);

  for (int m = 1; m <= static_cast<int>(c.frame.members.size()); ++m) {
    const MemberDiagram md(p, c, d, quantity, ordinate, m);
    draw_outline(svg, md);
    const bool flat = constant(md, texts, d.largest);
    if (flat) label_constant(p, md, texts);
    if (!flat) label_ends(p, c, md, texts);
    label_jumps(p, md, texts, label_extremes(svg, p, md, texts, d.largest));
  }
  joint_marks(svg, p, c);
  p.labels.place(svg);
  panel_notes(svg, p,
              moment ? "Drawn on the tension side of each member; values are "
                       "magnitudes"
                     : "Positive values drawn on the left of each member, looking "
                       "from end i to end j");
}

}  // namespace plot
