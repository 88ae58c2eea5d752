/*
 * Turns finished results into three forms of output, a text report, one JSON document and a set of
 * CSV tables, each returned as text for the caller to store. All three walk the same data in the
 * same order: cases or combinations first, then the envelopes. Small helpers shape single numbers
 * and names, larger ones build a table or an object from them, and the text report makes its
 * larger pieces in parallel before joining them. The list of held joints comes from the first
 * case's reactions, so a study must hold at least one case before its results come here.
 */
#include "combine/report.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "files/text.h"
#include "combine/data_file.h"
#include "combine/marks.h"
#include "combine/parallel.h"
#include "recio/render.h"
#include "reports/fields.h"

namespace combine {

namespace {

const char* const kDisplacementName[3] = {"NX", "NY", "NF"};
const char* const kForceName[6] = {"NI", "QI", "MI", "NJ", "QJ", "MJ"};
const char* const kReactionName[3] = {"RX", "RY", "RM"};
// Words for the directions of an envelope's reactions; its displacements are named by
// kDisplacementName instead.
const char* const kDirection[3] = {"x", "y", "rotation"};

// Chooses one end of a range. For a combination without patterns the callers pass true and never
// look at the other end, so `largest` must hold its plain value.
double pick(const Range& r, bool largest) {
  return largest ? r.largest : r.smallest;
}

std::string integer_field(int value, int width) {
  std::string text;
  recio::render::render_integer(value, width, text);
  return text;
}

// Strips leading blanks only, so that a field of fixed width can stand inside a sentence or be
// aligned anew. A field of nothing but blanks comes back unchanged.
std::string trimmed(const std::string& field) {
  const std::size_t first = field.find_first_not_of(' ');
  return first == std::string::npos ? field : field.substr(first);
}

// Right-aligned in `width`, or after one blank where it is wider.
std::string column(const std::string& text, std::size_t width) {
  // The test is < and not <=: text that just fills the width also gets a blank in front, so two
  // neighbouring columns cannot run together. Seven characters in a width of 7 come out as eight.
  return text.size() < width ? std::string(width - text.size(), ' ') + text
                             : " " + text;
}

// The counterpart of column(): blanks go after the text. Text longer than the width is kept whole,
// so callers measure their longest entry first to keep the columns straight.
std::string padded(const std::string& text, std::size_t width) {
  return text.size() < width ? text + std::string(width - text.size(), ' ')
                             : text;
}

// Two decimals and an exponent: 0.00123 becomes 1.23E-03. The longest finite double takes ten
// characters this way, well within the buffer.
std::string sci(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2E", value);
  return text;
}

// A place along a member as the envelope tables show it: F9.3, and where
// the values jump there, - for the side before and + for the side after.
std::string place(double x, Side side, bool jump) {
  // The last character is a blank where nothing jumps, so that a place takes the same width with
  // or without a sign and the columns after it stay in line.
  float real = 0;
  to_real(x, real);
  std::string text;
  recio::render::render_fixed(real, 9, 3, text);
  return text + (jump ? (side == Side::kBefore ? "-" : "+") : " ");
}

// Only 1 takes the singular; 0 reads "0 significant digits".
std::string digits_words(int digits) {
  return digits == 1 ? "1 significant digit"
                     : std::to_string(digits) + " significant digits";
}

// The order of the tests matters: without a known solution the other fields are not looked at, and
// with an error of exactly zero there is no worst place to name. Only after both is `where` read
// as a joint or member number and `component` as an index, 0 to 2 at a joint and 0 to 5 at a
// member.
std::string trust_line(const Trust& t) {
  if (!t.known) return "Trust: no double-precision solution to measure it by\n";
  if (t.relative == 0)
    return "Trust: every error bound within the printed digits\n";
  const std::string where =
      t.at_joint ? "joint " + std::to_string(t.where) + "'s " +
                       kDisplacementName[t.component]
                 : "member " + std::to_string(t.where) + "'s " +
                       kForceName[t.component];
  // Names what the relative error is measured against. At a joint, components 0 and 1 are
  // translations and 2 is the rotation; at a member, components 2 and 5 leave remainder 2 and are
  // moments, while the other four are forces.
  const std::string scale =
      t.at_joint ? (t.component < 2 ? "the largest translation"
                                    : "the rotation scale")
                 : (t.component % 3 == 2 ? "the moment scale"
                                         : "the largest force");
  std::string out = "Trust: " + digits_words(t.digits) +
                    " of the printed values (the largest error bound, " +
                    sci(t.relative) + " of " + scale + ", at " + where + ")\n";
  // The warning is added to the trust line, not put in its place: 2 digits give both lines, 3
  // digits the first alone.
  if (t.digits < 3)
    out += "WARNING: fewer than 3 significant digits to trust: the cases' "
           "errors in single precision, times their factors, are large "
           "against this combination's own values (cases that cancel lose "
           "digits)\n";
  return out;
}

std::string reaction_table(const Tables& t, const Study& study, bool largest,
                           const std::string& which) {
  // The first case supplies the joints and which of their directions are held; t.reaction is read
  // by the same position h, so both lists must have the same joints in the same order.
  const std::vector<audit::Reaction>& held =
      study.cases.front().whole.reactions;
  std::string out = "Support reactions, global axes (- where the joint is free)" +
                    which + "\n  joint            RX            RY            RM\n";
  for (std::size_t h = 0; h < held.size(); ++h) {
    out += column(std::to_string(held[h].joint), 7);
    // A free direction shows - so that it can be told from a held direction whose reaction is
    // zero. The force field is trimmed and aligned again because these columns, 14 wide to match
    // the heading, do not have its own width.
    for (std::size_t d = 0; d < 3; ++d)
      out += column(held[h].held[d]
                        ? trimmed(force_field(pick(t.reaction[h][d], largest)))
                        : "-",
                    14);
    out += "\n";
  }
  if (held.empty()) out += "  (no joint is held)\n";
  return out;
}

// The units present in each value of a patterned combination's table.
std::string unit_lines(const Combination& c, const Study& study,
                       bool largest) {
  std::string out;
  // Writes one value's name and the units behind it. `get` picks that value out of a Response, and
  // units_of uses it to find the choice of units that gives the largest or smallest, so each value
  // is answered on its own rather than once for a whole row.
  const auto entry = [&](bool first, const char* name, auto get) {
    out += first ? " " : " | ";
    out += name;
    out += ' ';
    append_choice(c, units_of(c, get, largest), true, out);
  };
  for (std::size_t j = 0; j < study.frame.joints.size(); ++j) {
    out += "  joint " + std::to_string(j + 1) + ":";
    for (std::size_t d = 0; d < 3; ++d)
      entry(d == 0, kDisplacementName[d],
            [&](const Response& r) { return r.displacement[j][d]; });
    out += '\n';
  }
  for (std::size_t m = 0; m < study.frame.members.size(); ++m) {
    out += "  member " + std::to_string(m + 1) + ":";
    for (std::size_t k = 0; k < 6; ++k)
      entry(k == 0, kForceName[k],
            [&](const Response& r) { return r.printed[m][k]; });
    out += '\n';
  }
  const std::vector<audit::Reaction>& held = study.cases.front().whole.reactions;
  for (std::size_t h = 0; h < held.size(); ++h) {
    out += "  reaction at joint " + std::to_string(held[h].joint) + ":";
    // The separator depends on whether something has been written, not on d == 0: a joint held
    // only in y starts its list at RY, and testing d would put a bar before it.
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

// Makes two passes, the first to find the longest name so that the file names line up. The study's
// cases and the plan's cases are read by the same index, so they must stay in the same order; the
// file name is the plan's, as the user wrote it.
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
        // Member numbers are listed only for a unit whose `made` is zero and which has no joint
        // load records; any other unit is shown by its name alone.
        if (unit.made == 0 && unit.joint_record.empty()) {
          out += " (members";
          for (int m : unit.members) out.append(" ").append(std::to_string(m));
          out += ")";
        }
      }
    }
    // A negative count means that there is nothing to measure by. It has to be kept out of the
    // comparison below, where -1 would pass for fewer digits than the limit and bring a warning
    // that nothing supports.
    const int digits = case_digits(c);
    if (digits < 0)
      out += "; no double-precision solution to measure its digits by";
    else
      out.append("; ").append(digits_words(digits)).append(" to trust");
    // The wording spells out the number 3 itself, here and in trust_line, so a change of
    // kTrustedDigits has to be carried into both texts.
    if (digits >= 0 && digits < audit::PrecisionCheck::kTrustedDigits)
      out += " (WARNING: fewer than 3)";
    out += "\n";
  }
  return out;
}

