// The envelope diagrams: for each envelope three panels, N, Q and M, one
// under the other, each the frame with a band along every member between the
// largest and the smallest value at its sections, and the extremes of each
// member labelled with their value and the combination that governs.
#include "combine/svg.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "drawing/labels.h"
#include "drawing/svg_writer.h"
#include "drawing/values.h"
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
  static const StyleSheet sheet({
      {".heading", "font-size: 16px; font-weight: bold;"},
      {".title", "font-size: 13px; font-weight: bold;"},
      {".note", "fill: #555;"},
      {".panel", "fill: #fcfcfc; stroke: #bbb; stroke-width: 1;"},
      {".member", "stroke: #222; stroke-width: 2.5; stroke-linecap: round;"},
      {".joint", "fill: white; stroke: #222; stroke-width: 1.5;"},
      {".band", "fill: #1e88e5; fill-opacity: 0.25; stroke: none;"},
      {".largest", "fill: none; stroke: #c62828; stroke-width: 1.2;"},
      {".smallest", "fill: none; stroke: #1565c0; stroke-width: 1.2;"},
      {".peak", "fill: #222;"},
      {".value", "font-size: 10.5px;"},
      {".ghost", "stroke: #999; stroke-width: 1.5; stroke-linecap: round;"},
      {".mode", "fill: none; stroke: #2e7d32; stroke-width: 1.6;"},
      {".mode-most", "fill: none; stroke: #2e7d32; stroke-width: 3.2;"},
  });
  return sheet;
}

// Where two labels would overlap, the lower rank wins and the other is left
// out (and counted), never drawn on top.
enum Rank { kPanelExtreme, kMemberExtreme };

constexpr double kWidth = kSvgWidth, kGap = 10, kHeadingHeight = 40;
// Room round the frame in a panel: for the bands, which stand out up to
// kBandPx, and their labels; the title above and the notes below.
constexpr double kSide = 120, kTop = 95, kBottom = 85, kBandPx = 55;
constexpr double kMostModelHeight = 340;

// A panel: its rectangle on the page and the model's place in it.
struct Panel {
  double x, y, w, h;
  double k = 1, ox = 0, oy = 0;  // page = (ox + k x, oy - k y)
  Pt at(double mx, double my) const { return {ox + k * mx, oy - k * my}; }
  Pt dir(double vx, double vy) const { return audit::page::unit({vx, -vy}); }
};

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

// The scale that fits the frame across the page and within the most height
// a panel gives it; the panel's height follows.
double model_scale(const Extent& e) {
  const double bw = e.xmax - e.xmin, bh = e.ymax - e.ymin;
  const double cw = kWidth - 2 * kGap - 2 * kSide;
  double k = std::min(bw > 0 ? cw / bw : 1e300, bh > 0 ? kMostModelHeight / bh : 1e300);
  if (k > 1e299) k = 1;
  return k;
}

void fit(Panel& p, const Extent& e) {
  const double bw = e.xmax - e.xmin, bh = e.ymax - e.ymin;
  p.ox = p.x + (p.w - p.k * bw) / 2 - p.k * e.xmin;
  p.oy = p.y + kTop + p.k * bh + p.k * e.ymin;
}

