// The report as text: the cases, each combination's tables in the layout of
// pframe's own result file with the units present in each value and the
// digits to trust, then each envelope's tables member by member. The pieces
// are laid out side by side on threads and joined in their order, so the
// text is the same whatever the number of threads.
#include <algorithm>
#include <array>
#include <cstdio>

#include "combine/data_file.h"
#include "combine/marks.h"
#include "combine/parallel.h"
#include "combine/report.h"
#include "combine/units.h"
#include "combine/report_values.h"
#include "drawing/values.h"
#include "recio/render.h"

namespace combine {

namespace {

std::string integer_field(int value, int width) {
  std::string text;
  recio::render::render_integer(value, width, text);
  return text;
}

std::string trimmed(const std::string& field) {
  const std::size_t first = field.find_first_not_of(' ');
  return first == std::string::npos ? field : field.substr(first);
}

// Right-aligned in `width`, or after one blank where it is wider.
std::string column(const std::string& text, std::size_t width) {
  return text.size() < width ? std::string(width - text.size(), ' ') + text
                             : " " + text;
}

std::string padded(const std::string& text, std::size_t width) {
  return text.size() < width ? text + std::string(width - text.size(), ' ')
                             : text;
}

std::string sci(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2E", value);
  return text;
}

// A place along a member as the envelope tables show it: F9.3, and where
// the values jump there, - for the side before and + for the side after.
std::string place(double x, Side side, bool jump) {
  float real = 0;
  to_real(x, real);
  std::string text;
  recio::render::render_fixed(real, 9, 3, text);
  return text + (jump ? (side == Side::kBefore ? "-" : "+") : " ");
}

// The widest of the names of these joints, at least the heading's 4; 0
// without names (no column of names).
template <typename Rows, typename Joint>
std::size_t name_width(const audit::NameMap& names, const Rows& rows, Joint joint) {
  if (names.empty()) return 0;
  std::size_t width = 4;
  for (const auto& row : rows) width = std::max(width, names.joint(joint(row)).size());
  return width;
}

// The column of a joint's name after its number, where there are names.
std::string name_cell(const audit::NameMap& names, int joint, std::size_t width) {
  return width == 0 ? "" : "  " + padded(names.joint(joint), width);
}

std::string digits_words(int digits) {
  return digits == 1 ? "1 significant digit"
                     : std::to_string(digits) + " significant digits";
}

// Where a bound is, and the scale it is measured against.
std::string bound_place(bool at_joint, int where, int component, const audit::NameMap& names) {
  const std::string at =
      at_joint ? "joint " + audit::with_name(where, names.joint(where)) + "'s " +
                     kDisplacementName[component]
               : "member " + audit::with_name(where, names.member(where)) + "'s " +
                     kForceName[component];
  const std::string scale =
      at_joint ? (component < 2 ? "the largest translation" : "the rotation scale")
               : (component % 3 == 2 ? "the moment scale" : "the largest force");
  return scale + ", at " + at;
}

std::string trust_of_the_printed(const Trust& t, const audit::NameMap& names);

// A combination's values that no field holds keep no digit: the trust
// line says how many, after what it says of the others.
std::string trust_line(const Trust& t, const audit::NameMap& names) {
  std::string line = trust_of_the_printed(t, names);
  if (t.unprintable == 0) return line;
  const bool one = t.unprintable == 1;
  line.insert(line.find('\n'),
              "; none of the " +
                  (one ? std::string("1 value") : std::to_string(t.unprintable) + " values") +
                  " too large for " + (one ? "its field" : "their fields") +
                  " (asterisks)");
  return line;
}

std::string trust_of_the_printed(const Trust& t, const audit::NameMap& names) {
  if (!t.known) return "Trust: no double-precision solution to measure it by\n";
  if (t.relative == 0) {
    if (t.digits == 7) return "Trust: every error bound within the printed digits\n";
    return "Trust: every error bound within the printed digits; " + digits_words(t.digits) +
           " by the largest bound, " + sci(t.bound) + " of " +
           bound_place(t.bound_at_joint, t.bound_where, t.bound_component, names) + "\n";
  }
  const std::string where =
      t.at_joint ? "joint " + audit::with_name(t.where, names.joint(t.where)) + "'s " +
                       kDisplacementName[t.component]
                 : "member " + audit::with_name(t.where, names.member(t.where)) + "'s " +
                       kForceName[t.component];
  const std::string scale =
      t.at_joint ? (t.component < 2 ? "the largest translation"
                                    : "the rotation scale")
                 : (t.component % 3 == 2 ? "the moment scale"
                                         : "the largest force");
  std::string out = "Trust: " + digits_words(t.digits) +
                    " of the printed values (the largest error bound, " +
                    sci(t.relative) + " of " + scale + ", at " + where + ")\n";
  if (t.digits < 3)
    out += "WARNING: fewer than 3 significant digits to trust: the cases' "
           "errors in single precision, times their factors, are large "
           "against this combination's own values (cases that cancel lose "
           "digits)\n";
  return out;
}

// The units after a heading, where declared.
std::string reaction_units(const audit::Units& u) {
  if (!u.declared()) return "";
  return "; RX, RY in " + u.of(audit::Dimension::kForce) + ", RM in " +
         u.of(audit::Dimension::kMoment);
}
std::string displacement_units(const audit::Units& u) {
  if (!u.declared()) return "";
  return "; NX, NY in " + u.of(audit::Dimension::kLength) + ", NF in rad";
}
std::string force_units(const audit::Units& u) {
  if (!u.declared()) return "";
  return "Units: NX, NY in " + u.of(audit::Dimension::kLength) +
         ", NF in rad; NI, QI, NJ, QJ in " + u.of(audit::Dimension::kForce) +
         ", MI, MJ in " + u.of(audit::Dimension::kMoment) + "\n";
}

std::string reaction_table(const Tables& t, const Study& study, bool largest,
                           const std::string& which, const audit::NameMap& names) {
  const std::vector<audit::Reaction>& held =
      study.cases.front().whole.reactions;
  const std::size_t width =
      name_width(names, held, [](const audit::Reaction& r) { return r.joint; });
  std::string out = "Support reactions, global axes (- where the joint is free)" +
                    which + "\n  joint" + (width ? "  " + padded("name", width) : "") +
                    "            RX            RY            RM\n";
  for (std::size_t h = 0; h < held.size(); ++h) {
    out += column(std::to_string(held[h].joint), 7) + name_cell(names, held[h].joint, width);
    for (std::size_t d = 0; d < 3; ++d)
      out += column(held[h].held[d]
                        ? audit::force_text(pick(t.reaction[h][d], largest))
                        : "-",
                    14);
    out += "\n";
  }
  if (held.empty()) out += "  (no joint is held)\n";
  return out;
}

// The units present in each value of a patterned combination's table.
std::string unit_lines(const Combination& c, const Study& study,
                       bool largest, const audit::NameMap& names) {
  std::string out;
  const auto entry = [&](bool first, const char* name, auto get) {
    out += first ? " " : " | ";
    out += name;
    out += ' ';
    // append_choice(c, units_of(c, get, largest), true, out), without
    // holding the choice: the report lists the units of every value.
    const bool one = c.patterns.size() == 1;
    for (std::size_t k = 0; k < c.patterns.size(); ++k) {
      const PatternTerm& p = c.patterns[k];
      if (k > 0) out += "; ";
      if (!one) {
        out += p.patterned->name;
        out += ": ";
      }
      UnitRuns runs(*p.patterned, out);
      for (std::size_t u = 0; u < p.patterned->units.size(); ++u) {
        const double v = p.factor * get(p.patterned->units[u].response);
        if (largest ? v > 0 : v < 0) runs.add(static_cast<int>(u));
      }
      if (runs.empty())
        out += one ? "-" : "none";
      else
        runs.finish();
    }
  };
  for (std::size_t j = 0; j < study.frame.joints.size(); ++j) {
    const int joint = static_cast<int>(j) + 1;
    out += "  joint " + audit::with_name(joint, names.joint(joint)) + ":";
    for (std::size_t d = 0; d < 3; ++d)
      entry(d == 0, kDisplacementName[d],
            [&](const Response& r) { return r.displacement[j][d]; });
    out += '\n';
  }
  for (std::size_t m = 0; m < study.frame.members.size(); ++m) {
    const int member = static_cast<int>(m) + 1;
    out += "  member " + audit::with_name(member, names.member(member)) + ":";
    for (std::size_t k = 0; k < 6; ++k)
      entry(k == 0, kForceName[k],
            [&](const Response& r) { return r.printed[m][k]; });
    out += '\n';
  }
  const std::vector<audit::Reaction>& held = study.cases.front().whole.reactions;
  for (std::size_t h = 0; h < held.size(); ++h) {
    out += "  reaction at joint " + audit::with_name(held[h].joint, names.joint(held[h].joint)) +
           ":";
    bool first = true;
    for (std::size_t d = 0; d < 3; ++d) {
      if (!held[h].held[d]) continue;
      entry(first, kReactionName[d],
            [&](const Response& r) { return r.reactions[h].value[d]; });
      first = false;
    }
    out += '\n';
  }
  return out;
}

std::string case_lines(const Study& study) {
  std::string out = "Cases\n";
  std::size_t width = 0;
  for (const Case& c : study.cases) width = std::max(width, c.name.size());
  for (std::size_t k = 0; k < study.cases.size(); ++k) {
    const Case& c = study.cases[k];
    out += "  " + padded(c.name, width) + "  " + study.plan.cases[k].file;
    if (c.pattern) {
      out += ", patterned: ";
      if (c.units.empty()) out += "no unit";
      for (std::size_t u = 0; u < c.units.size(); ++u) {
        const Unit& unit = c.units[u];
        if (u) out += ' ';
        out += unit.name;
        if (unit.made == 0 && unit.joint_record.empty()) {
          out += " (members";
          for (int m : unit.members) out.append(" ").append(std::to_string(m));
          out += ")";
        }
      }
    }
    const int digits = case_digits(c);
    if (digits < 0)
      out += "; no double-precision solution to measure its digits by";
    else
      out.append("; ").append(digits_words(digits)).append(" to trust");
    if (digits >= 0 && digits < audit::PrecisionCheck::kTrustedDigits)
      out += " (WARNING: fewer than 3)";
    out += "\n";
  }
  return out;
}

// "ULS2 (Q: m1-m3)": the combination that governs a value, with its units.
std::string governing(const Results& r, const Envelope& e, const Pick& p) {
  const Combination& c =
      r.combinations[static_cast<std::size_t>(e.combinations[static_cast<std::size_t>(p.combination)])];
  if (!c.patterned()) return c.name;
  return c.name + " (" + choice_text(c, p.units) + ")";
}

const std::string& combination_name(const Results& r, const Envelope& e,
                                    const Pick& p) {
  return r.combinations[static_cast<std::size_t>(
                            e.combinations[static_cast<std::size_t>(p.combination)])]
      .name;
}

std::string member_table(const Results& r, const Envelope& e,
                         const MemberEnvelope& me) {
  const audit::Member& mem = r.study->frame.members[static_cast<std::size_t>(me.member - 1)];
  std::size_t width = 4;
  for (int c : e.combinations)
    width = std::max(width, r.combinations[static_cast<std::size_t>(c)].name.size());
  const audit::NameMap& names = r.names;
  std::string out = "Member " + audit::with_name(me.member, names.member(me.member)) +
                    ", joints " + audit::with_name(mem.i, names.joint(mem.i)) + " to " +
                    audit::with_name(mem.j, names.joint(mem.j)) +
                    ", length " + trimmed(force_field(me.length)) + "\n";
  out += "         x";
  for (Quantity q : kQuantities)
    for (const char* which : {" largest", " smallest"})
      out += column(std::string(quantity_name(q)) + which, 12) +
             std::string(width + 1, ' ');
  while (out.back() == ' ') out.pop_back();
  out += "\n";
  for (const SectionRow& row : me.rows) {
    if (!row_shown(row)) continue;
    std::string line = place(row.x, row.side, row.jump);
    for (std::size_t q = 0; q < 3; ++q)
      for (const Pick* p : {&row.largest[q], &row.smallest[q]})
        line += force_field(p->value) + " " +
                padded(combination_name(r, e, *p), width);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line + "\n";
  }
  for (Quantity q : kQuantities) {
    const std::size_t qi = static_cast<std::size_t>(index_of(q));
    for (const bool largest : {true, false}) {
      const Extreme& x = largest ? me.largest[qi] : me.smallest[qi];
      const bool jump = std::any_of(me.rows.begin(), me.rows.end(),
                                    [&](const SectionRow& row) {
                                      return row.x == x.x && row.jump;
                                    });
      out += std::string("  ") + (largest ? "largest  " : "smallest ") +
             quantity_name(q) + force_field(x.pick.value) + " at x =" +
             place(x.x, x.side, jump) + " " + governing(r, e, x.pick) + "\n";
    }
  }
  return out;
}

std::string joint_table(const Results& r, const Envelope& e,
                        const std::vector<JointEnvelope>& rows,
                        bool displacements) {
  std::vector<std::string> by_largest, by_smallest;
  std::size_t width = 2;
  for (const JointEnvelope& j : rows) {
    by_largest.push_back(governing(r, e, j.largest));
    by_smallest.push_back(governing(r, e, j.smallest));
    width = std::max({width, by_largest.back().size(), by_smallest.back().size()});
  }
  const std::size_t field = displacements ? 13 : 12;
  const std::size_t names =
      name_width(r.names, rows, [](const JointEnvelope& j) { return j.joint; });
  std::string out = "  joint" + (names ? "  " + padded("name", names) : "") +
                    "  direction" + column("largest", field + 1) +
                    "  " + padded("by", width) + column("smallest", field + 1) +
                    "  by\n";
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const JointEnvelope& j = rows[k];
    const std::string name =
        displacements ? kDisplacementName[j.direction] : kDirection[j.direction];
    const auto value = [&](double v) {
      // Reactions as pframe-plot prints them, 0.500 (a companion's own
      // table); displacements in pframe's field.
      return displacements ? displacement_field(v) : column(audit::force_text(v), field);
    };
    std::string line = column(std::to_string(j.joint), 7) +
                       name_cell(r.names, j.joint, names) + "  " +
                       padded(name, 9) + " " + value(j.largest.value) + "  " +
                       padded(by_largest[k], width) + " " +
                       value(j.smallest.value) + "  " + by_smallest[k];
    out += line + "\n";
  }
  return out;
}

// One combination: its tables (both bounds for a patterned one, with the
// units present in each value) and its trust.
// `lines`: the units present in its largest and its smallest values, where
// they were laid out already (unit_lines); nullptr lays them out here.
std::string combination_block(const Results& r, std::size_t k,
                              const std::array<std::string, 2>* lines = nullptr) {
  const Study& study = *r.study;
  const Combination& c = r.combinations[k];
  const Tables& t = r.tables[k];
  std::string out = "\nCombination " + c.name + " = " +
                    terms_text(study.plan, *c.line) + "\n" + force_units(r.units);
  if (!c.patterned()) {
    out += displacement_table(t, true) + force_table(t, true) +
           reaction_table(t, study, true, reaction_units(r.units), r.names);
  } else {
    std::string names;
    for (const PatternTerm& p : c.patterns)
      names += (names.empty() ? "" : " and ") + p.patterned->name;
    for (const bool largest : {true, false}) {
      const std::string which = largest ? "largest" : "smallest";
      out += "The " + which + " values over every choice of the units of " +
             names + "\n";
      out += displacement_table(t, largest) + force_table(t, largest) +
             reaction_table(t, study, largest, ", the " + which + reaction_units(r.units),
                            r.names);
      out += "Units " +
             std::string(c.patterns.size() == 1 ? "of " + names + " " : "") +
             "present in the " + which + " values\n" +
             (lines != nullptr ? (*lines)[largest ? 0 : 1]
                               : unit_lines(c, study, largest, r.names));
    }
  }
  out += trust_line(r.trust[k], r.names);
  for (const std::string& line : stability_lines(c, r.stability[k], r.names))
    out += line + "\n";
  const std::string near = audit::stability_warning(r.stability[k].critical);
  if (!near.empty()) out += "WARNING: " + near + "\n";
  if (!r.second_order.empty()) {
    const SecondOrderAnswer& s = r.second_order[k];
    out += "Second order (P-Delta and P-delta), double precision: ";
    if (!s.why.empty())
      return out + "refused: " + s.why + "\n";
    out += std::to_string(s.result.iterations) +
           " iterations, the last change " + sci(s.result.change) +
           " of the largest displacement\n";
    out += displacement_table(s.tables, true) + force_table(s.tables, true) +
           reaction_table(s.tables, study, true, ", second order" + reaction_units(r.units),
                          r.names);
  }
  return out;
}

// One envelope: its members' tables, its reactions and displacements.
// `made`: the members' tables (member_table), where they were laid out
// already; else they are laid out here on `threads`.
std::string envelope_block(const Results& r, const Envelope& e, int threads,
                           const std::string& kind,
                           std::vector<std::string>* made = nullptr) {
  std::string out = "\nEnvelope " + e.name + kind + " of";
  for (int c : e.combinations)
    out += " " + r.combinations[static_cast<std::size_t>(c)].name;
  out += ": at each section of each member the largest and the smallest N, "
         "Q and M, each with the combination that governs (x- and x+: just "
         "before and just after a place where a value jumps)" +
         (r.units.declared() ? "; x in " + r.units.of(audit::Dimension::kLength) +
                                   ", N and Q in " + r.units.of(audit::Dimension::kForce) +
                                   ", M in " + r.units.of(audit::Dimension::kMoment)
                             : std::string()) +
         "\n";
  std::vector<std::string> tables;
  if (made != nullptr) {
    tables = std::move(*made);
  } else {
    tables.resize(e.members.size());
    parallel_for(tables.size(),
                 [&](std::size_t m) { tables[m] = member_table(r, e, e.members[m]); },
                 threads);
  }
  for (const std::string& t : tables) out += "\n" + t;
  out += "\nReactions of envelope " + e.name +
         ", global axes: the largest and the smallest at each held "
         "direction" + reaction_units(r.units) + "\n";
  out += e.reactions.empty() ? "  (no joint is held)\n"
                             : joint_table(r, e, e.reactions, false);
  out += "\nDisplacements of envelope " + e.name +
         ": the largest and the smallest of each" + displacement_units(r.units) + "\n";
  out += joint_table(r, e, e.displacements, true);
  return out;
}

}  // namespace