// "ULS2 (Q: m1-m3)": the combination that governs a value, with its units.
std::string governing(const Results& r, const Envelope& e, const Pick& p) {
  // A pick is resolved in two steps: p.combination is a position in the envelope's own list, and
  // the entry there is the index into the results. With an envelope over combinations 2 and 5, a
  // pick of 1 means r.combinations[5], not r.combinations[1].
  const Combination& c =
      r.combinations[static_cast<std::size_t>(e.combinations[static_cast<std::size_t>(p.combination)])];
  if (!c.patterned()) return c.name;
  return c.name + " (" + choice_text(c, p.units) + ")";
}

const std::string& combination_name(const Results& r, const Envelope& e,
                                    const Pick& p) {
  // Looks up the same way as governing() but leaves out the units. The section rows use it because
  // their columns are sized by names alone; the units that govern appear in the lines of extremes
  // below them.
  return r.combinations[static_cast<std::size_t>(
                            e.combinations[static_cast<std::size_t>(p.combination)])]
      .name;
}

// Writes a heading, one row for each section, then six lines of extremes. The member number counts
// from 1 and is used here as an index less one. The name columns are as wide as the longest
// combination name in the envelope, and at least 4.
std::string member_table(const Results& r, const Envelope& e,
                         const MemberEnvelope& me) {
  const audit::Member& mem = r.study->frame.members[static_cast<std::size_t>(me.member - 1)];
  std::size_t width = 4;
  for (int c : e.combinations)
    width = std::max(width, r.combinations[static_cast<std::size_t>(c)].name.size());
  std::string out = "Member " + std::to_string(me.member) + ", joints " +
                    std::to_string(mem.i) + " to " + std::to_string(mem.j) +
                    ", length " + trimmed(force_field(me.length)) + "\n";
  out += "         x";
  // Each heading takes 12 characters for the value and width + 1 for the blank and the name after
  // it, the same layout as the cells of the rows. The blanks left at the end of the line are then
  // cut off.
  for (Quantity q : kQuantities)
    for (const char* which : {" largest", " smallest"})
      out += column(std::string(quantity_name(q)) + which, 12) +
             std::string(width + 1, ' ');
  while (out.back() == ' ') out.pop_back();
  out += "\n";
  for (const SectionRow& row : me.rows) {
    // One row where nothing jumps: the side after stands for both.
    if (!row.jump && row.side == Side::kBefore && row.x != 0) continue;
    // At x = 0 the choice is turned round: the row before is kept and the row after is dropped.
    // With no jumps, rows at 0 before, 0 after, 2.5 before and 2.5 after print as two lines, the
    // first and the last of them.
    if (!row.jump && row.side == Side::kAfter && row.x == 0) continue;
    std::string line = place(row.x, row.side, row.jump);
    // The cells run by index 0 to 2 while the headings run through kQuantities, so index_of must
    // number the quantities in the order in which kQuantities lists them, or values would stand
    // under the wrong heading.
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
      // An extreme carries its place and side but not whether the value jumps there, so that is
      // looked up in the rows. The comparison of the doubles is exact: x.x must be the very value
      // held by a row, since one worked out afresh could differ in its last bit and lose its sign.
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

// Serves both the reactions and the displacements of an envelope. The governing texts are made
// first and kept, because the width of the middle column depends on the longest of them.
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
  // The width of one value as its field function prints it. The headings use one more, for the
  // blank that each row puts before the value, so a change of either format has to be followed
  // here.
  const std::size_t field = displacements ? 13 : 12;
  std::string out = "  joint  direction" + column("largest", field + 1) +
                    "  " + padded("by", width) + column("smallest", field + 1) +
                    "  by\n";
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const JointEnvelope& j = rows[k];
    const std::string name =
        displacements ? kDisplacementName[j.direction] : kDirection[j.direction];
    const auto value = [&](double v) {
      return displacements ? displacement_field(v) : force_field(v);
    };
    // The last text is not padded, so the line ends without trailing blanks; the header ends in a
    // bare "by" for the same reason.
    std::string line = column(std::to_string(j.joint), 7) + "  " +
                       padded(name, 9) + " " + value(j.largest.value) + "  " +
                       padded(by_largest[k], width) + " " +
                       value(j.smallest.value) + "  " + by_smallest[k];
    out += line + "\n";
  }
  return out;
}

