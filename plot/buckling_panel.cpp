// The buckling mode over the frame, and the words beside it.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "plot/buckling.h"
#include "drawing/values.h"
#include "plot/panel.h"

namespace plot {

namespace {

// The points of one member's mode along it, in the model's units, the
// mode's translation scaled by `scale`: the cubic through its end motions
// across the member, the straight line along it.
std::vector<Pt> member_mode(const Panel& p, const Context& c,
                            const CriticalLoad& critical, int m, double scale) {
  const Member& mem = c.frame.member(m);
  const Axis a = axis(c.frame, m);
  const auto& di = critical.mode.at(mem.i - 1);
  const auto& dj = critical.mode.at(mem.j - 1);
  const Six d = to_local(a, {di[0], di[1], di[2], dj[0], dj[1], dj[2]});
  const double L = a.length;
  constexpr int kPoints = 24;
  std::vector<Pt> out;
  for (int k = 0; k <= kPoints; ++k) {
    const double z = static_cast<double>(k) / kPoints;
    double u = d[0] + (d[3] - d[0]) * z;
    double v = d[1] * (1 - 3 * z * z + 2 * z * z * z) +
               d[2] * L * (z - 2 * z * z + z * z * z) +
               d[4] * (3 * z * z - 2 * z * z * z) +
               d[5] * L * (z * z * z - z * z);
    if (critical.within_member == m)  // the bow of a member clamped at both
      v = 0.5 * (1 - std::cos(2 * std::numbers::pi * z)), u = 0;
    const double x = z * L;
    out.push_back(p.at(a.px(x) + scale * (u * a.c - v * a.s),
                       a.py(x) + scale * (u * a.s + v * a.c)));
  }
  return out;
}

bool named(const CriticalLoad& critical, int m) {
  return std::any_of(critical.members.begin(), critical.members.end(),
                     [m](const BuckledMember& b) { return b.member == m; });
}

}  // namespace

std::vector<std::string> buckling_lines(const CriticalLoad& critical) {
  std::vector<std::string> out{describe(critical)};
  if (critical.status != Buckling::kFound) return out;
  const ConsequenceRow& row = consequence(critical);
  out[0] += ": " + std::string(row.text);
  if (row.kind == Consequence::kAmplify)
    out.push_back("(1/(1 - 1/alpha_cr) = " +
                  factor_text(amplification(critical.factor)) + ")");
  if (critical.within_member > 0)
    out.push_back("member " + std::to_string(critical.within_member) +
                  " buckles between its joints, which stay still");
  if (!critical.members.empty())
    out.push_back("buckling most (share of the axial forces' work):");
  for (const BuckledMember& b : critical.members) {
    std::string line = "member " + std::to_string(b.member) + ": " +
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
  const double x = p.x + p.w + 12, width = right - x - 12;
  double y = p.y + 46;
  for (const std::string& line : buckling_lines(critical)) {
    svg.text({x, y}, style_sheet().fitted(line, "note", width), "note", "start");
    y += 16;
  }
}

std::string buckling_text(const CriticalLoad& critical) {
  std::string out =
      "\nStability: the elastic critical load factor under these loads, "
      "double precision\n";
  for (const std::string& line : buckling_lines(critical)) out += "  " + line + "\n";
  const std::string warning = stability_warning(critical);
  if (!warning.empty()) out += "  WARNING: " + warning + "\n";
  else if (critical.status == Buckling::kFound)
    out += "  at least " + factor_text(kWarnBelow) +
           ": the first-order results need no amplification\n";
  return out;
}

}  // namespace plot
