// The model's cases, combinations and envelopes as pframe-combine reads them.
#include "modeller/write.h"
#include "modeller/write_text.h"

namespace modeller {

using text::integer;
using text::leaf;
using text::line;
using text::on_one_line;

std::string combination_text(const Model& model, const Built& built, const FileNames& names,
                             const std::string& source) {
  std::string out;
  line(out, "# " + std::string(kMark) + " from " + on_one_line(leaf(source)), false);
  if (!model.units.empty()) line(out, "# units " + on_one_line(model.units), false);
  // The names of the joints and members, for the report to label its
  // numbers by.
  line(out, "map " + names.map, false);
  for (std::size_t k = 0; k < model.cases.size(); ++k) {
    const Case& c = model.cases[k];
    std::string text = "case " + c.name + " " + names.cases[k];
    if (c.pattern) text += " pattern";
    if (!c.title.empty()) text += "   # " + on_one_line(c.title);
    line(out, text, false);
    if (!c.pattern) continue;
    // Each loaded member's pieces together, by the member's name; a name of
    // the form pframe-combine gives its own units (m3, j2) is left to it.
    const CaseData& d = built.cases[k];
    for (const NameMap::Entry& e : built.names.members) {
      const bool own_form = e.name.size() > 1 && (e.name[0] == 'm' || e.name[0] == 'j') &&
                            e.name.find_first_not_of("0123456789", 1) == std::string::npos;
      if (own_form) continue;
      bool loaded = false;
      for (const DataMemberLoad& l : d.member_loads)
        for (int n : e.numbers) loaded = loaded || l.member == n;
      if (!loaded) continue;
      std::string unit = "unit " + e.name + " =";
      for (int n : e.numbers) unit += " " + integer(n);
      line(out, unit, false);
    }
  }
  for (const Combination& c : model.combinations) {
    std::string text = "combination " + c.name + " =";
    for (const Term& t : c.terms) {
      if (!t.joiner.empty()) text += " " + t.joiner;
      if (!t.factor_text.empty()) text += " " + t.factor_text;
      text += " " + t.case_name;
    }
    line(out, text, false);
  }
  for (const Envelope& e : model.envelopes) {
    std::string text = "envelope " + e.name + " =";
    for (const std::string& c : e.combinations) text += " " + c;
    line(out, text, false);
  }
  return out;
}

}  // namespace modeller