// ---------------------------------------------------------------------------
// JSON and CSV: values as the REALs the tables show, in the shortest text
// that reads back as the same REAL; places along a member in full.

std::string real_number(double value) {
  // Converting to float before printing is what keeps the text short: 0.1 comes out as 0.1, where
  // the same float printed as a double would be 0.10000000149011612. A value that to_real refuses
  // becomes null, and the CSV tables carry that same word.
  float real = 0;
  if (!to_real(value, real)) return "null";
  char buffer[32];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, real);
  return std::string(buffer, r.ptr);
}

// Keeps the full double, so that two places on a member that differ only beyond a REAL's digits
// stay distinct. JSON has no notation for infinity or NaN, hence null.
std::string double_number(double value) {
  if (!std::isfinite(value)) return "null";
  char buffer[40];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, r.ptr);
}

using audit::json_string;

// Gives an object keyed by the patterned case, with the names of its present units: a choice of 0
// and 2 for case Q with units m1, m2, m3 becomes {"Q": ["m1", "m3"]}. choice[k] belongs to
// c.patterns[k] and holds indexes into that case's units. The loop stops at the shorter list, so a
// combination without patterns gives {}.
std::string json_units(const Combination& c, const UnitChoice& choice) {
  std::string out = "{";
  for (std::size_t k = 0; k < c.patterns.size() && k < choice.size(); ++k) {
    const Case& p = *c.patterns[k].patterned;
    out += std::string(k ? ", " : "") + json_string(p.name) + ": [";
    for (std::size_t u = 0; u < choice[k].size(); ++u)
      out += std::string(u ? ", " : "") +
             json_string(p.units[static_cast<std::size_t>(choice[k][u])].name);
    out += "]";
  }
  return out + "}";
}

