#include "plot/report.h"

#include <cmath>
#include <cstdio>

#include "plot/svg.h"

namespace plot {

namespace {

std::string sci(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2E", value);
  return text;
}

std::string column(const std::string& text, std::size_t width) {
  return text.size() < width ? std::string(width - text.size(), ' ') + text
                             : " " + text;
}

}  // namespace

Findings examine(const Analysis& a) {
  Findings f;
  f.reactions = reactions(a.frame, a.printed);
  f.balance = balance(a.frame, f.reactions);
  if (!f.balance.ok(kBalanceTolerance))
    f.warnings.push_back("WARNING: reactions and loads are not in equilibrium");

  const Solution exact = solve(a.frame);
  f.resolved = exact.solved;
  if (!exact.solved) {
    f.warnings.push_back(
        "WARNING: the double-precision re-solve found the frame singular");
  } else {
    f.precision =
        compare(a.displacement, exact.displacement, a.printed, exact.printed);
    if (f.precision.displacements > kPrecisionTolerance ||
        f.precision.end_forces > kPrecisionTolerance)
      f.warnings.push_back(
          "WARNING: single precision has lost digits (differences above " +
          sci(kPrecisionTolerance) + ")");
  }
  return f;
}

std::string report_text(const Findings& f) {
  std::string out =
      "Support reactions, global axes (- where the joint is free)\n";
  out += "  joint            RX            RY            RM\n";
  for (const Reaction& r : f.reactions) {
    out += column(std::to_string(r.joint), 7);
    for (int d = 0; d < 3; ++d)
      out += column(r.held[d] ? fixed(r.value[d], 3) : "-", 14);
    out += "\n";
  }
  if (f.reactions.empty()) out += "  (no joint is held)\n";

  out += "\nEquilibrium of the whole frame, reactions plus applied loads\n";
  const char* names[3] = {"sum X", "sum Y", "sum M about the origin"};
  for (int k = 0; k < 3; ++k)
    out += "  " + std::string(names[k]) + " = " + sci(f.balance.sum[k]) +
           "  (of " + sci(f.balance.scale[k]) + " in magnitudes)\n";
  out += f.balance.ok(kBalanceTolerance)
             ? "  in equilibrium\n"
             : "  WARNING: not in equilibrium (a sum above " +
                   sci(kBalanceTolerance) + " of its magnitudes)\n";

  out +=
      "\nPrecision: the single-precision results against a double-precision "
      "re-solve\n";
  if (!f.resolved) {
    out +=
        "  WARNING: the double-precision re-solve found the frame singular\n";
    return out;
  }
  out += "  largest difference of the displacements " +
         sci(f.precision.displacements) +
         " (of the largest displacement of its kind)\n";
  out += "  largest difference of the end forces     " +
         sci(f.precision.end_forces) +
         " (of the largest end force of its kind)\n";
  if (f.precision.displacements > kPrecisionTolerance ||
      f.precision.end_forces > kPrecisionTolerance)
    out +=
        "  WARNING: single precision has lost digits: a difference is above " +
        sci(kPrecisionTolerance) + "\n";
  else
    out += "  within " + sci(kPrecisionTolerance) + "\n";
  return out;
}

}  // namespace plot