std::string displacement_table(const Tables& t, bool largest) {
  // (7X,'I',7X,'NX',13X,'NY',13X,'NF'/) and (2X,I6,3E13.4); the record that
  // the slash ends empty is written as one blank.
  std::string out = "       I       NX             NY             NF\n \n";
  for (std::size_t j = 0; j < t.displacement.size(); ++j) {
    out.append("  ").append(integer_field(static_cast<int>(j + 1), 6));
    for (std::size_t d = 0; d < 3; ++d)
      out += displacement_field(pick(t.displacement[j][d], largest));
    out += "\n";
  }
  return out;
}

std::string force_table(const Tables& t, bool largest) {
  // (3X,'I',6X,'NI',10X,'QI',10X,'MI',11X,'NJ',10X,'QJ',10X,'MJ'/) and
  // (1X,I2,6F12.3).
  std::string out =
      "   I      NI          QI          MI           NJ          QJ          "
      "MJ\n \n";
  for (std::size_t m = 0; m < t.printed.size(); ++m) {
    out.append(" ").append(integer_field(static_cast<int>(m + 1), 2));
    for (std::size_t k = 0; k < 6; ++k)
      out += force_field(pick(t.printed[m][k], largest));
    out += "\n";
  }
  return out;
}

namespace {

// The combinations of the report's first batch, whose pieces are made side
// by side before the room for all of it is taken.
std::size_t first_batch(int threads) {
  return std::max<std::size_t>(64, 64 * static_cast<std::size_t>(std::max(threads, 1)));
}

}  // namespace

