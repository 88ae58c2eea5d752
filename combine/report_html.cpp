/*
 * Lays the results of a run out as one HTML page, from the identity of the input files down to the
 * envelope diagrams. report_html adds sections, tables and lists to a single page object in
 * reading order and takes the finished text from it at the end. The small helpers before it turn
 * numbers, hashes and governing combinations into cell text. Most tables share one list of rows,
 * which has to be cleared before each new table is filled.
 */
#include "combine/report_html.h"

#include <cmath>
#include <cstdio>

#include "combine/report_values.h"
#include "combine/summary.h"
#include "combine/svg.h"
#include "drawing/values.h"
#include "files/html.h"
#include "files/sha256.h"
#include "files/text.h"
#include "rules/model_words.h"

namespace combine {

namespace {

using audit::Dimension;

// Three decimals in scientific form, so that small movements keep their digits: 0.00123 becomes
// 1.230E-03. The buffer holds the longest double in this form with room to spare.
std::string displacement(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3E", value);
  return text;
}

// Six significant digits without trailing zeros: 2.50 becomes 2.5, and 1234567 becomes
// 1.23457e+06.
std::string place(double x) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", x);
  return text;
}

// An empty hash is shown as a dash, so a file that gives none does not stop the report. The hash
// is taken when the page is made, not when the case was read.
std::string file_sha(const std::string& path) {
  const std::string sha = audit::sha256_of_file(path);
  return sha.empty() ? "-" : sha;
}

// The pick counts within the envelope's list, and that list's entry counts within r.combinations,
// so `e` must be an envelope of `r` itself. The choice of units is added in brackets only for a
// patterned combination, since a plain one has no choice to tell.
std::string governing(const Results& r, const Envelope& e, const Pick& p) {
  const Combination& c = r.combinations[static_cast<std::size_t>(
      e.combinations[static_cast<std::size_t>(p.combination)])];
  return c.patterned() ? c.name + " (" + choice_text(c, p.units) + ")" : c.name;
}

}  // namespace

