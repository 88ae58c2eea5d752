// The envelope diagrams: for each envelope three panels, N, Q and M, one
// under the other, each the frame drawn as pframe-plot draws it with a band
// along every member between the largest and the smallest value at its
// sections, and the values that govern labelled with their combination.
#include "combine/svg.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "drawing/labels.h"
#include "drawing/outline.h"
#include "drawing/svg_writer.h"
#include "drawing/values.h"
#include "frame/frame_model.h"
#include "frame/joints.h"
#include "combine/marks.h"
#include "combine/sections.h"

namespace combine {

namespace {

using audit::page::Box;
using audit::page::Document;
using audit::page::Label;
using audit::page::LabelPlacer;
using audit::page::Pt;
using audit::page::StyleSheet;

const StyleSheet& style_sheet() {
  // Font sizes and weights set here are the ones the labels are placed by.
  static const StyleSheet sheet([] {
    std::vector<audit::page::CssRule> rules = audit::page::outline_rules();
    rules.push_back(audit::page::leader_rule());
    rules.insert(rules.end(), {
        {".heading", "font-size: 16px; font-weight: bold;"},
        {".title", "font-size: 13px; font-weight: bold;"},
        {".note", "fill: #555;"},
        {".zero", "fill: #333; font-size: 12px;"},
        {".panel", "fill: #fcfcfc; stroke: #bbb; stroke-width: 1;"},
        {".band", "fill: #1e88e5; fill-opacity: 0.22; stroke: none;"},
        {".largest", "fill: none; stroke: #c62828; stroke-width: 1.3;"},
        {".smallest", "fill: none; stroke: #1565c0; stroke-width: 1.3;"},
        {".peak", "fill: #222;"},
        {".extreme", "fill: none; stroke: #222; stroke-width: 1.3;"},
        {".value", "font-size: 10.5px;"},
      {".ghost", "stroke: #999; stroke-width: 1.5; stroke-linecap: round;"},
      {".mode", "fill: none; stroke: #2e7d32; stroke-width: 1.6;"},
      {".mode-most", "fill: none; stroke: #2e7d32; stroke-width: 3.2;"},
        {".governing", "font-size: 10.5px; font-weight: bold;"},
    });
    return rules;
  }());
  return sheet;
}

// Where two labels would overlap, the lower rank wins and the other is left
// out (and counted), never drawn on top.
enum Rank { kPanelExtreme, kMemberExtreme, kEndValue, kJointNumber, kMemberName };

constexpr double kLeastWidth = kSvgWidth, kGap = 10, kHeadingHeight = 40, kLegendHeight = 26;
// Room round the frame in a panel: for the bands' labels beside it, the
// title and the combinations above, the notes below.
constexpr double kSide = 190, kTitle = 46, kAbove = 90, kBelow = 90, kNotes = 44;
// The bands stand out at most kBandPx from their member.
constexpr double kBandPx = 55;
// The shortest member and the smallest storey stand at least kReadable px
// long on the page (a member's label, with its combination, is up to some
// 150 px), the page at most kMostPage px across.
constexpr double kReadable = 170, kFitHeight = 340, kMostPage = 30000;
// A zero quantity's line of text.
constexpr double kZeroLine = 24;

struct Extent {
  double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
};

Extent extent_of(const audit::Frame& frame) {
  Extent e;
  bool first = true;
  for (const audit::Joint& j : frame.joints) {
    if (first) e.xmin = e.xmax = j.x, e.ymin = e.ymax = j.y, first = false;
    e.xmin = std::min(e.xmin, j.x), e.xmax = std::max(e.xmax, j.x);
    e.ymin = std::min(e.ymin, j.y), e.ymax = std::max(e.ymax, j.y);
  }
  return e;
}

// The scale that fits the frame across the least page and within the
// height a panel gives it, grown so that every member stays readable.
double model_scale(const audit::Frame& frame, const Extent& e) {
  const double bw = e.xmax - e.xmin, bh = e.ymax - e.ymin;
  const double cw = kLeastWidth - 2 * kGap - 2 * kSide;
  double k = std::min(bw > 0 ? cw / bw : 1e300, bh > 0 ? kFitHeight / bh : 1e300);
  if (k > 1e299) k = 1;
  std::vector<double> xs, ys, lengths;
  for (const audit::Joint& j : frame.joints) xs.push_back(j.x), ys.push_back(j.y);
  for (int m = 1; m <= static_cast<int>(frame.members.size()); ++m)
    lengths.push_back(audit::axis(frame, m).length);
  return audit::page::readable_scale(k, xs, ys, lengths, kReadable, kMostPage);
}

const char* quantity_title(Quantity q) {
  switch (q) {
    case Quantity::kN:
      return "axial force N (tension positive)";
    case Quantity::kQ:
      return "shear force Q";
    case Quantity::kM:
      return "bending moment M";
  }
  return "";
}

// `text` where it fits in `width` px, else cut at a word and ended with
// "and N more" (the words cut).
std::string fitting(const std::string& text, const std::string& cls, double width) {
  const StyleSheet& style = style_sheet();
  if (style.text_width(text, cls) <= width) return text;
  std::vector<std::string> words;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find(' ', at), text.size());
    words.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  for (std::size_t keep = words.size(); keep-- > 0;) {
    std::string cut;
    for (std::size_t k = 0; k < keep; ++k) {
      cut.append(words[k]);
      cut.push_back(' ');
    }
    cut.append("and ");
    cut.append(std::to_string(words.size() - keep));
    cut.append(" more");
    if (style.text_width(cut, cls) <= width) return cut;
  }
  return "";
}

// The frame on the page at scale k with its left edge at ox and its top
// (the highest joint) at page y = top.
struct Placing {
  double k = 1, ox = 0, oy = 0;  // page = (ox + k x, oy - k y)
  Pt at(double mx, double my) const { return {ox + k * mx, oy - k * my}; }
  Pt dir(double vx, double vy) const { return audit::page::unit({vx, -vy}); }
};

// One member's curves, in the model's terms: the sections and the
// envelope's values there.
struct MemberCurves {
  const MemberEnvelope* me = nullptr;
  audit::Axis a{};
  std::vector<CurveSample> samples;
};

// One quantity of one envelope: every member's curves and how far they
// reach.
struct Quantities {
  std::vector<MemberCurves> members;
  double largest = 0, highest = -HUGE_VAL, lowest = HUGE_VAL;
};

Quantities sample(const Results& r, const Envelope& e, Quantity q, double k) {
  Quantities out;
  const audit::Frame& frame = r.study->frame;
  for (const MemberEnvelope& me : e.members) {
    MemberCurves mc;
    mc.me = &me;
    mc.a = audit::axis(frame, me.member);
    // A point every 3 px of the member on the page, and at every section of
    // the envelope: no corner shows where the curve is smooth.
    const int steps = audit::page::whole_within(mc.a.length * k / 3, 20, 2000);
    mc.samples = envelope_curve(e, r.combinations, *r.study, me, q, steps);
    for (const CurveSample& s : mc.samples) {
      out.largest = std::max({out.largest, std::fabs(s.largest), std::fabs(s.smallest)});
      out.highest = std::max(out.highest, s.largest);
      out.lowest = std::min(out.lowest, s.smallest);
    }
    out.members.push_back(std::move(mc));
  }
  return out;
}

// The page direction of a positive ordinate: N and Q to the member's left
// (local y), M to its right, the side a positive M puts in tension.
Pt up_of(const Placing& p, const audit::Axis& a, Quantity q) {
  return (q == Quantity::kM ? -1.0 : 1.0) * p.dir(-a.s, a.c);
}

double ordinate_of(const Quantities& d, double frame_px) {
  return std::clamp(0.14 * frame_px, 20.0, kBandPx) / d.largest;
}

// How far the panel's content reaches above and below the frame's highest
// and lowest joints, px.
std::pair<double, double> reach(const Quantities& d, Quantity q, const Placing& p,
                                double ordinate, const Extent& ext) {
  double above = 0, below = 0;
  const double top = p.at(0, ext.ymax).y, bottom = p.at(0, ext.ymin).y;
  for (const MemberCurves& mc : d.members) {
    const Pt up = up_of(p, mc.a, q);
    for (const CurveSample& s : mc.samples)
      for (double v : {s.largest, s.smallest}) {
        const double y = p.at(mc.a.px(s.x), mc.a.py(s.x)).y + v * ordinate * up.y;
        above = std::max(above, top - y), below = std::max(below, y - bottom);
      }
  }
  return {above, below};
}

audit::page::Outline outline_of(const audit::Frame& frame, const Placing& p) {
  const std::vector<std::array<int, 3>> eq = [&] {
    int unknowns = 0;
    return audit::number_equations(frame, unknowns);
  }();
  audit::page::Outline o;
  for (std::size_t j = 0; j < frame.joints.size(); ++j)
    o.joints.push_back({p.at(frame.joints[j].x, frame.joints[j].y),
                        {eq[j][0] == 0, eq[j][1] == 0, eq[j][2] == 0}});
  for (const audit::Member& m : frame.members) o.members.push_back({m.i, m.j});
  const double size = audit::frame_size(frame);
  const audit::JointMarks marks = audit::read_joints(frame, eq, size > 0 ? size : 1);
  o.rigid = marks.rigid;
  for (const audit::JointMarks::Hinge& h : marks.hinges) o.hinges.push_back({h.joint, h.member});
  return o;
}

// The labels of one quantity, gathered before they are placed: a value a
// member shares with the next at a joint (a support moment of a continuous
// beam, a knee's moment) is written once, by the lower member.
class Values {
 public:
  Values(LabelPlacer& labels, const Results& r, const Envelope& e, Quantity q,
         const Quantities& d)
      : labels_(labels), r_(r), e_(e), q_(q), d_(d), moment_(q == Quantity::kM) {}