Beside text_pieces_beside(TextPieces& pieces) {
  Beside b;
  // The patterned lists first, the costliest, then the members' tables.
  auto patterned = std::make_shared<std::vector<std::size_t>>();
  auto members = std::make_shared<std::vector<std::pair<std::size_t, std::size_t>>>();
  b.start = [&pieces, patterned, members](const Results& r) {
    const std::size_t n = std::min(first_batch(pieces.threads), r.combinations.size());
    pieces.unit_lines.assign(n, {});
    for (std::size_t k = 0; k < n; ++k)
      if (r.combinations[k].patterned()) patterned->push_back(k);
    pieces.envelope_tables.assign(r.envelopes.size(), {});
    for (std::size_t e = 0; e < r.envelopes.size(); ++e) {
      pieces.envelope_tables[e].resize(r.envelopes[e].members.size());
      for (std::size_t m = 0; m < r.envelopes[e].members.size(); ++m) members->emplace_back(e, m);
    }
    pieces.made = true;
    return 2 * patterned->size() + members->size();
  };
  b.piece = [&pieces, patterned, members](const Results& r, std::size_t at) {
    const std::size_t lists = 2 * patterned->size();
    if (at < lists) {
      const std::size_t k = (*patterned)[at / 2];
      pieces.unit_lines[k][at % 2] =
          unit_lines(r.combinations[k], *r.study, at % 2 == 0, r.names);
      return;
    }
    const auto [e, m] = (*members)[at - lists];
    pieces.envelope_tables[e][m] = member_table(r, r.envelopes[e], r.envelopes[e].members[m]);
  };
  return b;
}

