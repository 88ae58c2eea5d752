// The buckling mode over the frame, and the words beside it.
#include <algorithm>
#include <cmath>

#include "plot/buckling.h"
#include "drawing/values.h"
#include "plot/panel.h"

namespace plot {

namespace {

// The points of one member's mode on the page, its translation scaled by
// `scale`.
std::vector<Pt> member_mode(const Panel& p, const Context& c,
                            const CriticalLoad& critical, int m, double scale) {
  const Axis a = axis(c.frame, m);
  std::vector<Pt> out;
  // The shape's u runs along the member and v across it, so both are turned by the member's
  // direction before they are added to the point at s.x. For an upright member (a.c = 0, a.s = 1),
  // v = 1 moves the point by -scale in x and nothing in y.
  for (const ShapePoint& s : mode_shape(c.frame, critical, m))
    out.push_back(p.at(a.px(s.x) + scale * (s.u * a.c - s.v * a.s),
                       a.py(s.x) + scale * (s.u * a.s + s.v * a.c)));
  return out;
}

// Searches the same list that buckling_lines writes out, so the members drawn thick are those
// named in the text.
bool named(const CriticalLoad& critical, int m) {
  return std::any_of(critical.members.begin(), critical.members.end(),
                     [m](const BuckledMember& b) { return b.member == m; });
}

}  // namespace

// The first line is the description, with the consequence appended once a mode is found; the panel
// and the report both print these lines.
std::vector<std::string> buckling_lines(const CriticalLoad& critical, const NameMap& names) {
  std::vector<std::string> out{describe(critical)};
  // Without a mode the description stands alone, and no factor or member is read.
  if (critical.status != Buckling::kFound) return out;
  const ConsequenceRow& row = consequence(critical);
  out[0] += ": " + std::string(row.text);
  // A factor of 5, for example, gives 1/(1 - 0.2) = 1.25.
  if (row.kind == Consequence::kAmplify)
    out.push_back("(1/(1 - 1/alpha_cr) = " +
                  factor_text(amplification(critical.factor)) + ")");
  // Members are numbered from 1, so 0 means that none buckles this way.
  if (critical.within_member > 0)
    out.push_back("member " + with_name(critical.within_member, names.member(critical.within_member)) +
                  " buckles between its joints, which stay still");
  if (!critical.members.empty())
    out.push_back("buckling most (share of the axial forces' work):");
  for (const BuckledMember& b : critical.members) {
    // The share is a fraction: 0.347 is written as 35 %. Each is rounded by itself, so the
    // percentages need not add up to a round total.
    std::string line = "member " + with_name(b.member, names.member(b.member)) + ": " +
                       std::to_string(static_cast<int>(std::lround(100 * b.share))) +
                       " %, N = " + force_text(b.force) + " at alpha_cr";
    if (b.effective > 0)
      line += ", effective length " + factor_text(b.effective) + " L";
    out.push_back(line);
  }
  return out;
}

void buckling_panel(Document& svg, Panel& p, const Context& c,
                    const CriticalLoad& critical, double right) {
  // Drawn first, so that the mode lies over it.
  members(svg, p, c, critical.status == Buckling::kFound ? "ghost" : "member");
  std::string note;
  if (critical.status == Buckling::kFound) {
    // The mode's largest translation a tenth of the frame's size.
    const double scale = 0.1 * c.size;
    for (int m = 1; m <= static_cast<int>(c.frame.members.size()); ++m)
      svg.polyline(member_mode(p, c, critical, m, scale),
                   named(critical, m) ? "mode-most" : "mode");
    note = "Buckling mode (green), its largest translation 1/10 of the frame "
           "size; the members that buckle most drawn thick";
  } else {
    note = "No buckling mode under these loads";
  }
  joint_marks(svg, p, c, false);
  p.labels.place(svg);
  panel_notes(svg, p, note);
  // Leaves 12 free on either side of the text: a panel ending at 400 with `right` at 700 gives x =
  // 412 and a width of 276.
  const double x = p.x + p.w + 12, width = right - x - 12;
  double y = p.y + 46;
  // Without a map an empty one stands in; the lines are strings of their own and outlive it.
  for (const std::string& line : buckling_lines(critical, c.names ? *c.names : NameMap{})) {
    svg.text({x, y}, style_sheet().fitted(line, "note", width), "note", "start");
    y += 16;
  }
}

std::string buckling_text(const CriticalLoad& critical, const NameMap& names) {
  std::string out =
      "\nStability: the elastic critical load factor under these loads, "
      "double precision\n";
  for (const std::string& line : buckling_lines(critical, names)) out += "  " + line + "\n";
  const std::string warning = stability_warning(critical);
  // The reassurance is printed only for a mode found without a warning; with neither, nothing is
  // added.
  if (!warning.empty()) out += "  WARNING: " + warning + "\n";
  else if (critical.status == Buckling::kFound)
    out += "  at least " + factor_text(kWarnBelow) +
           ": the first-order results need no amplification\n";
  return out;
}

}  // namespace plot