  // The label of a pick at page point `dot` on the curve it marks, which is
  // the largest's (then the label stands on its side, `up`) or the
  // smallest's; a dot is drawn there.
  // `joint` where the section is a member's end (0 inside it): a value
  // written at a joint already is not written again there.
  //
  // Spots: beside the dot, then led from it; where `curve` is given (the
  // line the pick marks) and the dot is at its end `end` (0 or 1), beside
  // the dot and then along the curve inward from that end; with `end` -1,
  // along the whole curve (a value the member keeps).
  void want(Document& svg, const Pick& pick, bool largest, Pt dot, Pt up, int rank, int joint,
            const audit::page::Curve* curve = nullptr, int end = 0) {
    const std::string value = audit::diagram_value(pick.value, moment_);
    if (value == audit::diagram_value(0, moment_)) return;
    for (const Written& w : written_)
      if (w.value == value && ((joint > 0 && w.joint == joint) || audit::page::length(w.dot - dot) < 6))
        return;
    written_.push_back({value, dot, joint});
    // The frame's extreme as printed: the sections the curve is drawn from
    // may find it a rounding's width beyond the pick's own section.
    const std::string extreme = audit::force_text(largest ? d_.highest : d_.lowest);
    const bool governs = audit::force_text(pick.value) == extreme;
    svg.circle(dot, 2.2, "peak");
    if (governs) svg.circle(dot, 5, "extreme");
    Label l = labels_.make(governs ? kPanelExtreme : rank, std::fabs(pick.value),
                           value + " " + by(pick), governs ? "governing" : "value");
    const Pt out = (largest ? 1.0 : -1.0) * up;
    if (curve != nullptr && end >= 0) {
      // Beside the dot (a support moment over its support), else beside the
      // curve inward from the joint, as pframe-plot writes an end's value.
      audit::page::spots_around(l, dot, out);
      audit::page::spots_near_end(l, *curve, end);
    } else if (curve != nullptr) {
      audit::page::spots_along(l, *curve);
    } else {
      audit::page::spots_around(l, dot, out);
      audit::page::spots_led(l, dot, out);
    }
    labels_.want(l);
  }

