// The picture of one data file, filled from what the companion found.
#include "plot/drawing.h"

#include "plot/svg.h"

namespace plot {

std::string drawing_of(const std::string& data, const Analysis& analysis,
                       const Findings& findings, const std::vector<Finding>& checker,
                       const audit::Units& units, const NameMap* names) {
  Picture picture;
  const std::size_t slash = data.rfind('/');
  // Only '/' separates folders: "runs/a.dat" gives "a.dat", and a name without one is shown whole.
  picture.title =
      "pframe-plot: " + (slash == std::string::npos ? data : data.substr(slash + 1));
  if (units.declared())
    picture.title += " (forces in " + units.force + ", lengths in " + units.length +
                     ", moments in " + units.of(audit::Dimension::kMoment) + ")";
  // The picture holds addresses, not copies, so the arguments must live until render_svg()
  // returns.
  picture.frame = &analysis.frame;
  picture.displacement = &analysis.displacement;
  picture.printed = &analysis.printed;
  // Unless the findings are resolved, neither the exact values nor the critical ones are handed to
  // the picture.
  if (findings.resolved) picture.exact = &findings.exact;
  picture.warnings = drawn_warnings(findings, checker);
  if (findings.resolved) picture.critical = &findings.critical;
  picture.names = names;
  return render_svg(picture);
}

std::size_t drawing_bound(const Frame& frame) {
  constexpr std::size_t kB = 1024;
  // The largest model's terms are 48 + 160 + 640 + 80 + 3200 = 4128 KB; an empty frame still gets
  // 48 KB.
  return 48 * kB + 4 * kB * frame.joints.size() + 16 * kB * frame.members.size() +
         2 * kB * frame.joint_loads.size() + 32 * kB * frame.member_loads.size();
}

}  // namespace plot
