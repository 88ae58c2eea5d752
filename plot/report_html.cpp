/*
 * Turns a solved frame, its findings and a finished drawing into the text of one HTML page,
 * returned as a string. It computes little of its own: only the frame-wide maxima are worked out
 * here, from section values along the members, while reactions, equilibrium and precision are
 * taken from the findings as they come. The helpers at the top fix the number formats, and the
 * page object gathers title, sections, tables and lists in the order of the calls. The errors in
 * the findings are not looked at, so the caller has to pass a frame that was solved.
 */
#include "plot/report_html.h"

#include <cmath>
#include <cstdio>

#include "drawing/values.h"
#include "files/html.h"
#include "frame/mechanics.h"
#include "rules/model_words.h"

namespace plot {

namespace {

using audit::Dimension;

std::string sci(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2E", value);
  return text;
}

// One decimal more than sci, so four significant digits: 0.0123456 gives "1.235E-02".
std::string displacement(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3E", value);
  return text;
}

}  // namespace

std::string report_html(const std::string& data, const std::string& data_sha256, const Analysis& a,
                        const Findings& f, const std::vector<Finding>& checker,
                        const audit::Units& u, const std::string& drawing) {
  audit::HtmlPage page;
  page.title = "pframe-plot report: " + data;
  page.mark = std::string(kHtmlMark);
  page.section("Calculation report: " + data);
  page.facts({{"Data file", data},
              {"SHA-256", data_sha256},
              {"Program", "pframe-plot " PFRAME_VERSION},
              {"Date", audit::utc_date()},
              {"Units", u.sentence()}});

  // The frame-wide maxima: along each member its ends and the extremes
  // between, by the member's own mechanics from its printed end forces.
  {
    page.heading("Frame-wide maxima");
    std::vector<std::vector<std::string>> rows;
    const char* names[3] = {"N", "Q", "M"};
    const audit::Quantity quantities[3] = {audit::Quantity::kN, audit::Quantity::kQ,
                                           audit::Quantity::kM};
    for (int q = 0; q < 3; ++q) {
      double best = 0, at = 0;
      // Members are numbered from 1, so 0 can stand for "none looked at yet". The first candidate
      // is then taken whatever its value, and a frame whose forces are all zero still gets its
      // row.
      int member = 0;
      for (std::size_t m = 0; m < a.printed.size(); ++m) {
        const audit::Beam b = audit::beam(a.frame, static_cast<int>(m + 1));
        const audit::Six local = audit::local_from_printed(a.printed[m]);
        // Only the forces at end i go in. The value at end j is therefore carried along the member
        // by its mechanics, not read from the printed NJ, QJ and MJ, and may differ from them by
        // rounding.
        const std::array<double, 3> end_i{local[0], local[1], local[2]};
        std::vector<audit::Extreme> candidates = audit::extremes(b, end_i, quantities[q]);
        // Both ends join the candidates because the largest value often lies there and not in
        // between: a cantilever with a load at its tip has its largest moment at the fixed end.
        candidates.push_back({0, audit::value(audit::section(b, end_i, 0), quantities[q])});
        // At x = length the section is taken on its left side, the side that lies within the
        // member.
        candidates.push_back(
            {b.length,
             audit::value(audit::section(b, end_i, b.length, audit::Side::kLeft), quantities[q])});
        // Sizes are compared without sign, but the signed value is kept: after 5, a -8 wins and is
        // shown as -8. The comparison is strict, so a later 8 does not replace it and ties stay
        // with the earlier candidate and the lower member number.
        for (const audit::Extreme& e : candidates)
          if (member == 0 || std::fabs(e.value) > std::fabs(best))
            best = e.value, at = e.x, member = static_cast<int>(m + 1);
      }
      if (member == 0) continue;
      char x[32];
      std::snprintf(x, sizeof x, "%.6g", at);
      rows.push_back({std::string("largest |") + names[q] + "|" +
                          u.after(q == 2 ? Dimension::kMoment : Dimension::kForce),
                      audit::force_text(best),
                      "member " + std::to_string(member) + " at x = " + x});
    }
    const char* dn[3] = {"NX", "NY", "NF"};
    // The same search over the joints, with 0 again meaning none yet; d = 2 is the rotation and so
    // takes another unit than the two lengths.
    for (int d = 0; d < 3; ++d) {
      double best = 0;
      int joint = 0;
      for (std::size_t j = 0; j < a.displacement.size(); ++j)
        if (joint == 0 || std::fabs(a.displacement[j][d]) > std::fabs(best))
          best = a.displacement[j][d], joint = static_cast<int>(j + 1);
      if (joint == 0) continue;
      rows.push_back({std::string("largest displacement |") + dn[d] + "|" +
                          u.after(d == 2 ? Dimension::kRotation : Dimension::kLength),
                      displacement(best), "joint " + std::to_string(joint)});
    }
    const char* rn[3] = {"RX", "RY", "RM"};
    for (int d = 0; d < 3; ++d) {
      const Reaction* best = nullptr;
      // Directions that the support leaves free are passed over, so their stored values never
      // compete. The pointer goes into f.reactions, which does not change here.
      for (const Reaction& r : f.reactions)
        if (r.held[d] && (!best || std::fabs(r.value[d]) > std::fabs(best->value[d]))) best = &r;
      // Where no joint is held in this direction the row is left out: a frame with no support
      // against rotation gets no RM row.
      if (!best) continue;
      rows.push_back({std::string("largest reaction |") + rn[d] + "|" +
                          u.after(d == 2 ? Dimension::kMoment : Dimension::kForce),
                      audit::force_text(best->value[d]), "joint " + std::to_string(best->joint)});
    }
    page.table({"quantity", "value", "where"}, rows, 1, 2);
  }

  page.section("The model as entered");
  std::vector<std::vector<std::string>> rows;
  for (const audit::JointWords& j : audit::joint_words(a.frame))
    rows.push_back({std::to_string(j.joint), j.x, j.y, j.support, j.ties.empty() ? "-" : j.ties});
  page.heading("Joints");
  page.table({"joint", "x" + u.after(Dimension::kLength), "y" + u.after(Dimension::kLength),
              "support", "ties"},
             rows, 1, 3);
  // The tables from here on share this one vector, so it is emptied before it is filled again;
  // otherwise the joints' rows would turn up among the members.
  rows.clear();
  for (const audit::MemberWords& m : audit::member_words(a.frame))
    rows.push_back({std::to_string(m.member), m.ends, m.length, m.ea, m.ei, m.radius});
  page.heading("Members");
  page.table({"member", "joints", "length" + u.after(Dimension::kLength),
              "EA" + u.after(Dimension::kForce), "EI" + u.after(Dimension::kStiffness),
              "radius of gyration sqrt(EI/EA)" + u.after(Dimension::kLength)},
             rows, 2);
  page.heading("Loads");
  const std::vector<std::string> loads = audit::load_words(a.frame, u);
  if (loads.empty())
    page.paragraph("No loads.");
  else
    page.list(loads);

  page.section("The checker's findings");
  if (checker.empty()) {
    page.paragraph("pframe-check finds nothing to report on " + data + ".");
  } else {
    std::vector<std::string> lines;
    for (const Finding& finding : checker) {
      std::string line = audit::finding_line(data, finding);
      // A list entry needs no line end of its own. The test for an empty line comes first because
      // back() on an empty string is undefined.
      if (!line.empty() && line.back() == '\n') line.pop_back();
      lines.push_back(line);
    }
    page.list(lines);
  }

  page.section("Results");
  page.heading("Joint displacements, global axes");
  rows.clear();
  for (std::size_t j = 0; j < a.displacement.size(); ++j)
    rows.push_back({std::to_string(j + 1), displacement(a.displacement[j][0]),
                    displacement(a.displacement[j][1]), displacement(a.displacement[j][2])});
  page.table({"joint", "NX" + u.after(Dimension::kLength), "NY" + u.after(Dimension::kLength),
              "NF" + u.after(Dimension::kRotation)},
             rows);
  page.heading("Member end forces, member axes");
  rows.clear();
  for (std::size_t m = 0; m < a.printed.size(); ++m) {
    std::vector<std::string> row{std::to_string(m + 1)};
    // The six values go out in their stored order, which has to match the headings NI to MJ below,
    // and without the conversion to local forces that the maxima use.
    for (double v : a.printed[m]) row.push_back(audit::force_text(v));
    rows.push_back(row);
  }
  const std::string F = u.after(Dimension::kForce), M = u.after(Dimension::kMoment);
  page.table({"member", "NI" + F, "QI" + F, "MI" + M, "NJ" + F, "QJ" + F, "MJ" + M}, rows);
  page.heading("Support reactions, global axes");
  rows.clear();
  for (const Reaction& r : f.reactions) {
    std::vector<std::string> row{std::to_string(r.joint)};
    // A dash marks a direction that is not held, which keeps it apart from a held one whose
    // reaction happens to be zero.
    for (int d = 0; d < 3; ++d) row.push_back(r.held[d] ? audit::force_text(r.value[d]) : "-");
    rows.push_back(row);
  }
  page.table({"joint", "RX" + F, "RY" + F, "RM" + M}, rows);
  page.heading("Equilibrium of the whole frame, reactions plus applied loads");
  const char* names[3] = {"sum X", "sum Y", "sum M about the origin"};
  rows.clear();
  for (int k = 0; k < 3; ++k)
    rows.push_back({names[k], sci(f.balance.sum[k]), sci(f.balance.scale[k])});
  page.table({"sum", "value", "against what enters it"}, rows);
  // The tolerance is a share of the scale beside each sum, not a force: with a scale of 500, a sum
  // of up to 0.05 passes.
  page.paragraph(f.balance.ok(kBalanceTolerance)
                     ? "In equilibrium: every sum within " + sci(kBalanceTolerance) +
                           " of what enters it."
                     : "WARNING: not in equilibrium (a sum above " + sci(kBalanceTolerance) +
                           " of what enters it).");
  page.heading("Precision against the double-precision solution");
  if (!f.resolved) {
    page.paragraph("No double-precision solution.");
  } else {
    // Words one deviation, with disp choosing between joint and member names. The place is printed
    // as it stands, with no 1 added as for the loop indexes above, and the remainder keeps the
    // component inside its array: for end forces, 4 gives "QJ". A relative difference of exactly 0
    // has no place worth naming and returns early.
    const auto dev = [](const Deviation& d, bool disp) {
      if (d.relative == 0) return std::string("every difference within the printed digits");
      const char* dn[3] = {"NX", "NY", "NF"};
      const char* fn[6] = {"NI", "QI", "MI", "NJ", "QJ", "MJ"};
      return "largest difference " + sci(d.relative) + " at " +
             (disp ? "joint " + std::to_string(d.where) + " " + dn[d.component % 3]
                   : "member " + std::to_string(d.where) + " " + fn[d.component % 6]) +
             ": " + std::to_string(d.digits) + " significant digits to trust";
    };
    page.table({"results", "against the double-precision solution"},
               {{"displacements", dev(f.precision.displacements, true)},
                {"end forces", dev(f.precision.end_forces, false)}},
               9);
    page.paragraph(std::to_string(f.precision.digits()) +
                   " significant digits of the printed results to trust.");
  }

  page.section("Drawing");
  page.figure(drawing, "The frame, its loads, its deformed shape and N, Q, M along every member.");
  return page.text();
}

}  // namespace plot
