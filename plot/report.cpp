// The report on standard output: reactions, equilibrium and precision laid
// out as lines, forces in the digits of the end-force table.
#include "plot/report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "drawing/values.h"
#include "plot/buckling.h"

namespace plot {

namespace {

const char* const kDisplacementName[3] = {"NX", "NY", "NF"};
const char* const kForceName[6] = {"NI", "QI", "MI", "NJ", "QJ", "MJ"};

std::string sci(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2E", value);
  return text;
}

// Right-aligns: "12" in width 7 gets five spaces in front. A text as wide as the column or wider
// still gets one space, so neighbouring numbers never run together, though the line then shifts.
std::string column(const std::string& text, std::size_t width) {
  return text.size() < width ? std::string(width - text.size(), ' ') + text
                             : " " + text;
}

std::string digits_words(int digits) {
  return digits == 1 ? "1 significant digit"
                     : std::to_string(digits) + " significant digits";
}

// One group of the precision check, in words.
std::string deviation_line(const Deviation& d, bool displacements, const NameMap& names) {
  // Has to come first: below, `where` and `component` are used as a joint or member number and as
  // an index without a check.
  if (d.relative == 0) return "every difference within the printed digits";
  std::string where, scale;
  if (displacements) {
    where = "joint " + with_name(d.where, names.joint(d.where)) + " " +
            kDisplacementName[d.component];
    scale = d.component < 2 ? "the largest translation" : "the rotation scale";
  } else {
    where = "member " + with_name(d.where, names.member(d.where)) + " " + kForceName[d.component];
    // Components 2 and 5 are MI and MJ, the only ones measured against the moment scale; the
    // others are forces.
    scale = d.component % 3 == 2 ? "the moment scale" : "the largest force";
  }
  return "largest difference " + sci(d.relative) + " of " + scale + ", at " +
         where + ": " + digits_words(d.digits) + " to trust";
}

}  // namespace

// Works from the gravest question down. A failed analysis or any error finding returns with only
// the errors set, so reactions, balance and precision keep their defaults and `resolved` is not
// set. Callers test `errors` and `resolved` before they use the rest.
Findings examine(const Analysis& a) {
  Findings f;
  // Only the errors are kept here, and the near-buckling rule finds only a
  // warning: left unapplied, its critical load factor is not worked out
  // once more than the one below.
  BucklingLeft unapplied;
  for (Finding& finding : frame_findings(a, Places{}, &unapplied))
    if (finding.rule->severity == Severity::kError)
      f.errors.push_back(std::move(finding));
  if (a.status != 0 || !f.errors.empty()) return f;

  // The balance sums these reactions with the loads, so they have to be worked out first.
  f.reactions = reactions(a.frame, a.printed);
  f.balance = full_balance(a.frame, a.displacement, a.printed, f.reactions);
  if (!f.balance.ok(kBalanceTolerance))
    f.warnings.push_back("WARNING: reactions and loads are not in equilibrium");

  f.exact = reference_solution(a.frame);
  const Solution& exact = f.exact;
  f.resolved = exact.solved;
  // Precision and the critical load are worked out only when the double-precision solution exists.
  // Without it there is nothing to compare the printed results with, and report_text ends before
  // either would be shown.
  if (exact.solved) {
    f.precision = precision(a.frame, exact, a.displacement, a.printed);
    if (!f.precision.ok())
      f.warnings.push_back("WARNING: single precision leaves only " +
                           digits_words(f.precision.digits()) +
                           " of the printed results to trust");
    f.critical = critical_load(a.frame);
    const std::string stability = stability_warning(f.critical);
    // Kept apart from `warnings` so that drawn_warnings can tell whether the near-buckling warning
    // has been given already.
    if (!stability.empty()) f.stability = "WARNING: " + stability;
  }
  return f;
}

std::string checker_text(const std::string& path, const std::vector<Finding>& checker) {
  std::string out;
  for (const Finding& finding : checker) out += finding_line(path, finding);
  return out;
}

// Merges the program's own warnings, which come first, with the checker's findings. Notes are
// dropped, and so is a checker finding that says what an own warning already says.
std::vector<std::string> drawn_warnings(const Findings& own,
                                        const std::vector<Finding>& checker) {
  std::vector<std::string> out = own.warnings;
  if (!own.stability.empty()) out.push_back(own.stability);
  for (const Finding& f : checker) {
    if (f.rule->severity == Severity::kNote) continue;
    // Dropped only when examine() put its own precision warning in the list; if there was no
    // double-precision solution, the checker's finding is the one that stays.
    if (f.is(RuleId::kFewDigits) && own.resolved && !own.precision.ok()) continue;
    if (f.is(RuleId::kNearBuckling) && !own.stability.empty()) continue;
    std::string place;
    if (f.where.line > 0)
      place = " (line " + std::to_string(f.where.line) +
              (f.where.column > 0 ? ", column " + std::to_string(f.where.column) : "") + ")";
    out.push_back((f.rule->severity == Severity::kError ? "ERROR" : "WARNING") + place +
                  ": " + f.message);
  }
  return out;
}

// Takes what examine() filled in and leaves early twice: on any error, before a single table, and
// without a double-precision solution, after the equilibrium.
std::string report_text(const Findings& f, const audit::Units& units, const NameMap& map) {
  if (!f.errors.empty())
    return "The frame is a mechanism: no reactions, equilibrium or precision "
           "to report\n";
  std::string out = "Support reactions, global axes (- where the joint is free)" +
                    (units.declared() ? "; RX, RY in " + units.force + ", RM in " +
                                            units.of(audit::Dimension::kMoment)
                                      : std::string()) +
                    "\n";
  // With names, a column of them after the numbers, as wide as the widest.
  std::size_t width = 0;
  // The width is at least 4, the length of the heading "name". It stays 0 without names or without
  // reactions, and 0 is what leaves the column out of both heading and rows.
  if (!map.empty())
    for (const Reaction& r : f.reactions) width = std::max<std::size_t>({width, 4, map.joint(r.joint).size()});
  const auto pad = [](std::string s, std::size_t w) { return s.size() < w ? s + std::string(w - s.size(), ' ') : s; };
  out += "  joint" + (width ? "  " + pad("name", width) : "") +
         "            RX            RY            RM\n";
  for (const Reaction& r : f.reactions) {
    // The widths 7 and 14 match the heading, where "  joint" takes 7 characters and each of RX, RY
    // and RM ends a field of 14.
    out += column(std::to_string(r.joint), 7) + (width ? "  " + pad(map.joint(r.joint), width) : "");
    for (int d = 0; d < 3; ++d)
      out += column(r.held[d] ? force_text(r.value[d]) : "-", 14);
    out += "\n";
  }
  if (f.reactions.empty()) out += "  (no joint is held)\n";

  out += "\nEquilibrium of the whole frame, reactions plus applied loads\n";
  const char* names[3] = {"sum X", "sum Y", "sum M about the origin"};
  // The scale is a sum of magnitudes, not a share: "against" says so.
  const char* against[3] = {
      "every force that enters it", "every force that enters it",
      "every moment that enters it, forces with their lever arms"};
  for (int k = 0; k < 3; ++k)
    out += "  " + std::string(names[k]) + " = " + sci(f.balance.sum[k]) +
           "  (against " + sci(f.balance.scale[k]) + ", " + against[k] +
           ")\n";
  // The same test and tolerance as in examine(), so this line and the warning there cannot
  // disagree.
  out += f.balance.ok(kBalanceTolerance)
             ? "  in equilibrium (every sum within " + sci(kBalanceTolerance) +
                   " of what enters it)\n"
             : "  WARNING: not in equilibrium (a sum above " +
                   sci(kBalanceTolerance) + " of what enters it)\n";

  out +=
      "\nPrecision: the printed results against a double-precision "
      "solution\n";
  if (!f.resolved) {
    out += "  (no double-precision solution)\n";
    return out;
  }
  out += "  displacements: " + deviation_line(f.precision.displacements, true, map) +
         "\n";
  out += "  end forces:    " + deviation_line(f.precision.end_forces, false, map) +
         "\n";
  // Both outcomes quote kTrustedDigits, so the text follows if the number of digits wanted is
  // changed.
  if (!f.precision.ok())
    out += "  WARNING: single precision leaves only " +
           digits_words(f.precision.digits()) +
           " of the printed results to trust (" +
           std::to_string(PrecisionCheck::kTrustedDigits) + " wanted)\n";
  else
    out += "  at least " + std::to_string(PrecisionCheck::kTrustedDigits) +
           " significant digits of every printed value to trust\n";
  // Reached only with a double-precision solution, the one case in which examine() sets
  // `critical`.
  out += buckling_text(f.critical, map);
  return out;
}

}  // namespace plot