// The plan's hash is printed as the caller gives it, while those of the cases are worked out here.
// The study needs at least one case, and the tables and trust of the results must match its
// combinations index by index.
std::string report_html(const Results& r, const std::string& plan_sha256,
                        const std::vector<FileFinding>& findings) {
  const Study& study = *r.study;
  const audit::Units& u = r.units;
  const std::string F = u.after(Dimension::kForce), M = u.after(Dimension::kMoment),
                    L = u.after(Dimension::kLength);
  audit::HtmlPage page;
  page.title = "pframe-combine report: " + study.plan_path;
  page.mark = std::string(kHtmlMark);
  page.section("Calculation report: " + study.plan_path);
  // A list of pairs and not a map, because the key SHA-256 repeats: each hash belongs to the file
  // named just before it.
  std::vector<std::pair<std::string, std::string>> facts{
      {"Combination file", study.plan_path}, {"SHA-256", plan_sha256}};
  for (const Case& c : study.cases) {
    facts.push_back({"Case " + c.name, c.path});
    facts.push_back({"SHA-256", file_sha(c.path)});
  }
  facts.push_back({"Program", "pframe-combine " PFRAME_VERSION});
  facts.push_back({"Date", audit::utc_date()});
  facts.push_back({"Units", u.sentence()});
  page.facts(facts);

  // The frame-wide maxima first: what a checker looks for.
  for (const Envelope& e : r.envelopes) {
    page.heading("Frame-wide maxima of envelope " + e.name);
    std::vector<std::vector<std::string>> rows;
    // The rows mix kinds of quantity, so the unit stands with each name and not in the column's
    // head. Lengths and rotations take the scientific form, everything else the form of forces.
    for (const Maximum& m : frame_maxima(r, e))
      rows.push_back({m.what + u.after(m.unit),
                      m.unit == Dimension::kLength || m.unit == Dimension::kRotation
                          ? displacement(m.value)
                          : audit::force_text(m.value),
                      m.where, m.under});
    page.table({"quantity", "value", "where", "under"}, rows, 1, 2);
  }

  page.section("The model as entered");
  const audit::Frame& frame = study.frame;
  std::vector<std::vector<std::string>> rows;
  for (const audit::JointWords& j : audit::joint_words(frame))
    rows.push_back({std::to_string(j.joint), j.x, j.y, j.support, j.ties.empty() ? "-" : j.ties});
  page.heading("Joints");
  page.table({"joint", "x" + L, "y" + L, "support", "ties"}, rows, 1, 3);
  rows.clear();
  for (const audit::MemberWords& m : audit::member_words(frame))
    rows.push_back({std::to_string(m.member), m.ends, m.length, m.ea, m.ei, m.radius});
  page.heading("Members");
  page.table({"member", "joints", "length" + u.after(Dimension::kLength),
              "EA" + u.after(Dimension::kForce), "EI" + u.after(Dimension::kStiffness),
              "radius of gyration sqrt(EI/EA)" + u.after(Dimension::kLength)},
             rows, 2);
  // The loads are read from each case's own frame, while the joints and members above come from
  // the study's one frame.
  for (const Case& c : study.cases) {
    page.heading("Loads of case " + c.name + " (" + c.path + ")" +
                 (c.pattern ? ", patterned" : ""));
    const std::vector<std::string> loads = audit::load_words(c.whole.frame, u);
    if (loads.empty())
      page.paragraph("No loads.");
    else
      page.list(loads);
  }

  page.section("Findings");
  if (findings.empty()) {
    page.paragraph("No findings on the combination file or the cases' data files.");
  } else {
    std::vector<std::string> lines;
    for (const FileFinding& f : findings) {
      std::string line = audit::finding_line(f.path, f.finding);
      // The list wants bare lines, so one trailing line break is dropped. The test for an empty
      // line comes first, as back() on an empty string is undefined.
      if (!line.empty() && line.back() == '\n') line.pop_back();
      lines.push_back(line);
    }
    page.list(lines);
  }

  page.section("Cases and combinations");
  rows.clear();
  for (const Case& c : study.cases) rows.push_back({c.name, c.path, c.pattern ? "yes" : "no"});
  page.table({"case", "data file", "patterned"}, rows, 9);
  rows.clear();
  // Where the trust is not known a dash is shown, so that it cannot be read as zero digits.
  for (std::size_t k = 0; k < r.combinations.size(); ++k)
    rows.push_back({r.combinations[k].name, terms_text(study.plan, *r.combinations[k].line),
                    r.trust[k].known ? std::to_string(r.trust[k].digits) : "-"});
  page.table({"combination", "factors and cases", "digits to trust"}, rows, 2);

  // The first case's supports serve for all combinations. The reactions below are read by position
  // in this list, so they must be in the same order.
  const std::vector<audit::Reaction>& held = study.cases.front().whole.reactions;
  for (std::size_t k = 0; k < r.combinations.size(); ++k) {
    const Combination& c = r.combinations[k];
    const Tables& t = r.tables[k];
    page.section("Combination " + c.name + " = " + terms_text(study.plan, *c.line));
    // A patterned combination gets its three tables twice, for the largest and then for the
    // smallest values. A plain one gets them once, on the `largest` round, with nothing added to
    // the headings.
    for (const bool largest : {true, false}) {
      if (!c.patterned() && !largest) continue;
      const std::string which =
          !c.patterned() ? "" : (largest ? ", the largest" : ", the smallest");
      page.heading("Joint displacements" + which);
      rows.clear();
      for (std::size_t j = 0; j < t.displacement.size(); ++j)
        rows.push_back({std::to_string(j + 1), displacement(pick(t.displacement[j][0], largest)),
                        displacement(pick(t.displacement[j][1], largest)),
                        displacement(pick(t.displacement[j][2], largest))});
      page.table({"joint", "NX" + L, "NY" + L, "NF" + u.after(Dimension::kRotation)}, rows);
      page.heading("Member end forces" + which);
      rows.clear();
      for (std::size_t m = 0; m < t.printed.size(); ++m) {
        std::vector<std::string> row{std::to_string(m + 1)};
        for (std::size_t i = 0; i < 6; ++i)
          row.push_back(audit::force_text(pick(t.printed[m][i], largest)));
        rows.push_back(row);
      }
      page.table({"member", "NI" + F, "QI" + F, "MI" + M, "NJ" + F, "QJ" + F, "MJ" + M}, rows);
      page.heading("Support reactions" + which);
      rows.clear();
      for (std::size_t h = 0; h < held.size(); ++h) {
        std::vector<std::string> row{std::to_string(held[h].joint)};
        // A dash marks a direction that is not held; a held direction with no reaction shows its
        // zero instead.
        for (std::size_t d = 0; d < 3; ++d)
          row.push_back(held[h].held[d] ? audit::force_text(pick(t.reaction[h][d], largest)) : "-");
        rows.push_back(row);
      }
      page.table({"joint", "RX" + F, "RY" + F, "RM" + M}, rows);
    }
    // Stands after the loop, so it appears once for a combination, also where the tables were
    // given twice.
    const Trust& trust = r.trust[k];
    page.paragraph(trust.known ? "Precision against the double-precision solution: " +
                                     std::to_string(trust.digits) + " significant digits to trust."
                               : "No double-precision solution.");
  }

  // The tables here go through r.envelopes alone and do not take those of r.second.
  for (const Envelope& e : r.envelopes) {
    page.section("Envelope " + e.name);
    page.heading("Extremes along each member");
    rows.clear();
    for (const MemberEnvelope& me : e.members)
      for (Quantity q : kQuantities) {
        // The slot in the member's extremes comes from index_of and not from the place in
        // kQuantities, so the order of the rows can change without mixing up the quantities.
        const std::size_t qi = static_cast<std::size_t>(index_of(q));
        for (const bool largest : {true, false}) {
          const Extreme& x = largest ? me.largest[qi] : me.smallest[qi];
          rows.push_back({std::to_string(me.member),
                          std::string(quantity_name(q)) +
                              u.after(q == Quantity::kM ? Dimension::kMoment : Dimension::kForce),
                          largest ? "largest" : "smallest", audit::force_text(x.pick.value),
                          place(x.x), governing(r, e, x.pick)});
        }
      }
    page.table({"member", "quantity", "extreme", "value", "x" + L, "governing combination"}, rows,
               3, 5);
    page.heading("Reactions");
    rows.clear();
    // The largest and the smallest share a row, but each names its own governing combination, as
    // the two often differ. Direction 2 takes the moment's unit, the others the force's.
    for (const JointEnvelope& j : e.reactions)
      rows.push_back({std::to_string(j.joint),
                      std::string(kDirection[j.direction]) +
                          u.after(j.direction == 2 ? Dimension::kMoment : Dimension::kForce),
                      audit::force_text(j.largest.value), governing(r, e, j.largest),
                      audit::force_text(j.smallest.value), governing(r, e, j.smallest)});
    // 2 and 4 are the places of the two values, counted from zero. They are listed one by one
    // because a column of combination names stands between them.
    page.table({"joint", "direction", "largest", "by", "smallest", "by"}, rows,
               std::vector<std::size_t>{2, 4});
    page.heading("Displacements");
    rows.clear();
    // The same layout as for the reactions, with direction 2 now a rotation and the others
    // lengths, and with values in the scientific form.
    for (const JointEnvelope& j : e.displacements)
      rows.push_back({std::to_string(j.joint),
                      std::string(kDisplacementName[j.direction]) +
                          u.after(j.direction == 2 ? Dimension::kRotation : Dimension::kLength),
                      displacement(j.largest.value), governing(r, e, j.largest),
                      displacement(j.smallest.value), governing(r, e, j.smallest)});
    page.table({"joint", "direction", "largest", "by", "smallest", "by"}, rows,
               std::vector<std::size_t>{2, 4});
  }

  page.section("Envelope diagrams");
  page.figure(render_svg(r), "The envelopes of N, Q and M along every member.");
  return page.text();
}

}  // namespace combine