// The closing brace must stay the last character: json_envelope removes it from the pick of an
// extreme to add the place and the side to the same object.
std::string json_pick(const Results& r, const Envelope& e, const Pick& p) {
  const Combination& c = r.combinations[static_cast<std::size_t>(
      e.combinations[static_cast<std::size_t>(p.combination)])];
  return "{\"value\": " + real_number(p.value) +
         ", \"combination\": " + json_string(c.name) +
         ", \"units\": " + json_units(c, p.units) + "}";
}

// A row has a side even where nothing jumps, but the word is left empty there because the
// distinction then carries no meaning.
const char* side_word(Side side, bool jump) {
  if (!jump) return "";
  return side == Side::kBefore ? "before" : "after";
}

// Quotes a field only where a comma, a quote or a line end would break the row, and doubles the
// quotes inside it: a"b becomes "a""b". Other text passes as it is.
std::string csv_field(const std::string& text) {
  if (text.find_first_of(",\"\n\r") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// Escapes each field itself, so callers hand over plain text; a field already quoted would be
// quoted a second time.
std::string csv_row(const std::vector<std::string>& fields) {
  std::string out;
  for (std::size_t k = 0; k < fields.size(); ++k) {
    if (k) out += ',';
    out += csv_field(fields[k]);
  }
  return out + "\n";
}

}  // namespace

// The heading is literal text laid out for rows of 2 blanks, 6 for the joint and 13 for each
// value, so the two must be changed together. The joint number is the position in the table plus
// one.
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

// Rows take 1 blank, 2 characters for the member and 12 for each of the six forces, and the
// literal heading must keep to that. Members are numbered by their position plus one.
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

// Builds its text in a string of its own and only reads the results, which lets report_text run it
// for several combinations at once. A combination without patterns gets one set of tables; a
// patterned one gets a full set for the largest values, then another for the smallest, each
// followed by the units behind it.
std::string combination_block(const Results& r, std::size_t k) {
  const Study& study = *r.study;
  const Combination& c = r.combinations[k];
  const Tables& t = r.tables[k];
  std::string out = "\nCombination " + c.name + " = " +
                    terms_text(study.plan, *c.line) + "\n";
  if (!c.patterned()) {
    out += displacement_table(t, true) + force_table(t, true) +
           reaction_table(t, study, true, "");
  } else {
    std::string names;
    for (const PatternTerm& p : c.patterns)
      names += (names.empty() ? "" : " and ") + p.patterned->name;
    for (const bool largest : {true, false}) {
      const std::string which = largest ? "largest" : "smallest";
      out += "The " + which + " values over every choice of the units of " +
             names + "\n";
      out += displacement_table(t, largest) + force_table(t, largest) +
             reaction_table(t, study, largest, ", the " + which);
      out += "Units " +
             std::string(c.patterns.size() == 1 ? "of " + names + " " : "") +
             "present in the " + which + " values\n" +
             unit_lines(c, study, largest);
    }
  }
  return out + trust_line(r.trust[k]);
}

std::string report_text(const Results& r, int threads) {
  const Study& study = *r.study;
  std::string out = std::string(kTextMark) + study.plan_path + "\n\n";
  out += case_lines(study);
  // The pieces side by side, then in their order.
  std::vector<std::string> blocks(r.combinations.size());
  // The vector has its full size beforehand and each call writes only its own element, so the
  // calls need no lock. Joining by index afterwards makes the report the same for any number of
  // threads; this relies on parallel_for returning only once every call is done.
  parallel_for(blocks.size(),
               [&](std::size_t k) { blocks[k] = combination_block(r, k); },
               threads);
  for (const std::string& b : blocks) out += b;
  for (const Envelope& e : r.envelopes) {
    out += "\nEnvelope " + e.name + " of";
    for (int c : e.combinations)
      out += " " + r.combinations[static_cast<std::size_t>(c)].name;
    out += ": at each section of each member the largest and the smallest N, "
           "Q and M, each with the combination that governs (x- and x+: just "
           "before and just after a place where a value jumps)\n";
    std::vector<std::string> tables(e.members.size());
    // The same scheme as for the combinations, one slot for each member. Envelopes themselves are
    // handled one after another, so their order in the report is that of the results.
    parallel_for(tables.size(),
                 [&](std::size_t m) { tables[m] = member_table(r, e, e.members[m]); },
                 threads);
    for (const std::string& t : tables) out += "\n" + t;
    out += "\nReactions of envelope " + e.name +
           ", global axes: the largest and the smallest at each held "
           "direction\n";
    out += e.reactions.empty() ? "  (no joint is held)\n"
                               : joint_table(r, e, e.reactions, false);
    out += "\nDisplacements of envelope " + e.name +
           ": the largest and the smallest of each\n";
    out += joint_table(r, e, e.displacements, true);
  }
  // An empty folder name leaves this section out, and report_json leaves out its data_files in the
  // same way. Where a file was not written, the reason takes the place of its name.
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

namespace combine {

namespace {

// One table of a combination, as JSON rows; `units` adds, for a patterned
// combination, the units present in each value.
std::string json_tables(const Results& r, const Combination& c,
                        const Tables& t, bool largest) {
  const Study& study = *r.study;
  const bool units = c.patterned();
  std::string out = "{\"displacements\": [";
  for (std::size_t j = 0; j < t.displacement.size(); ++j) {
    out += std::string(j ? ",\n      " : "\n      ") +
           "{\"joint\": " + std::to_string(j + 1);
    for (std::size_t d = 0; d < 3; ++d)
      out += std::string(", \"") + kDisplacementName[d] +
             "\": " + real_number(pick(t.displacement[j][d], largest));
    // Units are given for each value separately, since the choice of units that makes NX largest
    // need not be the one that makes NY or NF largest. The values of one row may therefore come
    // from different loadings.
    if (units) {
      out += ", \"units\": {";
      for (std::size_t d = 0; d < 3; ++d)
        out += std::string(d ? ", " : "") + "\"" + kDisplacementName[d] +
               "\": " +
               json_units(c, units_of(
                                 c,
                                 [&](const Response& x) {
                                   return x.displacement[j][d];
                                 },
                                 largest));
      out += "}";
    }
    out += "}";
  }
  // One piece of text closes the list before and opens the next, so the three loops cannot be
  // reordered without moving these pieces along with them.
  out += "],\n    \"end_forces\": [";
  for (std::size_t m = 0; m < t.printed.size(); ++m) {
    out += std::string(m ? ",\n      " : "\n      ") +
           "{\"member\": " + std::to_string(m + 1);
    for (std::size_t k = 0; k < 6; ++k)
      out += std::string(", \"") + kForceName[k] +
             "\": " + real_number(pick(t.printed[m][k], largest));
    if (units) {
      out += ", \"units\": {";
      for (std::size_t k = 0; k < 6; ++k)
        out += std::string(k ? ", " : "") + "\"" + kForceName[k] + "\": " +
               json_units(c, units_of(
                                 c,
                                 [&](const Response& x) {
                                   return x.printed[m][k];
                                 },
                                 largest));
      out += "}";
    }
    out += "}";
  }
  out += "],\n    \"reactions\": [";
  const std::vector<audit::Reaction>& held = study.cases.front().whole.reactions;
  for (std::size_t h = 0; h < held.size(); ++h) {
    out += std::string(h ? ",\n      " : "\n      ") +
           "{\"joint\": " + std::to_string(held[h].joint);
    // A free direction keeps its key with the value null, so each joint has the same three keys.
    // In the units object below, such a direction is left out altogether.
    for (std::size_t d = 0; d < 3; ++d)
      out += std::string(", \"") + kReactionName[d] + "\": " +
             (held[h].held[d] ? real_number(pick(t.reaction[h][d], largest))
                              : "null");
    if (units) {
      out += ", \"units\": {";
      bool first = true;
      for (std::size_t d = 0; d < 3; ++d) {
        if (!held[h].held[d]) continue;
        out += std::string(first ? "" : ", ") + "\"" + kReactionName[d] +
               "\": " +
               json_units(c, units_of(
                                 c,
                                 [&](const Response& x) {
                                   return x.reactions[h].value[d];
                                 },
                                 largest));
        first = false;
      }
      out += "}";
    }
    out += "}";
  }
  return out + "]}";
}

// "code" is a number where the finding has one and otherwise the rule's name as a string, so a
// reader must accept both types. The rule is dereferenced in either case for its severity and must
// not be null.
std::string json_finding(const FileFinding& f) {
  return "{\"file\": " + json_string(f.path) +
         ", \"line\": " + std::to_string(f.finding.where.line) +
         ", \"column\": " + std::to_string(f.finding.where.column) +
         ", \"severity\": \"" + audit::severity_word(f.finding.rule->severity) +
         "\", \"code\": " +
         (f.finding.code != 0 ? std::to_string(f.finding.code)
                              : json_string(f.finding.rule->name)) +
         ", \"message\": " + json_string(f.finding.message) + "}";
}

std::string json_envelope(const Results& r, const Envelope& e) {
  std::string out = "{\"name\": " + json_string(e.name) + ", \"combinations\": [";
  for (std::size_t k = 0; k < e.combinations.size(); ++k)
    out += std::string(k ? ", " : "") +
           json_string(r.combinations[static_cast<std::size_t>(e.combinations[k])].name);
  out += "],\n   \"members\": [";
  for (std::size_t m = 0; m < e.members.size(); ++m) {
    const MemberEnvelope& me = e.members[m];
    out += std::string(m ? ",\n    " : "\n    ") +
           "{\"member\": " + std::to_string(me.member) +
           ", \"length\": " + double_number(me.length) + ", \"sections\": [";
    // All rows are written, including both sides of a place where nothing jumps, which the text
    // report folds into one. Such a pair shares its x and has an empty side in both rows.
    for (std::size_t k = 0; k < me.rows.size(); ++k) {
      const SectionRow& row = me.rows[k];
      out += std::string(k ? ",\n      " : "\n      ") +
             "{\"x\": " + double_number(row.x) + ", \"side\": \"" +
             side_word(row.side, row.jump) + "\"";
      for (Quantity q : kQuantities) {
        const std::size_t qi = static_cast<std::size_t>(index_of(q));
        out += std::string(", \"") + quantity_name(q) + "\": {\"largest\": " +
               json_pick(r, e, row.largest[qi]) +
               ", \"smallest\": " + json_pick(r, e, row.smallest[qi]) + "}";
      }
      out += "}";
    }
    out += "],\n     \"extremes\": {";
    for (Quantity q : kQuantities) {
      const std::size_t qi = static_cast<std::size_t>(index_of(q));
      // The comma depends on the quantity's index and not on its position in the loop, so the
      // quantity with index 0 must come first in kQuantities; otherwise the object would start
      // with a comma.
      out += std::string(qi ? ", " : "") + "\"" + quantity_name(q) + "\": {";
      for (const bool largest : {true, false}) {
        const Extreme& x = largest ? me.largest[qi] : me.smallest[qi];
        const bool jump = std::any_of(
            me.rows.begin(), me.rows.end(),
            [&](const SectionRow& row) { return row.x == x.x && row.jump; });
        std::string p = json_pick(r, e, x.pick);
        p.pop_back();  // the pick's closing brace: the place joins it
        out += std::string(largest ? "\"largest\": " : ", \"smallest\": ") + p +
               ", \"x\": " + double_number(x.x) + ", \"side\": \"" +
               side_word(x.side, jump) + "\"}";
      }
      out += "}";
    }
    out += "}}";
  }
  // The opening text of each turn also closes the list before it: the first ends the members, the
  // second the reactions. The final return closes the displacements.
  for (const bool reactions : {true, false}) {
    const std::vector<JointEnvelope>& rows =
        reactions ? e.reactions : e.displacements;
    out += reactions ? "],\n   \"reactions\": [" : "],\n   \"displacements\": [";
    for (std::size_t k = 0; k < rows.size(); ++k) {
      const JointEnvelope& j = rows[k];
      out += std::string(k ? ",\n    " : "\n    ") +
             "{\"joint\": " + std::to_string(j.joint) + ", \"direction\": \"" +
             (reactions ? kDirection[j.direction]
                        : kDisplacementName[j.direction]) +
             "\", \"largest\": " + json_pick(r, e, j.largest) +
             ", \"smallest\": " + json_pick(r, e, j.smallest) + "}";
    }
  }
  return out + "]}";
}

}  // namespace

std::string report_json(const Results& r,
                        const std::vector<FileFinding>& findings) {
  const Study& study = *r.study;
  // The text goes on with a comma, so kJsonMark must itself open the object and hold its first
  // entry. PFRAME_VERSION is joined to the literals beside it and must therefore be a string
  // literal too.
  std::string out = std::string(kJsonMark) +
                    ", \"version\": \"" PFRAME_VERSION "\", \"file\": " +
                    json_string(study.plan_path) + ",\n \"cases\": [";
  for (std::size_t k = 0; k < study.cases.size(); ++k) {
    const Case& c = study.cases[k];
    // The file here is the case's path, whereas the text report shows the name as written in the
    // combination file. Digits that could not be measured become null rather than a negative
    // number.
    out += std::string(k ? ",\n  " : "\n  ") + "{\"name\": " +
           json_string(c.name) + ", \"file\": " + json_string(c.path) +
           ", \"pattern\": " + (c.pattern ? "true" : "false") + ", \"trusted_digits\": " +
           (case_digits(c) >= 0 ? std::to_string(case_digits(c)) : std::string("null")) +
           ", \"units\": [";
    for (std::size_t u = 0; u < c.units.size(); ++u) {
      const Unit& unit = c.units[u];
      out += std::string(u ? ", " : "") + "{\"name\": " + json_string(unit.name) +
             ", \"members\": [";
      for (std::size_t i = 0; i < unit.members.size(); ++i)
        out += (i ? ", " : "") + std::to_string(unit.members[i]);
      out += "], \"joint_load_records\": [";
      for (std::size_t i = 0; i < unit.joint_record.size(); ++i)
        out += (i ? ", " : "") + std::to_string(unit.joint_record[i]);
      out += "]}";
    }
    out += "]}";
  }
  out += "],\n \"combinations\": [";
  for (std::size_t k = 0; k < r.combinations.size(); ++k) {
    const Combination& c = r.combinations[k];
    const Trust& t = r.trust[k];
    out += std::string(k ? ",\n  " : "\n  ") + "{\"name\": " +
           json_string(c.name) + ", \"terms\": [";
    for (std::size_t i = 0; i < c.line->terms.size(); ++i) {
      const Term& term = c.line->terms[i];
      // case_index was made for the plan's cases but is used on the study's, which is another
      // reason why the two lists must keep the same order. The factor is printed as the REAL that
      // it is.
      out += std::string(i ? ", " : "") + "{\"factor\": " +
             real_number(term.factor) + ", \"case\": " +
             json_string(study.cases[static_cast<std::size_t>(term.case_index)].name) +
             "}";
    }
    out += "], \"patterned\": " + std::string(c.patterned() ? "true" : "false") +
           ", \"trusted_digits\": " +
           (t.known ? std::to_string(t.digits) : std::string("null")) + ",\n   ";
    // The keys depend on "patterned": either "largest" and "smallest", or a single "values". A
    // reader should look at that flag before choosing a key.
    if (c.patterned())
      out += "\"largest\": " + json_tables(r, c, r.tables[k], true) +
             ",\n   \"smallest\": " + json_tables(r, c, r.tables[k], false);
    else
      out += "\"values\": " + json_tables(r, c, r.tables[k], true);
    out += "}";
  }
  out += "],\n \"envelopes\": [";
  for (std::size_t k = 0; k < r.envelopes.size(); ++k)
    out += std::string(k ? ",\n  " : "\n  ") + json_envelope(r, r.envelopes[k]);
  out += "]";
  if (!r.data_folder.empty()) {
    out += ",\n \"data_files\": [";
    for (std::size_t k = 0; k < r.exports.size(); ++k) {
      const DataExport& x = r.exports[k];
      out += std::string(k ? ",\n  " : "\n  ") + "{\"combination\": " +
             json_string(r.combinations[static_cast<std::size_t>(x.combination)].name) +
             ", \"file\": " + json_string(x.file) +
             ", \"written\": " + (x.written ? "true" : "false") +
             ", \"why\": " + json_string(x.why) + "}";
    }
    out += "]";
  }
  out += ",\n \"findings\": [";
  for (std::size_t k = 0; k < findings.size(); ++k)
    out += std::string(k ? ",\n  " : "\n  ") + json_finding(findings[k]);
  return out + "]}\n";
}

// The order is a contract with report_csv, which finds its tables by position; a name added or
// moved here needs the same change there. The list is made on the first call and lives until the
// program ends, so the reference stays valid.
const std::vector<std::string>& csv_files() {
  static const std::vector<std::string> names = {
      "combinations.csv",         "displacements.csv",
      "end_forces.csv",           "reactions.csv",
      "envelope_sections.csv",    "envelope_extremes.csv",
      "envelope_reactions.csv",   "envelope_displacements.csv"};
  return names;
}

std::vector<CsvTable> report_csv(const Results& r) {
  const Study& study = *r.study;
  const std::vector<std::string>& names = csv_files();
  std::vector<CsvTable> out;
  // Each table starts with a line of its own before the header row: the mark, the name without its
  // last four characters and the plan's path. For displacements.csv that reads "displacements of"
  // and the path. A name whose extension has another length would be cut wrongly.
  for (const std::string& name : names)
    out.push_back({name, std::string(kCsvMark) +
                             name.substr(0, name.size() - 4) + " of " +
                             study.plan_path + "\n"});
  // These references point into the elements of `out`, so nothing may be added to the vector from
  // here on: growing it could move the elements and leave the references dangling.
  auto& combinations = out[0].text;
  auto& displacements = out[1].text;
  auto& forces = out[2].text;
  auto& reactions = out[3].text;
  auto& sections = out[4].text;
  auto& extremes = out[5].text;
  auto& joint_reactions = out[6].text;
  auto& joint_displacements = out[7].text;

  combinations += csv_row({"combination", "terms", "patterned", "trusted_digits"});
  displacements += csv_row({"combination", "bound", "joint", "NX", "NY", "NF"});
  forces += csv_row({"combination", "bound", "member", "NI", "QI", "MI", "NJ",
                     "QJ", "MJ"});
  reactions += csv_row({"combination", "bound", "joint", "RX", "RY", "RM"});
  const std::vector<audit::Reaction>& held = study.cases.front().whole.reactions;
  for (std::size_t k = 0; k < r.combinations.size(); ++k) {
    const Combination& c = r.combinations[k];
    const Tables& t = r.tables[k];
    combinations += csv_row(
        {c.name, terms_text(study.plan, *c.line), c.patterned() ? "yes" : "no",
         r.trust[k].known ? std::to_string(r.trust[k].digits) : ""});
    // A patterned combination gives two sets of rows, with the bound "largest" and then
    // "smallest". One without patterns skips the second turn and gives a single set with the bound
    // "value", so its numbers are not repeated.
    for (const bool largest : {true, false}) {
      if (!c.patterned() && !largest) continue;
      const std::string bound =
          !c.patterned() ? "value" : (largest ? "largest" : "smallest");
      for (std::size_t j = 0; j < t.displacement.size(); ++j)
        displacements += csv_row(
            {c.name, bound, std::to_string(j + 1),
             real_number(pick(t.displacement[j][0], largest)),
             real_number(pick(t.displacement[j][1], largest)),
             real_number(pick(t.displacement[j][2], largest))});
      for (std::size_t m = 0; m < t.printed.size(); ++m) {
        std::vector<std::string> row{c.name, bound, std::to_string(m + 1)};
        for (std::size_t i = 0; i < 6; ++i)
          row.push_back(real_number(pick(t.printed[m][i], largest)));
        forces += csv_row(row);
      }
      // A free direction becomes an empty cell, so that it does not read as a reaction of zero;
      // the JSON has null at the same place.
      for (std::size_t h = 0; h < held.size(); ++h) {
        std::vector<std::string> row{c.name, bound, std::to_string(held[h].joint)};
        for (std::size_t d = 0; d < 3; ++d)
          row.push_back(held[h].held[d]
                            ? real_number(pick(t.reaction[h][d], largest))
                            : "");
        reactions += csv_row(row);
      }
    }
  }

  // The names are generated in the order in which the rows below are filled: for each quantity the
  // largest and then the smallest, and for each of those the value, its combination and its units.
  // A row thus has 4 + 3 x 2 x 3 = 22 cells.
  std::vector<std::string> head{"envelope", "member", "x", "side"};
  for (Quantity q : kQuantities)
    for (const char* which : {"largest", "smallest"})
      for (const char* what : {"", "_combination", "_units"})
        head.push_back(std::string(quantity_name(q)) + "_" + which + what);
  sections += csv_row(head);
  extremes += csv_row({"envelope", "member", "quantity", "extreme", "value", "x",
                       "side", "combination", "units"});
  for (std::string* t : {&joint_reactions, &joint_displacements})
    *t += csv_row({"envelope", "joint", "direction", "largest",
                   "largest_combination", "largest_units", "smallest",
                   "smallest_combination", "smallest_units"});
  for (const Envelope& e : r.envelopes) {
    // Resolves a pick in the same two steps as governing(). The return type is written out because
    // a lambda would otherwise return by value and copy a whole combination for each cell.
    const auto by = [&](const Pick& p) -> const Combination& {
      return r.combinations[static_cast<std::size_t>(
          e.combinations[static_cast<std::size_t>(p.combination)])];
    };
    for (const MemberEnvelope& me : e.members) {
      for (const SectionRow& row : me.rows) {
        std::vector<std::string> fields{e.name, std::to_string(me.member),
                                        double_number(row.x),
                                        side_word(row.side, row.jump)};
        // Runs by index where the header runs through kQuantities, so the columns match only while
        // index_of follows that order. The units cell is made from the same combination as the
        // name beside it, since a choice means nothing without the patterns it indexes.
        for (std::size_t q = 0; q < 3; ++q)
          for (const Pick* p : {&row.largest[q], &row.smallest[q]}) {
            fields.push_back(real_number(p->value));
            fields.push_back(by(*p).name);
            fields.push_back(choice_text(by(*p), p->units));
          }
        sections += csv_row(fields);
      }
      for (Quantity q : kQuantities) {
        const std::size_t qi = static_cast<std::size_t>(index_of(q));
        for (const bool largest : {true, false}) {
          const Extreme& x = largest ? me.largest[qi] : me.smallest[qi];
          // As in the other two forms, the jump is found by exact comparison with the rows; where
          // none is found, the side cell stays empty.
          const bool jump = std::any_of(
              me.rows.begin(), me.rows.end(),
              [&](const SectionRow& row) { return row.x == x.x && row.jump; });
          extremes += csv_row({e.name, std::to_string(me.member),
                               quantity_name(q), largest ? "largest" : "smallest",
                               real_number(x.pick.value), double_number(x.x),
                               side_word(x.side, jump), by(x.pick).name,
                               choice_text(by(x.pick), x.pick.units)});
        }
      }
    }
    // Both tables share one header and one row layout and differ only in the source rows, the
    // target text and the words for the direction: x, y and rotation for reactions, NX, NY and NF
    // for displacements.
    for (const bool is_reaction : {true, false}) {
      const std::vector<JointEnvelope>& rows =
          is_reaction ? e.reactions : e.displacements;
      std::string& table = is_reaction ? joint_reactions : joint_displacements;
      for (const JointEnvelope& j : rows)
        table += csv_row({e.name, std::to_string(j.joint),
                          is_reaction ? kDirection[j.direction]
                                      : kDisplacementName[j.direction],
                          real_number(j.largest.value), by(j.largest).name,
                          choice_text(by(j.largest), j.largest.units),
                          real_number(j.smallest.value), by(j.smallest).name,
                          choice_text(by(j.smallest), j.smallest.units)});
    }
  }
  return out;
}

}  // namespace combine