 private:
  // The combination that governs, and the units of its patterned cases
  // that it takes; their count where the list would be longer than
  // kLongestUnits characters (the report lists them).
  std::string by(const Pick& pick) const {
    const Combination& c = r_.combinations[static_cast<std::size_t>(
        e_.combinations[static_cast<std::size_t>(pick.combination)])];
    const std::string units = choice_text(c, pick.units);
    if (units.empty()) return c.name;
    if (units.size() <= kLongestUnits) return c.name + " (" + units + ")";
    std::size_t count = 0;
    for (const std::vector<int>& present : pick.units) count += present.size();
    return c.name + " (" + std::to_string(count) + " units)";
  }
  static constexpr std::size_t kLongestUnits = 28;

  struct Written {
    std::string value;
    Pt dot;
    int joint;
  };
  LabelPlacer& labels_;
  const Results& r_;
  const Envelope& e_;
  const Quantity q_;
  const Quantities& d_;
  const bool moment_;
  std::vector<Written> written_;
};

// The pick of greater magnitude at a section row: what governs there.
std::pair<const Pick*, bool> governing(const SectionRow& row, int qi) {
  const Pick& hi = row.largest[static_cast<std::size_t>(qi)];
  const Pick& lo = row.smallest[static_cast<std::size_t>(qi)];
  return std::fabs(hi.value) >= std::fabs(lo.value) ? std::pair(&hi, true) : std::pair(&lo, false);
}

// A quantity whose largest and smallest each keep one value along the
// member, to the printed digits.
bool constant_along(const MemberEnvelope& me, int qi) {
  const std::size_t q = static_cast<std::size_t>(qi);
  const auto same = [&](auto get) {
    const std::string first = audit::force_text(get(me.rows.front()));
    return std::all_of(me.rows.begin(), me.rows.end(),
                       [&](const SectionRow& row) { return audit::force_text(get(row)) == first; });
  };
  return same([&](const SectionRow& row) { return row.largest[q].value; }) &&
         same([&](const SectionRow& row) { return row.smallest[q].value; });
}

// One panel of one envelope, `w` px wide from `left`, its top at `top`;
// returns its height.
double draw_panel(Document& svg, double left, double top, double w, const Results& r, const Envelope& e,
                  Quantity quantity, const Quantities& d, double k) {
  const audit::Frame& frame = r.study->frame;
  const Extent ext = extent_of(frame);
  const int qi = index_of(quantity);
  const std::string name = quantity_name(quantity);
  const bool moment = quantity == Quantity::kM;

  Placing p;
  p.k = k;
  const double frame_px = k * std::max(ext.xmax - ext.xmin, ext.ymax - ext.ymin);
  const double ordinate = ordinate_of(d, frame_px);
  p.ox = left + (w - k * (ext.xmax - ext.xmin)) / 2 - k * ext.xmin;
  p.oy = 0 + k * ext.ymax;  // the highest joint at 0, for now
  const auto [above, below] = reach(d, quantity, p, ordinate, ext);
  const double frame_top = top + kTitle + kAbove + above;
  p.oy = frame_top + k * ext.ymax;
  const double height = kTitle + kAbove + above + k * (ext.ymax - ext.ymin) + below + kBelow + kNotes;
  const double x0 = left;

  // A second-order envelope's name has blanks, which an id may not.
  std::string id = "envelope-" + e.name + "-" + name;
  std::replace(id.begin(), id.end(), ' ', '-');
  svg.open_group(id);
  svg.rect(x0, top, w, height, "panel");
  std::string over;
  for (const int c : e.combinations) {
    if (!over.empty()) over.push_back(' ');
    over.append(r.combinations[static_cast<std::size_t>(c)].name);
  }
  svg.text({x0 + 12, top + 20},
           "Envelope " + e.name + ": " + quantity_title(quantity) +
               r.units.after(quantity == Quantity::kM ? audit::Dimension::kMoment
                                                      : audit::Dimension::kForce),
           "title", "start");
  svg.text({x0 + 12, top + 36}, fitting("of " + over, "note", w - 24), "note", "start");
  LabelPlacer labels(style_sheet(), {x0 + 2, top + kTitle, x0 + w - 2, top + height - kNotes});

  const audit::page::Outline o = outline_of(frame, p);
  Values values(labels, r, e, quantity, d);
  for (const MemberCurves& mc : d.members) {
    const audit::Axis& a = mc.a;
    const Pt up = up_of(p, a, quantity);
    const auto base = [&](double x) { return p.at(a.px(x), a.py(x)); };
    const auto point = [&](double x, double v) { return base(x) + (v * ordinate) * up; };
    std::vector<Pt> high, low;
    for (const CurveSample& s : mc.samples) {
      high.push_back(point(s.x, s.largest));
      low.push_back(point(s.x, s.smallest));
    }
    std::vector<Pt> band = high;
    band.insert(band.end(), low.rbegin(), low.rend());
    svg.polygon(band, "band");
    svg.polyline(high, "largest");
    svg.polyline(low, "smallest");
    // No label over the curves or the member.
    audit::page::keep_line_clear(labels, high, 1);
    audit::page::keep_line_clear(labels, low, 1);
    audit::page::keep_line_clear(labels, {base(0), base(mc.me->length)}, 2);
  }
  audit::page::draw_members(svg, o, "member");
  audit::page::draw_supports(svg, labels, o);
  audit::page::draw_joint_marks(svg, labels, o, true);
  audit::page::keep_members_clear(labels, o);

  for (const MemberCurves& mc : d.members) {
    const MemberEnvelope& me = *mc.me;
    const audit::Axis& a = mc.a;
    const Pt up = up_of(p, a, quantity);
    const auto point = [&](double x, double v) {
      return p.at(a.px(x), a.py(x)) + (v * ordinate) * up;
    };
    const std::size_t q = static_cast<std::size_t>(qi);
    const audit::Member& ends = frame.member(me.member);
    const auto joint_at = [&](double x) { return x == 0 ? ends.i : (x == me.length ? ends.j : 0); };
    // The largest's and the smallest's line as the label placer reads a
    // curve: the value between two samples on the straight line between
    // them, the side the line marks.
    const auto line_of = [&](bool largest) {
      const std::vector<CurveSample>* samples = &mc.samples;
      const Pt out = (largest ? 1.0 : -1.0) * up;
      const Placing at = p;
      const audit::Axis axis = a;
      audit::page::Curve c;
      c.length = me.length, c.scale = k, c.along = p.dir(a.c, a.s);
      c.at = [=](double x) {
        const auto it = std::lower_bound(
            samples->begin(), samples->end(), x,
            [](const CurveSample& s, double v) { return s.x < v; });
        double v = 0;
        if (it == samples->begin() || it == samples->end()) {
          const CurveSample& s = it == samples->end() ? samples->back() : *it;
          v = largest ? s.largest : s.smallest;
        } else {
          const CurveSample& s1 = *it;
          const CurveSample& s0 = *(it - 1);
          const double t = s1.x > s0.x ? (x - s0.x) / (s1.x - s0.x) : 1;
          v = largest ? s0.largest + t * (s1.largest - s0.largest)
                      : s0.smallest + t * (s1.smallest - s0.smallest);
        }
        const Pt b = at.at(axis.px(x), axis.py(x));
        return audit::page::CurvePoint{b, b + (v * ordinate) * up, out};
      };
      return c;
    };
    const audit::page::Curve high = line_of(true), low = line_of(false);
    const auto end_of = [&](double x) { return x == 0 ? 0 : (x == me.length ? 1 : -1); };
    const auto extreme = [&](const Extreme& x, bool largest, int rank) {
      const int end = end_of(x.x);
      values.want(svg, x.pick, largest, point(x.x, x.pick.value), up, rank, joint_at(x.x),
                  end >= 0 ? (largest ? &high : &low) : nullptr, end);
    };
    if (quantity == Quantity::kN && constant_along(me, qi)) {
      // N that keeps its value: once, at the middle.
      const double mid = 0.5 * me.length;
      const SectionRow& row = me.rows.front();
      values.want(svg, row.largest[q], true, point(mid, row.largest[q].value), up, kMemberExtreme,
                  0, &high, -1);
      values.want(svg, row.smallest[q], false, point(mid, row.smallest[q].value), up,
                  kMemberExtreme, 0, &low, -1);
      continue;
    }
    // The member's largest and smallest, then what governs at either end
    // (a support's shear, a knee's moment) where that is not one of them.
    extreme(me.largest[q], true, kMemberExtreme);
    extreme(me.smallest[q], false, kMemberExtreme);
    for (const SectionRow* row : {&me.rows.front(), &me.rows.back()}) {
      const auto [pick, largest] = governing(*row, qi);
      values.want(svg, *pick, largest, point(row->x, pick->value), up, kEndValue,
                  joint_at(row->x), largest ? &high : &low, end_of(row->x));
    }
  }
  const audit::NameMap& names = r.names;
  audit::page::want_joint_numbers(labels, o, kJointNumber,
                                  [&](int j) { return names.joint_label(j); });
  audit::page::want_member_names(labels, o, kMemberName, [](int) { return false; },
                                 [&](int m) { return names.member(m); });
  labels.place(svg);

  svg.text({x0 + 12, top + height - 12},
           audit::diagram_rule(moment) + ". Each value with the combination that governs it "
           "(and its loaded units); ringed, the extreme over the frame",
           "note", "start");
  if (labels.left_out() > 0)
    svg.text({x0 + 12, top + height - 27}, labels.left_out_note(), "note", "start");
  svg.close_group();
  return height;
}

// Room round the frame in a panel of a buckling mode: its title and the
// factor's words above, the members that buckle most below.
constexpr double kModeSide = 50, kModeTop = 70, kModeBottom = 45;

// A buckling mode's panel: its box and the frame's placing in it.
struct ModePanel : Placing {
  double x = 0, y = 0, w = 0, h = 0;
};

// One combination's buckling mode over its frame, its largest translation
// a tenth of the frame's larger side, the members that buckle most thick.
void draw_mode(Document& svg, const ModePanel& p, const Results& r, std::size_t k,
               const Extent& ext) {
  const Combination& c = r.combinations[k];
  const Stability& s = r.stability[k];
  const audit::Frame& frame = r.study->frame;
  svg.open_group("mode-" + c.name);
  svg.rect(p.x, p.y, p.w, p.h, "panel");
  const std::vector<std::string> lines = stability_lines(c, s, r.names);
  svg.text({p.x + 12, p.y + 20},
           fitting("Buckling mode of combination " + c.name, "title", p.w - 24),
           "title", "start");
  svg.text({p.x + 12, p.y + 38},
           fitting(lines[0].substr(lines[0].find(": ") + 2), "note", p.w - 24),
           "note", "start");
  const bool found = s.critical.status == audit::Buckling::kFound &&
                     !s.critical.mode.empty();
  for (const audit::Member& m : frame.members) {
    const audit::Joint& a = frame.joint(m.i);
    const audit::Joint& b = frame.joint(m.j);
    svg.line(p.at(a.x, a.y), p.at(b.x, b.y), found ? "ghost" : "member");
  }
  if (found) {
    const double scale =
        0.1 * std::max(ext.xmax - ext.xmin, ext.ymax - ext.ymin);
    for (int m = 1; m <= static_cast<int>(frame.members.size()); ++m) {
      const audit::Axis a = audit::axis(frame, m);
      std::vector<Pt> pts;
      for (const audit::ShapePoint& q : audit::mode_shape(frame, s.critical, m))
        pts.push_back(p.at(a.px(q.x) + scale * (q.u * a.c - q.v * a.s),
                           a.py(q.x) + scale * (q.u * a.s + q.v * a.c)));
      const bool most = std::any_of(
          s.critical.members.begin(), s.critical.members.end(),
          [m](const audit::BuckledMember& b) { return b.member == m; });
      svg.polyline(pts, most ? "mode-most" : "mode");
    }
  }
  double y = p.y + p.h - 27;
  for (std::size_t i = 1; i < lines.size() && i < 3; ++i, y += 15)
    svg.text({p.x + 12, y}, fitting(lines[i].substr(2), "note", p.w - 24), "note",
             "start");
  svg.close_group();
}

// The legend under the heading: what the colours and lines say.
void legend(Document& svg, double y) {
  double x = 14;
  const auto item = [&](const std::string& text) {
    svg.text({x, y + 4}, text, "note", "start");
    x += style_sheet().text_width(text, "note") + 16;
  };
  svg.rect(x, y - 5, 22, 10, "band");
  x += 28;
  item("envelope band");
  svg.line({x, y}, {x + 22, y}, "largest");
  x += 28;
  item("largest");
  svg.line({x, y}, {x + 22, y}, "smallest");
  x += 28;
  item("smallest");
  svg.circle({x + 4, y}, 2.2, "peak");
  x += 12;
  item("value, with what governs it");
  svg.circle({x + 5, y}, 5, "extreme");
  x += 14;
  item("extreme of the frame");
  svg.line({x, y}, {x + 18, y}, "leader");
  x += 24;
  item("leader");
  svg.circle({x + 4, y}, 2.5, "rigidjoint");
  x += 12;
  item("rigid joint");
  svg.circle({x + 4, y}, 3.5, "hinge");
  x += 14;
  item("hinge");
}

}  // namespace