std::string report_text(const Results& r, int threads, TextPieces* made) {
  const Study& study = *r.study;
  if (made != nullptr && !made->made) made = nullptr;
  std::string out = std::string(kTextMark) + study.plan_path + "\n" +
                    r.units.sentence() + "\n\n";
  out += case_lines(study);
  // The pieces side by side, a batch at a time, then in their order: the
  // report is most of the memory of a long plan, and is held about once.
  // The room for all of it is taken after the first batch, from the size
  // of its pieces (the blocks of one frame differ little).
  const std::size_t count = r.combinations.size();
  const std::size_t batch = first_batch(threads);
  std::vector<std::string> blocks;
  // The envelopes' member tables are laid out beside the first batch, and
  // a patterned block's lists of units (most of its work) each as a piece
  // of its own, first: so that the threads share the work evenly, not a
  // patterned block each and the plain ones after.
  std::vector<std::vector<std::string>> envelope_tables(r.envelopes.size());
  std::vector<std::pair<std::size_t, std::size_t>> members;
  if (made != nullptr) envelope_tables = std::move(made->envelope_tables);
  for (std::size_t e = 0; made == nullptr && e < r.envelopes.size(); ++e) {
    envelope_tables[e].resize(r.envelopes[e].members.size());
    for (std::size_t m = 0; m < r.envelopes[e].members.size(); ++m) members.emplace_back(e, m);
  }
  for (std::size_t from = 0; from < count; from += batch) {
    const std::size_t n = std::min(batch, count - from);
    blocks.assign(n, std::string());
    std::vector<std::size_t> patterned, order;
    for (std::size_t k = 0; k < n; ++k)
      (r.combinations[from + k].patterned() ? patterned : order).push_back(k);
    order.insert(order.begin(), patterned.begin(), patterned.end());
    std::vector<std::array<std::string, 2>> lines(n);
    const bool lines_made = from == 0 && made != nullptr;
    if (lines_made)
      for (std::size_t k = 0; k < n; ++k) lines[k] = std::move(made->unit_lines[k]);
    const std::size_t pieces = lines_made ? 0 : 2 * patterned.size();
    const std::size_t tables = from == 0 ? members.size() : 0;
    parallel_for(pieces + tables, [&](std::size_t at) {
      if (at < pieces) {
        const std::size_t k = patterned[at / 2];
        lines[k][at % 2] = unit_lines(r.combinations[from + k], study, at % 2 == 0, r.names);
        return;
      }
      const auto [e, m] = members[at - pieces];
      envelope_tables[e][m] = member_table(r, r.envelopes[e], r.envelopes[e].members[m]);
    }, threads);
    parallel_for(n, [&](std::size_t at) {
      const std::size_t k = order[at];
      blocks[k] = combination_block(r, from + k, r.combinations[from + k].patterned() ? &lines[k] : nullptr);
    }, threads);
    std::size_t size = 0;
    for (const std::string& b : blocks) size += b.size();
    // The envelopes' tables, laid out already, take their room as well: a
    // report of some megabytes grown by doubling is copied whole again and
    // again, each copy into memory newly touched.
    if (from == 0) {
      std::size_t envelopes = 0;
      for (const std::vector<std::string>& e : envelope_tables)
        for (const std::string& t : e) envelopes += t.size() + 1;
      out.reserve(out.size() + (n < count ? size / n * count + size / n * count / 16 : size) +
                  envelopes + envelopes / 8);
    }
    for (const std::string& b : blocks) out += b;
  }
  std::vector<std::string>().swap(blocks);
  for (std::size_t e = 0; e < r.envelopes.size(); ++e)
    out += envelope_block(r, r.envelopes[e], threads, "",
                          count > 0 ? &envelope_tables[e] : nullptr);
  if (r.second)
    for (const Envelope& e : r.second->envelopes)
      out += envelope_block(*r.second, e, threads,
                            " (double precision; along a member "
                            "in equilibrium with its second-order end forces)");
  if (!r.data_folder.empty()) {
    out += "\nData files in " + r.data_folder +
           " for pframe, one for each combination without a patterned case\n";
    for (const DataExport& x : r.exports) {
      const std::string& name =
          r.combinations[static_cast<std::size_t>(x.combination)].name;
      out += x.written ? "  " + x.file + ": combination " + name + "\n"
                       : "  combination " + name + ": not written: " + x.why +
                             "\n";
    }
  }
  return out;
}

}  // namespace combine
