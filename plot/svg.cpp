// The document: its head, pframe-plot's classes and their looks, and the
// four panels laid out on the page, each drawn by its own file.
#include "plot/svg.h"

#include <algorithm>
#include <cmath>

#include "plot/buckling.h"
#include "plot/panel.h"
#include "plot/rounding.h"

namespace plot {

namespace {

// The loads' arrows, their heads and their values share one colour.
const std::string kLoadColour = "#c62828";

// The shortest member and the smallest storey stand at least kReadable px
// long on the page: room for a member's name, a value at either end and
// one at its middle. A panel is at most kMostPanel px across.
constexpr double kReadable = 120, kMostPanel = 24000;
// A frame under many loads a member gets more: kReadable for up to
// kLoadsReadable loads a member (joint loads counted with the members),
// growing with the square root of the load (the area its labels need),
// up to kMostGrowth times.
constexpr double kLoadsReadable = 8, kMostGrowth = 1.6;
// Room for a diagram's largest ordinate (55 px) and its label, either side
// of a member.
constexpr double kDiagramRoom = 2 * (55 + 20);
// The room beside the buckling mode for its factor and members.
constexpr double kModeWords = 480;
// The room under the panels for the legend.
constexpr double kLegendRoom = 24;

// The legend: what each colour and line style of the drawing says.
void legend(Document& svg, double y) {
  double x = 14;
  const auto item = [&](const std::string& text) {
    svg.text({x, y + 4}, text, "note", "start");
    x += style_sheet().text_width(text, "note") + 16;
  };
  svg.line({x, y}, {x + 22, y}, "member");
  x += 28;
  item("member");
  svg.line({x, y}, {x + 22, y}, "deformed");
  x += 28;
  item("deformed shape");
  svg.arrow({x, y}, {x + 22, y}, "load");
  x += 28;
  item("load");
  svg.rect(x, y - 5, 22, 10, "fill-pos");
  x += 28;
  item("N, Q positive");
  svg.rect(x, y - 5, 22, 10, "fill-neg");
  x += 28;
  item("N, Q negative");
  svg.rect(x, y - 5, 22, 10, "fill-m");
  x += 28;
  item("M, tension side");
  svg.circle({x + 4, y}, 2.5, "rigidjoint");
  x += 12;
  item("rigid joint");
  svg.circle({x + 4, y}, 3.5, "hinge");
  x += 14;
  item("hinge");
  svg.line({x, y}, {x + 22, y}, "tie");
  x += 28;
  item("tie");
  svg.line({x, y}, {x + 18, y}, "leader");
  x += 24;
  item("leader to a value");
}

}  // namespace

const page::StyleSheet& style_sheet() {
  // Font sizes and weights set here are the ones the labels are placed by.
  static const page::StyleSheet sheet([] {
    std::vector<page::CssRule> rules = page::outline_rules();
    rules.push_back(page::leader_rule());
    rules.insert(rules.end(), {
      {".heading", "font-size: 16px; font-weight: bold;"},
      {".title", "font-size: 13px; font-weight: bold;"},
      {".warning", "fill: #c00; font-weight: bold; font-size: 12px;"},
      {".note", "fill: #555;"},
      {".panel", "fill: #fcfcfc; stroke: #bbb; stroke-width: 1;"},
      {".deformed", "fill: none; stroke: #1565c0; stroke-width: 2;"},
      {".tie", "stroke: #7b1fa2; stroke-width: 1.2; stroke-dasharray: 4 3;"},
      {".tielabel", "fill: #7b1fa2;"},
      {".load", "fill: none; stroke: " + kLoadColour + "; stroke-width: 1.6;"},
      {".thin", "stroke-width: 1.1;"},
      {".loaddot", "fill: " + kLoadColour + ";"},
      {".loadvalue", "fill: " + kLoadColour + ";"},
      {".beyond", "fill: white; stroke: " + kLoadColour + "; stroke-width: 1.3;"},
      {".beyondnote", "fill: " + kLoadColour + "; font-style: italic;"},
      {".special", "fill: #6d4c41; font-style: italic;"},
      {".fill-pos", "fill: #1e88e5; fill-opacity: 0.28; stroke: none;"},
      {".fill-neg", "fill: #e53935; fill-opacity: 0.28; stroke: none;"},
      {".fill-m", "fill: #fb8c00; fill-opacity: 0.32; stroke: none;"},
      {".line-d", "fill: none; stroke: #37474f; stroke-width: 1.2;"},
      {".line-m", "fill: none; stroke: #e65100; stroke-width: 1.2;"},
      {".peak", "fill: #222;"},
      {".mode", "fill: none; stroke: #2e7d32; stroke-width: 1.6;"},
      {".mode-most", "fill: none; stroke: #2e7d32; stroke-width: 3.2;"},
      {".value", "font-size: 10.5px;"},
    });
    return rules;
  }());
  return sheet;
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
  c.names = picture.names;
  bool first = true;
  for (const Joint& j : frame.joints) {
    if (first) c.xmin = c.xmax = j.x, c.ymin = c.ymax = j.y, first = false;
    c.xmin = std::min(c.xmin, j.x), c.xmax = std::max(c.xmax, j.x);
    c.ymin = std::min(c.ymin, j.y), c.ymax = std::max(c.ymax, j.y);
  }
  c.size = drawing_size(frame);
  int unknowns = 0;
  c.eq = number_equations(frame, unknowns);

  // The warnings under the title, a line each; where there are too many,
  // the last line counts the rest (the report lists every one).
  std::vector<std::string> band = picture.warnings;
  if (band.size() > static_cast<std::size_t>(kWarningLines)) {
    const std::size_t rest = band.size() - (kWarningLines - 1);
    band.resize(kWarningLines - 1);
    band.push_back("... and " + std::to_string(rest) +
                   " more, printed with the report");
  }
  const int band_height = 15 * static_cast<int>(band.size());

  // The panels' size: the frame fitted to a quarter of the least page, and
  // grown where its shortest member or its smallest storey would be shorter
  // than kReadable; then side by side, two by two, or one under the other
  // where the frame is much wider than high.
  const double gap = 10;
  const double least_w = (kSvgWidth - 3 * gap) / 2, least_h = (kSvgHeight - 40 - 2 * gap) / 2;
  const double bw = c.xmax - c.xmin, bh = c.ymax - c.ymin;
  const double fit_k = fitted_scale(least_w, least_h, bw, bh);
  std::vector<double> xs, ys, lengths;
  for (const Joint& j : frame.joints) xs.push_back(j.x), ys.push_back(j.y);
  for (int m = 1; m <= static_cast<int>(frame.members.size()); ++m)
    lengths.push_back(axis(frame, m).length);
  const double per_member =
      static_cast<double>(frame.joint_loads.size() + frame.member_loads.size()) /
      static_cast<double>(std::max<std::size_t>(1, frame.members.size()));
  const double growth = std::clamp(std::sqrt(per_member / kLoadsReadable), 1.0, kMostGrowth);
  const double k =
      page::readable_scale(fit_k, xs, ys, lengths, kReadable * growth, kMostPanel);
  const double pw = std::max(least_w, k * bw + kFrameRoomX);
  const bool stacked = pw > 2.5 * std::max(least_h, k * bh + kFrameRoomY) && pw > least_w;
  // One under the other, a panel is as high as its frame with the room for
  // the loads, supports and notes, and for the diagrams either side of a
  // beam (kDiagramRoom); two by two, at least a quarter of the least page.
  const double base_h = stacked ? k * bh + kFrameRoomY + kDiagramRoom
                                : std::max(least_h, k * bh + kFrameRoomY);
  const int across = stacked ? 1 : 2;
  const double page_w = std::max<double>(kSvgWidth, across * pw + (across + 1) * gap);

  // Drawn once; where the frame panel's list of notes needs room, drawn
  // again with the panels that much higher (the frame keeps its place in
  // its panel, so the list is the same).
  const auto draw = [&](double list, int& lines) {
    const double ph = base_h + list;
    // The buckling mode's row under the four panels, as high as one of them.
    const double mode_row = picture.critical != nullptr ? ph + gap : 0;
    const double page_h =
        40 + band_height + (4 / across) * (ph + gap) + mode_row + gap + kLegendRoom;
    Document svg(drawing_head(), static_cast<int>(std::ceil(page_w)),
                 static_cast<int>(std::ceil(page_h)), style_sheet(), kLoadColour);
    const double width = page_w - 28;
    svg.text({14, 24}, style_sheet().fitted(picture.title, "heading", width), "heading",
             "start");
    for (std::size_t n = 0; n < band.size(); ++n)
      svg.text({14, 42 + 15.0 * n}, style_sheet().fitted(band[n], "warning", width),
               "warning", "start");

    const double top = 40 + band_height;
    std::vector<Panel> panels;
    panels.reserve(4);
    for (int n = 0; n < 4; ++n) {
      panels.emplace_back(gap + (n % across) * (gap + pw), top + (n / across) * (gap + ph), pw,
                          ph, n == 0 ? list : 0.0);
      place(panels.back(), c, k);
    }
    legend(svg, top + (4 / across) * (ph + gap) + mode_row + 14);

    svg.open_group("frame");
    panel_frame(svg, panels[0], "Frame, supports, loads and deformed shape");
    lines = frame_panel(svg, panels[0], c);
    svg.close_group();

    const char* titles[3] = {"Axial force N (tension positive)", "Shear force Q",
                             "Bending moment M"};
    const char* ids[3] = {"axial", "shear", "moment"};
    const Quantity kinds[3] = {Quantity::kN, Quantity::kQ, Quantity::kM};
    for (int n = 0; n < 3; ++n) {
      svg.open_group(ids[n]);
      panel_frame(svg, panels[n + 1], titles[n]);
      diagram(svg, panels[n + 1], c, kinds[n]);
      svg.close_group();
    }
    if (picture.critical != nullptr) {
      // The row's whole width is the panel's; the mode takes a panel's
      // width at its left, the words the rest.
      const double y = top + (4 / across) * (ph + gap);
      Panel whole(gap, y, page_w - 2 * gap, ph);
      // One panel across the page leaves the words no room beside it: the
      // mode then takes what the words leave, on a scale of its own.
      const double mode_w = std::min(pw, whole.w - kModeWords);
      Panel mode(gap, y, mode_w, ph);
      place(mode, c, k * std::min(1.0, (mode_w - kFrameRoomX) / (pw - kFrameRoomX)));
      svg.open_group("buckling");
      panel_frame(svg, whole, "Buckling mode and elastic critical load factor");
      buckling_panel(svg, mode, c, *picture.critical, gap + whole.w);
      svg.close_group();
    }
    return svg.finish();
  };
  int lines = 0;
  std::string drawn = draw(0, lines);
  if (lines > 0) drawn = draw(lines * kListLine + 6, lines);
  return drawn;
}

}  // namespace plot