std::string render_svg(const Results& results) {
  const audit::Frame& frame = results.study->frame;
  const Extent ext = extent_of(frame);
  const double k = model_scale(frame, ext);
  const double bw = ext.xmax - ext.xmin, bh = ext.ymax - ext.ymin;
  // An envelope's three panels one under the other, or side by side for a
  // frame higher than wide (a tower reads best so).
  const bool side_by_side = bh > bw;
  const int across = side_by_side ? 3 : 1;
  const double width = std::ceil(
      std::max(kLeastWidth, across * (k * bw + 2 * kSide) + (across + 1) * kGap));
  const double panel_w = (width - (across + 1) * kGap) / across;

  // Each quantity's curves first: a panel's height follows from them, and a
  // quantity zero everywhere takes one line.
  struct Planned {
    const Results* r;
    const Envelope* e;
    Quantity q;
    Quantities d;
    bool drawn;
    double height = 0;
  };
  std::vector<Planned> planned;
  // With --second-order, the envelopes of the second-order answers next.
  std::vector<const Results*> answers = {&results};
  if (results.second) answers.push_back(&*results.second);
  for (const Results* r : answers)
    for (const Envelope& e : r->envelopes)
      for (const Quantity q : kQuantities) {
        Quantities d = sample(*r, e, q, k);
        const bool drawn = audit::force_text(d.largest) != audit::force_text(0);
        planned.push_back({r, &e, q, std::move(d), drawn});
      }
  // The heights, worked out as the panels will be drawn.
  for (Planned& pl : planned) {
    if (!pl.drawn) {
      pl.height = kZeroLine;
      continue;
    }
    Placing p;
    p.k = k;
    p.oy = k * ext.ymax;
    const double ordinate = ordinate_of(pl.d, k * std::max(bw, bh));
    const auto [above, below] = reach(pl.d, pl.q, p, ordinate, ext);
    pl.height = kTitle + kAbove + above + k * bh + below + kBelow + kNotes;
  }
  // Envelope by envelope: its zero quantities' lines, then its panels, in a
  // row or one under the other.
  const auto layout = [&](const std::function<void(const Planned&, double, double)>& at) {
    double y = kHeadingHeight + kLegendHeight;
    for (std::size_t first = 0; first < planned.size(); first += 3) {
      for (std::size_t n = first; n < first + 3; ++n)
        if (!planned[n].drawn) at(planned[n], kGap, y), y += kZeroLine + kGap;
      double row = 0;
      int column = 0;
      for (std::size_t n = first; n < first + 3; ++n) {
        if (!planned[n].drawn) continue;
        if (side_by_side) {
          at(planned[n], kGap + column++ * (panel_w + kGap), y);
          row = std::max(row, planned[n].height + kGap);
        } else {
          at(planned[n], kGap, y);
          y += planned[n].height + kGap;
        }
      }
      y += row;
    }
    return y;
  };
  const double envelopes_end = layout([](const Planned&, double, double) {});
  // The buckling modes two by two under the envelopes, on a scale of
  // their own that fits half the page's width.
  const double mw = (width - 3 * kGap) / 2;
  double mk = std::min({k, bw > 0 ? (mw - 2 * kModeSide) / bw : 1e300,
                        bh > 0 ? 0.6 * kFitHeight / bh : 1e300});
  if (mk > 1e299) mk = 1;
  const double mh = kModeTop + mk * bh + kModeBottom;
  const std::size_t modes = std::min(results.combinations.size(), results.stability.size());
  const std::size_t rows = (modes + 1) / 2;
  const double height = envelopes_end + static_cast<double>(rows) * (mh + kGap);

  const std::string head =
      std::string(kSvgMark) + ", which replaces this file when it draws again. -->\n";
  Document svg(head, static_cast<int>(width), static_cast<int>(std::ceil(height)), style_sheet(),
               "#222");
  // The combination file as named, or its name alone where the path is too
  // long for the page.
  std::string title = "Envelopes of " + results.study->plan_path;
  if (style_sheet().text_width(title, "heading") > width - 28)
    title = "Envelopes of " +
            results.study->plan_path.substr(results.study->plan_path.rfind('/') + 1);
  svg.text({14, 26}, fitting(title, "heading", width - 28), "heading", "start");
  legend(svg, kHeadingHeight + 6);
  layout([&](const Planned& pl, double x, double y) {
    if (pl.drawn) {
      draw_panel(svg, x, y, panel_w, *pl.r, *pl.e, pl.q, pl.d, k);
      return;
    }
    std::string id = "envelope-" + pl.e->name + "-" + quantity_name(pl.q);
    std::replace(id.begin(), id.end(), ' ', '-');
    svg.open_group(id);
    svg.text({x + 12, y + 16},
             "Envelope " + pl.e->name + ": " + quantity_name(pl.q) +
                 " is zero along every member in every combination",
             "zero", "start");
    svg.close_group();
  });
  for (std::size_t c = 0; c < modes; ++c) {
    ModePanel p;
    p.x = kGap + static_cast<double>(c % 2) * (mw + kGap);
    p.y = envelopes_end + static_cast<double>(c / 2) * (mh + kGap);
    p.w = mw;
    p.h = mh;
    p.k = mk;
    p.ox = p.x + (p.w - mk * bw) / 2 - mk * ext.xmin;
    p.oy = p.y + kModeTop + mk * bh + mk * ext.ymin;
    draw_mode(svg, p, results, c, ext);
  }
  return svg.finish();
}

}  // namespace combine