const char* quantity_title(Quantity q) {
  switch (q) {
    case Quantity::kN:
      return "axial force N (tension positive)";
    case Quantity::kQ:
      return "shear force Q";
    case Quantity::kM:
      return "bending moment M (positive where the right side, looking from end i "
             "to end j, is in tension)";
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

// One panel of one envelope.
void draw_panel(Document& svg, Panel& p, const Results& r, const Envelope& e,
                Quantity quantity) {
  const audit::Frame& frame = r.study->frame;
  const int qi = index_of(quantity);
  const std::string name = quantity_name(quantity);
  const auto by = [&](const Pick& pick) -> const std::string& {
    return r.combinations[static_cast<std::size_t>(
                              e.combinations[static_cast<std::size_t>(pick.combination)])]
        .name;
  };

  // A second-order envelope's name has blanks, which an id may not.
  std::string id = "envelope-" + e.name + "-" + name;
  std::replace(id.begin(), id.end(), ' ', '-');
  svg.open_group(id);
  svg.rect(p.x, p.y, p.w, p.h, "panel");
  std::string over;
  for (const int c : e.combinations) {
    if (!over.empty()) over.push_back(' ');
    over.append(r.combinations[static_cast<std::size_t>(c)].name);
  }
  svg.text({p.x + 12, p.y + 20}, "Envelope " + e.name + ": " + quantity_title(quantity),
           "title", "start");
  svg.text({p.x + 12, p.y + 36}, fitting("of " + over, "note", p.w - 24), "note", "start");
  LabelPlacer labels(style_sheet(), {p.x + 2, p.y + 44, p.x + p.w - 2, p.y + p.h - 40});

  // The panel's largest magnitude stands out kBandPx from its member, or
  // less on a small frame.
  double largest = 0, highest = -HUGE_VAL, lowest = HUGE_VAL;
  for (const MemberEnvelope& me : e.members)
    for (const SectionRow& row : me.rows) {
      largest = std::max({largest, std::fabs(row.largest[qi].value),
                          std::fabs(row.smallest[qi].value)});
      highest = std::max(highest, row.largest[qi].value);
      lowest = std::min(lowest, row.smallest[qi].value);
    }
  const Extent ext = extent_of(frame);
  const double frame_px =
      p.k * std::max(ext.xmax - ext.xmin, ext.ymax - ext.ymin);
  const std::string zero = audit::force_text(0);
  const bool drawn = audit::force_text(largest) != zero;
  const double ordinate =
      drawn ? std::clamp(0.14 * frame_px, 20.0, kBandPx) / largest : 0;

  for (std::size_t m = 0; m < e.members.size(); ++m) {
    const MemberEnvelope& me = e.members[m];
    const audit::Axis a = audit::axis(frame, me.member);
    // Positive N and Q to the member's left (local y); M to the side in
    // tension, its right.
    const Pt up = (quantity == Quantity::kM ? -1.0 : 1.0) * p.dir(-a.s, a.c);
    const auto base = [&](double x) { return p.at(a.px(x), a.py(x)); };
    const auto point = [&](double x, double v) { return base(x) + (v * ordinate) * up; };
    if (drawn) {
      std::vector<Pt> high, low;
      for (const SectionRow& row : me.rows) {
        high.push_back(point(row.x, row.largest[qi].value));
        low.push_back(point(row.x, row.smallest[qi].value));
      }
      std::vector<Pt> band = high;
      band.insert(band.end(), low.rbegin(), low.rend());
      svg.polygon(band, "band");
      svg.polyline(high, "largest");
      svg.polyline(low, "smallest");
    }
    svg.line(base(0), base(me.length), "member");
    if (!drawn) continue;

    // The member's largest and smallest, each with its combination; one
    // label where both read the same.
    std::string shown_high;
    for (const bool high : {true, false}) {
      const Extreme& x = high ? me.largest[qi] : me.smallest[qi];
      const std::string value = audit::force_text(x.pick.value);
      if (value == zero || (!high && value == shown_high)) continue;
      if (high) shown_high = value;
      const double sense = x.pick.value > 0 ? 1.0 : (x.pick.value < 0 ? -1.0 : (high ? 1.0 : -1.0));
      const Pt q = point(x.x, x.pick.value);
      svg.circle(q, 2, "peak");
      const bool key = (high && x.pick.value >= highest) || (!high && x.pick.value <= lowest);
      Label l = labels.make(key ? kPanelExtreme : kMemberExtreme, std::fabs(x.pick.value),
                            value + " " + by(x.pick), "value");
      audit::page::spots_at_peak(l, q, sense * up, base(x.x));
      labels.want(l);
    }
  }
  for (const audit::Joint& j : frame.joints) {
    const Pt q = p.at(j.x, j.y);
    svg.circle(q, 3, "joint");
    labels.avoid({q.x - 4, q.y - 4, q.x + 4, q.y + 4});
  }
  labels.place(svg);

  const std::string note =
      !drawn ? name + " is zero along every member in every combination"
      : quantity == Quantity::kM
          ? "The band runs between the largest (red) and the smallest (blue) M at "
            "each section; positive values drawn on the right of each member"
          : "The band runs between the largest (red) and the smallest (blue) " + name +
                " at each section; positive values drawn on the left of each member, "
                "looking from end i to end j";
  svg.text({p.x + 12, p.y + p.h - 12}, note, "note", "start");
  if (labels.left_out() > 0)
    svg.text({p.x + 12, p.y + p.h - 27}, labels.left_out_note(), "note", "start");
  svg.close_group();
}

// Room round the frame in a panel of a buckling mode: its title and the
// factor's words above, the members that buckle most below.
constexpr double kModeSide = 50, kModeTop = 70, kModeBottom = 45;

// One combination's buckling mode over its frame, its largest translation
// a tenth of the frame's larger side, the members that buckle most thick.
void draw_mode(Document& svg, const Panel& p, const Results& r, std::size_t k,
               const Extent& ext) {
  const Combination& c = r.combinations[k];
  const Stability& s = r.stability[k];
  const audit::Frame& frame = r.study->frame;
  svg.open_group("mode-" + c.name);
  svg.rect(p.x, p.y, p.w, p.h, "panel");
  const std::vector<std::string> lines = stability_lines(c, s);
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

}  // namespace

std::string render_svg(const Results& results) {
  const audit::Frame& frame = results.study->frame;
  const Extent ext = extent_of(frame);
  const double k = model_scale(ext);
  const double ph = kTop + k * (ext.ymax - ext.ymin) + kBottom;
  const std::size_t panels =
      3 * (results.envelopes.size() +
           (results.second ? results.second->envelopes.size() : 0));
  // The buckling modes two by two under the envelopes, on a scale of
  // their own that fits half the page's width.
  const double mw = (kWidth - 3 * kGap) / 2;
  const double bw = ext.xmax - ext.xmin, bh = ext.ymax - ext.ymin;
  double mk = std::min({k, bw > 0 ? (mw - 2 * kModeSide) / bw : 1e300,
                        bh > 0 ? 0.6 * kMostModelHeight / bh : 1e300});
  if (mk > 1e299) mk = 1;
  const double mh = kModeTop + mk * bh + kModeBottom;
  const std::size_t rows = (results.combinations.size() + 1) / 2;
  const double height = kHeadingHeight +
                        static_cast<double>(panels) * (ph + kGap) +
                        static_cast<double>(rows) * (mh + kGap);
  const std::string head =
      std::string(kSvgMark) + ", which replaces this file when it draws again. -->\n";
  Document svg(head, kSvgWidth, static_cast<int>(std::ceil(height)), style_sheet(), "#222");
  // The combination file as named, or its name alone where the path is too
  // long for the page.
  std::string title = "Envelopes of " + results.study->plan_path;
  if (style_sheet().text_width(title, "heading") > kWidth - 28)
    title = "Envelopes of " +
            results.study->plan_path.substr(results.study->plan_path.rfind('/') + 1);
  svg.text({14, 26}, fitting(title, "heading", kWidth - 28), "heading", "start");
  double y = kHeadingHeight;
  for (const Envelope& e : results.envelopes)
    for (const Quantity q : kQuantities) {
      Panel p{kGap, y, kWidth - 2 * kGap, ph};
      p.k = k;
      fit(p, ext);
      draw_panel(svg, p, results, e, q);
      y += ph + kGap;
    }
  // With --second-order, the envelopes of the second-order answers next.
  if (results.second)
    for (const Envelope& e : results.second->envelopes)
      for (const Quantity q : kQuantities) {
        Panel p{kGap, y, kWidth - 2 * kGap, ph};
        p.k = k;
        fit(p, ext);
        draw_panel(svg, p, *results.second, e, q);
        y += ph + kGap;
      }
  for (std::size_t c = 0; c < results.combinations.size() && c < results.stability.size(); ++c) {
    Panel p{kGap + static_cast<double>(c % 2) * (mw + kGap),
            y + static_cast<double>(c / 2) * (mh + kGap), mw, mh};
    p.k = mk;
    p.ox = p.x + (p.w - mk * bw) / 2 - mk * ext.xmin;
    p.oy = p.y + kModeTop + mk * bh + mk * ext.ymin;
    draw_mode(svg, p, results, c, ext);
  }
  return svg.finish();
}

}  // namespace combine
