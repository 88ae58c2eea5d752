// The table of the checker's rules, expanded from rules.def (one row a rule,
// the one place its name, severity and meaning are written), and a finding's
// line.
#include <algorithm>
#include <iterator>
#include <string>
#include <utility>

#include "rules/findings.h"
#include "model/load_kinds.h"
#include "model/store.h"
#include "recio/codes.h"

namespace audit {

// The outside-model rule names the store's capacities in its words.
static_assert(pframe::MAXJNT == 99 && pframe::MAXMEM == 99 && pframe::MAXFF == 999 &&
                  pframe::MAXP1 == 999 && pframe::MAXP2 == 999,
              "the capacities in the outside-model rule's words");

namespace {

struct Row {
  Rule rule;
  Family family;
};

constexpr Row kRows[] = {
#define RULE(id, name, severity, code, family, checks) \
  {{name, Severity::severity, code, checks}, Family::family},
#include "rules/rules.def"
#undef RULE
};

// A rule's words with the kinds of member load written as the table of load
// kinds has them.
std::string with_load_types(std::string_view checks) {
  using pframe::LoadKindRow;
  const std::pair<std::string_view, std::string> words[] = {
      {"{all types}", pframe::load_types([](const LoadKindRow&) { return true; })},
      {"{placed types}", pframe::load_types([](const LoadKindRow& row) {
         return row.reach != pframe::Reach::kNowhere;
       })},
      {"{unknown acts as}",
       std::to_string(pframe::type_number(pframe::acting_kind(pframe::kLastLoadType + 1)))},
  };
  std::string out(checks);
  for (const auto& [braced, text] : words)
    for (std::size_t at; (at = out.find(braced)) != std::string::npos;)
      out.replace(at, braced.size(), text);
  return out;
}

}  // namespace

const std::vector<Rule>& rules() {
  // The words are kept here for as long as the program runs: a rule's
  // checks are a view of them.
  static const std::vector<std::string> words = [] {
    std::vector<std::string> all;
    for (const Row& row : kRows) all.push_back(with_load_types(row.rule.checks));
    return all;
  }();
  static const std::vector<Rule> all = [] {
    std::vector<Rule> out;
    for (std::size_t k = 0; k < std::size(kRows); ++k) {
      out.push_back(kRows[k].rule);
      out.back().checks = words[k];
    }
    return out;
  }();
  return all;
}

const Rule& rule(RuleId id) { return rules()[static_cast<std::size_t>(id)]; }

Family family(RuleId id) { return kRows[static_cast<std::size_t>(id)].family; }

const char* severity_word(Severity severity) {
  switch (severity) {
    case Severity::kError:
      return "error";
    case Severity::kWarning:
      return "warning";
    case Severity::kNote:
      return "note";
  }
  return "error";
}

std::string finding_line(const std::string& path, const Finding& f) {
  std::string out = path;
  if (f.where.line > 0) {
    out += ":" + std::to_string(f.where.line);
    if (f.where.column > 0) out += ":" + std::to_string(f.where.column);
  }
  out += ": ";
  out += severity_word(f.rule->severity);
  out += ": " + f.message + " [" +
         (f.code != 0 ? std::to_string(f.code) : std::string(f.rule->name)) +
         "]\n";
  return out;
}

void sort_by_place(std::vector<Finding>& findings) {
  std::stable_sort(findings.begin(), findings.end(),
                   [](const Finding& a, const Finding& b) {
                     if (a.where.line != b.where.line)
                       return a.where.line < b.where.line;
                     return a.where.column < b.where.column;
                   });
}

}  // namespace audit
