// The combination file's reader on arbitrary bytes.
//
// Checks: every finding comes from a rule of the table, has a message and
// points inside the file (a line at most one past the last, a column at most
// one past its line's end); a reading without errors is a plan fit to run:
// at least one case and one combination, every name valid and given once,
// every term and envelope member a case or combination of the file, every
// unit of a patterned case with members and none in two units; a factor's
// shown text reads back as the same REAL; and the same bytes read twice give
// the same findings.
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "combine/plan.h"
#include "combine/rules.h"
#include "fuzz/fuzz_support.h"
#include "recio/real_text.h"

namespace {

// The lengths of the file's lines, as the reader counts them (a CR before
// the LF is part of no line).
std::vector<std::size_t> line_lengths(std::string_view text) {
  std::vector<std::size_t> out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::size_t length = end - start;
    if (length > 0 && text[end - 1] == '\r') --length;
    out.push_back(length);
    start = end + 1;
  }
  return out;
}

bool from_table(const audit::Rule* rule) {
  for (const audit::Rule& r : combine::rules())
    if (&r == rule) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const combine::PlanReading reading = combine::read_plan(text);
  const std::vector<std::size_t> lines = line_lengths(text);

  for (const combine::Finding& f : reading.findings) {
    fuzz::check(f.rule != nullptr && from_table(f.rule),
                "a finding of no rule of the table");
    fuzz::check(!f.message.empty(), "a finding without a message");
    fuzz::check(f.where.line >= 0 &&
                    f.where.line <= static_cast<int>(lines.size()) + 1,
                "a finding beyond the end of the file");
    if (f.where.line >= 1 && f.where.line <= static_cast<int>(lines.size()))
      fuzz::check(f.where.column >= 0 &&
                      static_cast<std::size_t>(f.where.column) <=
                          lines[static_cast<std::size_t>(f.where.line - 1)] + 1,
                  "a finding beyond its line");
  }

  const combine::PlanReading again = combine::read_plan(text);
  fuzz::check(again.findings.size() == reading.findings.size(),
              "the same bytes read twice give other findings");
  for (std::size_t k = 0; k < again.findings.size(); ++k)
    fuzz::check(again.findings[k].message == reading.findings[k].message &&
                    again.findings[k].where.line == reading.findings[k].where.line &&
                    again.findings[k].where.column == reading.findings[k].where.column,
                "the same bytes read twice give other findings");

  if (!reading.has_errors()) {
    const combine::Plan& plan = reading.plan;
    fuzz::check(!plan.cases.empty() && !plan.combinations.empty(),
                "a plan without a case or a combination is fit to run");
    std::set<std::string> names;
    const auto name = [&](const std::string& n) {
      fuzz::check(combine::valid_name(n), "an invalid name is taken");
      fuzz::check(names.insert(n).second, "a name is taken twice");
    };
    for (const combine::CaseLine& c : plan.cases) {
      name(c.name);
      fuzz::check(!c.file.empty(), "a case without a data file");
      fuzz::check(c.pattern || c.units.empty(), "units of a case not patterned");
      std::set<std::string> unit_names;
      std::set<int> members;
      for (const combine::UnitLine& u : c.units) {
        fuzz::check(combine::valid_name(u.name), "an invalid unit name is taken");
        fuzz::check(unit_names.insert(u.name).second, "a unit name is taken twice");
        fuzz::check(!u.members.empty(), "a unit without members");
        for (int m : u.members) {
          fuzz::check(m >= 1, "a unit's member below 1");
          fuzz::check(members.insert(m).second, "a member in two units");
        }
      }
    }
    for (const combine::CombinationLine& c : plan.combinations) {
      name(c.name);
      fuzz::check(!c.terms.empty(), "a combination without terms");
      for (const combine::Term& t : c.terms) {
        fuzz::check(t.case_index >= 0 &&
                        t.case_index < static_cast<int>(plan.cases.size()),
                    "a term of no case");
        fuzz::check(std::isfinite(t.factor), "a factor that is no number");
        float back = 0;
        fuzz::check(combine::read_factor(recio::real_text(t.factor), back) &&
                        back == t.factor,
                    "a factor's text does not read back as the same REAL");
      }
      (void)combine::terms_text(plan, c);
    }
    for (const combine::EnvelopeLine& e : plan.envelopes) {
      name(e.name);
      std::set<int> seen;
      for (int k : e.combinations) {
        fuzz::check(k >= 0 && k < static_cast<int>(plan.combinations.size()),
                    "an envelope of no combination");
        fuzz::check(seen.insert(k).second, "a combination twice in an envelope");
      }
    }
  }
  return 0;
}
