// The report as CSV tables, one file a table, for a spreadsheet: the
// combinations, their displacements, end forces and reactions, and the
// envelopes' sections, extremes, reactions and displacements. Every table
// starts with its header row and holds nothing else: the manifest beside
// the tables says what each is and which run wrote it (manifest.h).
#include <algorithm>
#include <utility>

#include "combine/marks.h"
#include "combine/report.h"
#include "combine/report_values.h"

namespace combine {

namespace {

// Quotes a field only where it holds a comma, a quote or a line break, so plain numbers and names
// pass unchanged. Inside the quotes each quote is doubled: the text a,"b" comes out as "a,""b""".
std::string csv_field(const std::string& text) {
  if (text.find_first_of(",\"\n\r") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// A header's field with its unit, where units are declared: "RX (kN)".
std::string with_unit(const audit::Units& u, const std::string& name) {
  using audit::Dimension;
  // Without declared units the header is the bare name. Otherwise the dimension is found from the
  // name alone, by whole names or by the prefixes N_, Q_ and M_, so a renamed or new column must
  // be added to these tests to get its unit.
  if (!u.declared()) return name;
  Dimension d = Dimension::kNone;
  if (name == "NX" || name == "NY" || name == "x") d = Dimension::kLength;
  else if (name == "NF") d = Dimension::kRotation;
  else if (name == "RM" || name == "MI" || name == "MJ" || name.rfind("M_", 0) == 0) d = Dimension::kMoment;
  else if (name == "RX" || name == "RY" || name == "NI" || name == "QI" || name == "NJ" ||
           name == "QJ" || name.rfind("N_", 0) == 0 || name.rfind("Q_", 0) == 0)
    d = Dimension::kForce;
  // This has to follow the prefix tests: N_largest_combination starts with N_ and has just been
  // given a force, but its cells hold a combination's name. The columns of names and units are
  // therefore set back to no dimension.
  if (name.find("_combination") != std::string::npos || name.find("_units") != std::string::npos)
    d = Dimension::kNone;
  return name + u.after(d);
}

// An empty field still gets its comma, so a blank cell keeps the later columns in place. The row
// ends in a single LF, and each field is quoted here, so callers pass raw text.
std::string csv_row(const std::vector<std::string>& fields) {
  std::string out;
  for (std::size_t k = 0; k < fields.size(); ++k) {
    if (k) out += ',';
    out += csv_field(fields[k]);
  }
  return out + "\n";
}

}  // namespace

// The order is a contract: report_csv takes its tables from this list by position. A new name
// belongs at the end, or the positions there must move with it.
const std::vector<std::string>& csv_files() {
  static const std::vector<std::string> names = {
      "combinations.csv",         "displacements.csv",
      "end_forces.csv",           "reactions.csv",
      "envelope_sections.csv",    "envelope_extremes.csv",
      "envelope_reactions.csv",   "envelope_displacements.csv",
      "stability.csv"};
  return names;
}

// Makes all tables empty in the order of csv_files, writes the headers, then appends rows while
// walking the combinations and the envelopes. The study needs at least one case, and the
// stability, trust and tables of the results are read by the combination's index, so they must be
// as long as its list.
std::vector<CsvTable> report_csv(const Results& r) {
  const Study& study = *r.study;
  // With a map, a column `name` after each joint's and member's number.
  const bool named = !r.names.empty();
  // Takes the row by value and puts the name behind column `after`, counted from zero: {"E1", "4",
  // "0.5"} with 1 becomes {"E1", "4", name, "0.5"}. A table's header and its data rows must pass
  // the same `after`, or the columns part.
  const auto with = [&](std::vector<std::string> row, std::size_t after,
                        const std::string& name) {
    if (named) row.insert(row.begin() + static_cast<std::ptrdiff_t>(after) + 1, name);
    return row;
  };
  const std::vector<std::string>& names = csv_files();
  std::vector<CsvTable> out;
  for (const std::string& name : names)
    out.push_back({name, ""});
  // These references are taken only once `out` is full. A later push_back could move the elements
  // and leave them dangling.
  auto& combinations = out[0].text;
  auto& displacements = out[1].text;
  auto& forces = out[2].text;
  auto& reactions = out[3].text;
  auto& sections = out[4].text;
  auto& extremes = out[5].text;
  auto& joint_reactions = out[6].text;
  auto& joint_displacements = out[7].text;
  auto& stability = out[8].text;

  stability += csv_row({"combination", "status", "alpha_cr", "consequence",
                        "amplification", "within_member", "members",
                        "second_order", "iterations", "change"});
  // The members go into one cell, parted by spaces and not commas: members 3 and 7 give "3 7",
  // which needs no quoting.
  for (std::size_t k = 0; k < r.combinations.size(); ++k) {
    const audit::CriticalLoad& s = r.stability[k].critical;
    const bool found = s.status == audit::Buckling::kFound;
    std::string members;
    for (const audit::BuckledMember& b : s.members)
      members += (members.empty() ? "" : " ") + std::to_string(b.member);
    // The factor is written for a found and for a reversed load, the consequence for a found one
    // only. The amplification also needs a factor above 1, so at 1 or below its cell stays empty.
    std::vector<std::string> row{
        r.combinations[k].name, audit::status_name(s.status),
        found || s.status == audit::Buckling::kReversed ? double_number(s.factor)
                                                        : "",
        found ? audit::consequence(s).name : "",
        found && s.factor > 1 ? double_number(audit::amplification(s.factor)) : "",
        s.within_member > 0 ? std::to_string(s.within_member) : "", members};
    // With no second-order results at all, three empty cells keep the row at the header's ten
    // columns. Otherwise there must be one answer for each combination, as it is read by the same
    // index.
    if (r.second_order.empty()) {
      row.insert(row.end(), {"", "", ""});
    } else {
      const SecondOrderAnswer& so = r.second_order[k];
      // A non-empty `why` means that the answer was refused. The reason goes into the status cell,
      // and the iterations and the change stay empty, so that no figures stand beside a refusal.
      row.push_back(so.why.empty() ? "converged" : "refused: " + so.why);
      row.push_back(so.why.empty() ? std::to_string(so.result.iterations) : "");
      row.push_back(so.why.empty() ? double_number(so.result.change) : "");
    }
    stability += csv_row(row);
  }

  const auto head_row = [&](std::vector<std::string> fields) {
    for (std::string& f : fields) f = with_unit(r.units, f);
    return csv_row(fields);
  };
  combinations += csv_row({"combination", "terms", "patterned", "trusted_digits"});
  displacements += head_row(with({"combination", "bound", "joint", "NX", "NY", "NF"}, 2, "name"));
  forces += head_row(with({"combination", "bound", "member", "NI", "QI", "MI", "NJ",
                           "QJ", "MJ"}, 2, "name"));
  reactions += head_row(with({"combination", "bound", "joint", "RX", "RY", "RM"}, 2, "name"));
  // The supports of the first case stand for every combination: t.reaction[h] below is read by the
  // position in this list, so the reactions of all tables must keep its order.
  const std::vector<audit::Reaction>& held = study.cases.front().whole.reactions;
  for (std::size_t k = 0; k < r.combinations.size(); ++k) {
    const Combination& c = r.combinations[k];
    combinations += csv_row(
        {c.name, terms_text(study.plan, *c.line), c.patterned() ? "yes" : "no",
         r.trust[k].known ? std::to_string(r.trust[k].digits) : ""});
    // The second-order values, where asked for and found, follow as a
    // bound of their own.
    const bool second = !r.second_order.empty() && r.second_order[k].why.empty();
    // Pass 0 gives the largest values, or the only ones of a combination without a pattern; pass 1
    // the smallest, for patterned ones only; pass 2 the second-order ones. A patterned combination
    // with a second-order answer thus gets three sets of rows, a plain one without it a single
    // set.
    for (const int pass : {0, 1, 2}) {
      const bool largest = pass != 1;
      if (pass == 1 && !c.patterned()) continue;
      if (pass == 2 && !second) continue;
      // The second-order entry is read on pass 2 alone, which is reached only where `second` has
      // shown that it exists and was not refused. An empty list is never indexed.
      const Tables& t = pass == 2 ? r.second_order[k].tables : r.tables[k];
      const std::string bound =
          pass == 2 ? "second-order"
                    : !c.patterned() ? "value" : (largest ? "largest" : "smallest");
      for (std::size_t j = 0; j < t.displacement.size(); ++j)
        displacements += csv_row(with(
            {c.name, bound, std::to_string(j + 1),
             real_number(pick(t.displacement[j][0], largest)),
             real_number(pick(t.displacement[j][1], largest)),
             real_number(pick(t.displacement[j][2], largest))},
            2, r.names.joint(static_cast<int>(j) + 1)));
      for (std::size_t m = 0; m < t.printed.size(); ++m) {
        std::vector<std::string> row{c.name, bound, std::to_string(m + 1)};
        // The six values follow the header: NI, QI, MI at the first end, then NJ, QJ, MJ at the
        // second.
        for (std::size_t i = 0; i < 6; ++i)
          row.push_back(real_number(pick(t.printed[m][i], largest)));
        forces += csv_row(with(row, 2, r.names.member(static_cast<int>(m) + 1)));
      }
      // The joint's number comes from the support, not from h. A direction that is not held gets
      // an empty cell, which keeps it apart from a held one whose reaction is zero.
      for (std::size_t h = 0; h < held.size(); ++h) {
        std::vector<std::string> row{c.name, bound, std::to_string(held[h].joint)};
        for (std::size_t d = 0; d < 3; ++d)
          row.push_back(held[h].held[d]
                            ? real_number(pick(t.reaction[h][d], largest))
                            : "");
        reactions += csv_row(with(row, 2, r.names.joint(held[h].joint)));
      }
    }
  }

  // Each quantity gives six columns: value, combination and units for the largest, then the same
  // for the smallest. The section rows below push their cells in this nesting, by plain index 0 to
  // 2, so kQuantities must run in that index order.
  std::vector<std::string> head{"envelope", "member", "x", "side"};
  for (Quantity q : kQuantities)
    for (const char* which : {"largest", "smallest"})
      for (const char* what : {"", "_combination", "_units"})
        head.push_back(std::string(quantity_name(q)) + "_" + which + what);
  sections += head_row(with(head, 1, "name"));
  // Where units are declared, a table whose rows hold values of different
  // kinds names each row's unit in a last column.
  const bool unit_column = r.units.declared();
  // Header and rows both go through here, so the last column is present in all of them or in none.
  const auto with_column = [&](std::vector<std::string> fields, const std::string& unit) {
    if (unit_column) fields.push_back(unit);
    return csv_row(fields);
  };
  extremes += with_column(with({"envelope", "member", "quantity", "extreme", "value", "x (" +
                                r.units.of(audit::Dimension::kLength) + ")", "side", "combination",
                                "units"}, 1, "name"),
                          "unit");
  // Without declared units the header built above reads "x ()", and its four characters are cut to
  // "x". The table holds nothing but its header yet, so the search cannot hit data; it must
  // succeed, since replace throws at npos.
  if (!unit_column)
    extremes.replace(extremes.find("x ()"), 4, "x");
  for (std::string* t : {&joint_reactions, &joint_displacements})
    *t += with_column(with({"envelope", "joint", "direction", "largest",
                            "largest_combination", "largest_units", "smallest",
                            "smallest_combination", "smallest_units"}, 1, "name"),
                      "unit");
  // The first-order envelopes, then those of the second-order answers
  // (named so), in the same tables.
  std::vector<std::pair<const Results*, const Envelope*>> all;
  // Each envelope travels with the results it belongs to, because its combination indices count in
  // that owner's list and would name wrong combinations in the other.
  for (const Envelope& e : r.envelopes) all.push_back({&r, &e});
  if (r.second)
    for (const Envelope& e : r.second->envelopes) all.push_back({r.second.get(), &e});
  for (const auto& pair : all) {
    const Results* owner = pair.first;
    const Envelope& e = *pair.second;
    // Two steps: the pick's index counts within the envelope's own list, whose entry is the index
    // in the owner's combinations. With a list {2, 5}, pick 1 is combination 5, counted from zero.
    const auto by = [&](const Pick& p) -> const Combination& {
      return owner->combinations[static_cast<std::size_t>(
          e.combinations[static_cast<std::size_t>(p.combination)])];
    };
    for (const MemberEnvelope& me : e.members) {
      for (const SectionRow& row : me.rows) {
        if (!row_shown(row)) continue;
        std::vector<std::string> fields{e.name, std::to_string(me.member),
                                        double_number(row.x),
                                        side_word(row.side, row.jump)};
        for (std::size_t q = 0; q < 3; ++q)
          for (const Pick* p : {&row.largest[q], &row.smallest[q]}) {
            fields.push_back(real_number(p->value));
            fields.push_back(by(*p).name);
            fields.push_back(choice_text(by(*p), p->units));
          }
        sections += csv_row(with(fields, 1, r.names.member(me.member)));
      }
      for (Quantity q : kQuantities) {
        const std::size_t qi = static_cast<std::size_t>(index_of(q));
        for (const bool largest : {true, false}) {
          const Extreme& x = largest ? me.largest[qi] : me.smallest[qi];
          // A jump at the extreme is looked for among all rows, also those that row_shown leaves
          // out. The comparison is exact, so only a row with the very same x counts.
          const bool jump = std::any_of(
              me.rows.begin(), me.rows.end(),
              [&](const SectionRow& row) { return row.x == x.x && row.jump; });
          extremes += with_column(with({e.name, std::to_string(me.member),
                                        quantity_name(q), largest ? "largest" : "smallest",
                                        real_number(x.pick.value), double_number(x.x),
                                        side_word(x.side, jump), by(x.pick).name,
                                        choice_text(by(x.pick), x.pick.units)},
                                       1, r.names.member(me.member)),
                                  r.units.of(q == Quantity::kM ? audit::Dimension::kMoment
                                                               : audit::Dimension::kForce));
        }
      }
    }
    for (const bool is_reaction : {true, false}) {
      const std::vector<JointEnvelope>& rows =
          is_reaction ? e.reactions : e.displacements;
      std::string& table = is_reaction ? joint_reactions : joint_displacements;
      for (const JointEnvelope& j : rows) {
        // Direction 2 is the turning one, a moment among reactions and a rotation among
        // displacements; 0 and 1 are forces or lengths.
        const audit::Dimension d =
            is_reaction ? (j.direction == 2 ? audit::Dimension::kMoment : audit::Dimension::kForce)
                        : (j.direction == 2 ? audit::Dimension::kRotation
                                            : audit::Dimension::kLength);
        // The joint's name and the unit come from `r` for second-order rows too; only the
        // combinations are looked up in the owner.
        table += with_column(with({e.name, std::to_string(j.joint),
                                   is_reaction ? kDirection[j.direction]
                                               : kDisplacementName[j.direction],
                                   real_number(j.largest.value), by(j.largest).name,
                                   choice_text(by(j.largest), j.largest.units),
                                   real_number(j.smallest.value), by(j.smallest).name,
                                   choice_text(by(j.smallest), j.smallest.units)},
                                  1, r.names.joint(j.joint)),
                             r.units.of(d));
      }
    }
  }
  return out;
}

}  // namespace combine
