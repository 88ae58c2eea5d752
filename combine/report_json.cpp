// The report as one JSON document: the cases and their units, each
// combination's tables (for a patterned one its largest and smallest, with
// the units present in each value), the envelopes, the data files written
// and every finding of the run. Values are the REALs the tables show.
#include <algorithm>

#include "combine/marks.h"
#include "combine/report.h"
#include "combine/report_values.h"
#include "files/text.h"
#include "rules/finding_json.h"

namespace combine {

namespace {

using audit::json_string;


// The choice runs parallel to c.patterns: choice[k] holds indices into the units of the k-th
// patterned case, not unit names. With indices 0 and 2 into units m1, m2, m3 of case Q the result
// is {"Q": ["m1", "m3"]}. The loop stops at the shorter of the two lists, so a combination without
// patterns, or an empty choice, gives {}.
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

// `, "name": ...` after a joint's or member's number, where the map names it.
std::string json_name(const std::string& name) {
  // The comma is part of the piece, so a caller appends it straight after a number; an unnamed
  // joint or member adds nothing, not even an empty "name".
  return name.empty() ? "" : ", \"name\": " + json_string(name);
}

// One bound of an envelope, with the combination that governs it and the units present. The
// returned text must end in the object's own closing brace, because json_envelope takes that brace
// off to add a place.
std::string json_pick(const Results& r, const Envelope& e, const Pick& p) {
  // Two lookups: p.combination is a position in the envelope's own list, and that list holds
  // positions in r.combinations. With e.combinations {2, 5}, a pick of 1 means r.combinations[5].
  const Combination& c = r.combinations[static_cast<std::size_t>(
      e.combinations[static_cast<std::size_t>(p.combination)])];
  return "{\"value\": " + real_number(p.value) +
         ", \"combination\": " + json_string(c.name) +
         ", \"units\": " + json_units(c, p.units) + "}";
}

// Shared by the plain, the patterned and the second-order tables. For a patterned combination
// `largest` chooses the bound, and the same flag goes to units_of so that the units listed belong
// to the value printed. Callers with only one set of values pass true.
std::string json_tables(const Results& r, const Combination& c,
                        const Tables& t, bool largest) {
  const Study& study = *r.study;
  const bool units = c.patterned();
  std::string out = "{\"displacements\": [";
  for (std::size_t j = 0; j < t.displacement.size(); ++j) {
    // The separator is wrapped in std::string because two character pointers cannot be added.
    // Joints are stored from 0 and numbered from 1, both in the text and in the name lookup.
    out += std::string(j ? ",\n      " : "\n      ") +
           "{\"joint\": " + std::to_string(j + 1) +
           json_name(r.names.joint(static_cast<int>(j) + 1));
    for (std::size_t d = 0; d < 3; ++d)
      out += std::string(", \"") + kDisplacementName[d] +
             "\": " + real_number(pick(t.displacement[j][d], largest));
    // Each value gets its own list of units, since the units that enlarge one component may reduce
    // another. The getter passed to units_of must read the same joint and component as the value
    // above it.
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
  out += "],\n    \"end_forces\": [";
  for (std::size_t m = 0; m < t.printed.size(); ++m) {
    out += std::string(m ? ",\n      " : "\n      ") +
           "{\"member\": " + std::to_string(m + 1) +
           json_name(r.names.member(static_cast<int>(m) + 1));
    // Six end forces to a member, in the order of kForceName; the values here and the unit lists
    // below share the index k.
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
  // The first case says which joints are held and in which directions, so the study needs at least
  // one case. Position h is used for t.reaction and for each unit's reactions alike, so all of
  // them must list the held joints in the same order.
  const std::vector<audit::Reaction>& held = study.cases.front().whole.reactions;
  for (std::size_t h = 0; h < held.size(); ++h) {
    out += std::string(h ? ",\n      " : "\n      ") +
           "{\"joint\": " + std::to_string(held[h].joint) +
           json_name(r.names.joint(held[h].joint));
    // A free direction is written as null rather than left out, so RX, RY and RM keys are there
    // for each held joint.
    for (std::size_t d = 0; d < 3; ++d)
      out += std::string(", \"") + kReactionName[d] + "\": " +
             (held[h].held[d] ? real_number(pick(t.reaction[h][d], largest))
                              : "null");
    if (units) {
      out += ", \"units\": {";
      // The index d cannot decide the comma here, because free directions are skipped: with the
      // first one free and the second held, a test on d would put a comma right after the opening
      // brace.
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

// Positions in the envelope refer to the combinations of `r`, so it must be given with the Results
// it belongs to: the first-order ones, or *r.second for the second-order envelopes.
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
           json_name(r.names.member(me.member)) +
           ", \"length\": " + double_number(me.length) + ", \"sections\": [";
    // Rows that row_shown turns down leave no trace, so the comma follows the first row written,
    // not the first row stored.
    bool first = true;
    for (const SectionRow& row : me.rows) {
      if (!row_shown(row)) continue;
      out += std::string(first ? "\n      " : ",\n      ") +
             "{\"x\": " + double_number(row.x) + ", \"side\": \"" +
             side_word(row.side, row.jump) + "\"";
      first = false;
      for (Quantity q : kQuantities) {
        // index_of gives the slot of a quantity in the row's largest and smallest arrays; the
        // member's extremes below use the same slots.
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
      // The slot doubles as the comma test, which holds as long as the first entry of kQuantities
      // has index 0.
      out += std::string(qi ? ", " : "") + "\"" + quantity_name(q) + "\": {";
      // The largest must come first: the text for the smallest brings its own leading comma.
      for (const bool largest : {true, false}) {
        const Extreme& x = largest ? me.largest[qi] : me.smallest[qi];
        // An extreme is read for its x and side only; whether the values jump there comes from the
        // rows. The x is compared exactly, so it must be the very double a row holds, or the side
        // is worded as if there were no jump.
        const bool jump = std::any_of(
            me.rows.begin(), me.rows.end(),
            [&](const SectionRow& row) { return row.x == x.x && row.jump; });
        std::string p = json_pick(r, e, x.pick);
        p.pop_back();  // the pick's closing brace: the place joins it
        // Adds x and side inside the pick's object, then puts back the brace removed above.
        out += std::string(largest ? "\"largest\": " : ", \"smallest\": ") + p +
               ", \"x\": " + double_number(x.x) + ", \"side\": \"" +
               side_word(x.side, jump) + "\"}";
      }
      out += "}";
    }
    out += "}}";
  }
  // Both lists have the same shape and differ in their rows and in the names of their directions.
  // Each opening text first closes the list before it: members for the reactions, reactions for
  // the displacements. The last one is closed at the return.
  for (const bool reactions : {true, false}) {
    const std::vector<JointEnvelope>& rows =
        reactions ? e.reactions : e.displacements;
    out += reactions ? "],\n   \"reactions\": [" : "],\n   \"displacements\": [";
    for (std::size_t k = 0; k < rows.size(); ++k) {
      const JointEnvelope& j = rows[k];
      out += std::string(k ? ",\n    " : "\n    ") +
             "{\"joint\": " + std::to_string(j.joint) + json_name(r.names.joint(j.joint)) +
             ", \"direction\": \"" +
             (reactions ? kDirection[j.direction]
                        : kDisplacementName[j.direction]) +
             "\", \"largest\": " + json_pick(r, e, j.largest) +
             ", \"smallest\": " + json_pick(r, e, j.smallest) + "}";
    }
  }
  return out + "]}";
}

// A combination's elastic critical load factor, its mode and the members
// that buckle most.
std::string json_stability(const Combination& c, const Stability& s,
                           const audit::NameMap& names) {
  const audit::CriticalLoad& k = s.critical;
  // A factor is written for a found and for a reversed result, but consequence and amplification
  // only for a found one, and amplification only above a factor of 1. What does not apply is null,
  // so these keys are there whatever the status.
  const bool found = k.status == audit::Buckling::kFound;
  const bool factor = found || k.status == audit::Buckling::kReversed;
  std::string out = "{\"status\": \"" + std::string(audit::status_name(k.status)) +
                    "\", \"alpha_cr\": " +
                    (factor ? double_number(k.factor) : std::string("null")) +
                    ", \"consequence\": " +
                    (found ? "\"" + std::string(audit::consequence(k).name) + "\""
                           : std::string("null")) +
                    ", \"amplification\": " +
                    (found && k.factor > 1 ? double_number(audit::amplification(k.factor))
                                           : std::string("null")) +
                    ", \"within_member\": " +
                    (k.within_member > 0 ? std::to_string(k.within_member)
                                         : std::string("null")) +
                    ", \"members\": [";
  // An effective length that is not positive stands for none and becomes null.
  for (std::size_t i = 0; i < k.members.size(); ++i) {
    const audit::BuckledMember& b = k.members[i];
    out += std::string(i ? ", " : "") + "{\"member\": " + std::to_string(b.member) +
           json_name(names.member(b.member)) +
           ", \"share\": " + double_number(b.share) +
           ", \"force\": " + double_number(b.force) +
           ", \"effective_length\": " +
           (b.effective > 0 ? double_number(b.effective) : std::string("null")) + "}";
  }
  out += "]";
  // Unlike the null values above, this key is left out altogether for a combination without
  // patterned cases.
  if (c.patterned()) out += ", \"units\": " + json_units(c, s.units);
  // The mode is written as bare triples in stored order, without joint numbers or names; a reader
  // has only the position to go by.
  out += ", \"mode\": [";
  for (std::size_t j = 0; j < k.mode.size(); ++j)
    out += std::string(j ? ", " : "") + "[" + double_number(k.mode[j][0]) + ", " +
           double_number(k.mode[j][1]) + ", " + double_number(k.mode[j][2]) + "]";
  return out + "]}";
}

// A non-empty `why` means the analysis was refused, and then the result and tables are not read.
// Otherwise the values take the layout of the first-order tables, with "precision" telling the two
// apart.
std::string json_second_order(const Results& r, const Combination& c,
                              const SecondOrderAnswer& s) {
  if (!s.why.empty())
    return "{\"precision\": \"double\", \"refused\": " + json_string(s.why) + "}";
  return "{\"precision\": \"double\", \"iterations\": " +
         std::to_string(s.result.iterations) +
         ", \"change\": " + double_number(s.result.change) +
         ", \"values\": " + json_tables(r, c, s.tables, true) + "}";
}

}  // namespace

// Builds the whole document by appending to one string, so each section closes its own list and
// the next begins with its comma. The trust, tables and stability of `r` are read at the
// combination's index and must run parallel to r.combinations.
std::string report_json(const Results& r,
                        const std::vector<FileFinding>& findings) {
  const Study& study = *r.study;
  // The mark has to open the object and leave a member before the comma that follows it.
  // PFRAME_VERSION is joined to its neighbours by the compiler, so it must be a string literal.
  std::string out = std::string(kJsonMark) + ", \"schema\": 1" +
                    ", \"version\": \"" PFRAME_VERSION "\", \"file\": " +
                    json_string(study.plan_path) + ", \"units\": " +
                    audit::units_json(r.units) + ",\n \"cases\": [";
  for (std::size_t k = 0; k < study.cases.size(); ++k) {
    const Case& c = study.cases[k];
    // A negative count from case_digits means there is nothing to measure by, and is written as
    // null, not as a number.
    out += std::string(k ? ",\n  " : "\n  ") + "{\"name\": " +
           json_string(c.name) + ", \"file\": " + json_string(c.path) +
           ", \"pattern\": " + (c.pattern ? "true" : "false") + ", \"trusted_digits\": " +
           (case_digits(c) >= 0 ? std::to_string(case_digits(c)) : std::string("null")) +
           ", \"units\": [";
    for (std::size_t u = 0; u < c.units.size(); ++u) {
      const Unit& unit = c.units[u];
      out += std::string(u ? ", " : "") + "{\"name\": " + json_string(unit.name) +
             ", \"members\": [";
      // No std::string around the separator is needed here, since to_string already makes one side
      // of the sum a string.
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
    // Factors and case names are listed in the order of the plan's line; case_index points into
    // study.cases, where the name is looked up.
    for (std::size_t i = 0; i < c.line->terms.size(); ++i) {
      const Term& term = c.line->terms[i];
      out += std::string(i ? ", " : "") + "{\"factor\": " +
             real_number(term.factor) + ", \"case\": " +
             json_string(study.cases[static_cast<std::size_t>(term.case_index)].name) +
             "}";
    }
    out += "], \"patterned\": " + std::string(c.patterned() ? "true" : "false") +
           ", \"trusted_digits\": " +
           (t.known ? std::to_string(t.digits) : std::string("null")) + ",\n   ";
    // Only where some are: a document without them stays as it was.
    if (t.unprintable > 0)
      out += "\"unprintable_values\": " + std::to_string(t.unprintable) + ",\n   ";
    // The keys depend on "patterned": a patterned combination has "largest" and "smallest" tables,
    // any other a single "values". A reader must look at the flag first.
    if (c.patterned())
      out += "\"largest\": " + json_tables(r, c, r.tables[k], true) +
             ",\n   \"smallest\": " + json_tables(r, c, r.tables[k], false);
    else
      out += "\"values\": " + json_tables(r, c, r.tables[k], true);
    out += ",\n   \"stability\": " + json_stability(c, r.stability[k], r.names);
    // Second-order answers are either absent for the whole run or present for each combination at
    // the same index; a refused one still has its entry, with the reason.
    if (!r.second_order.empty())
      out += ",\n   \"second_order\": " + json_second_order(r, c, r.second_order[k]);
    out += "}";
  }
  out += "],\n \"envelopes\": [";
  for (std::size_t k = 0; k < r.envelopes.size(); ++k)
    out += std::string(k ? ",\n  " : "\n  ") + json_envelope(r, r.envelopes[k]);
  out += "]";
  // The second-order envelopes belong to a Results of their own, which is passed on so that their
  // picks and names are looked up there.
  if (r.second) {
    // In equilibrium along each member with its second-order end forces.
    out += ",\n \"second_order_envelopes\": [";
    for (std::size_t k = 0; k < r.second->envelopes.size(); ++k)
      out += std::string(k ? ",\n  " : "\n  ") +
             json_envelope(*r.second, r.second->envelopes[k]);
    out += "]";
  }
  // The key is missing when no data folder was set, while a set folder with no exports gives an
  // empty list.
  if (!r.data_folder.empty()) {
    out += ",\n \"data_files\": [";
    // A file that was not written keeps its entry, with "written" false and "why" beside it. Here
    // x.combination is a direct position in r.combinations, without the second lookup a pick
    // needs.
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
  // The findings come from the caller, not from `r`, and the list is written even when empty. Each
  // is given with the path of its file.
  out += ",\n \"findings\": [";
  for (std::size_t k = 0; k < findings.size(); ++k)
    out += std::string(k ? ",\n  " : "\n  ") + audit::finding_json(findings[k].path, findings[k].finding);
  return out + "]}\n";
}

}  // namespace combine
