// The reader of a combination file: its lines cut into tokens, each
// statement (case, unit, combination, envelope, map) read with its findings at
// their places, then the names resolved across the statements. It reads
// the text alone, never a data file, so that it can be fuzzed on its own.
#include "combine/plan.h"

#include "files/units.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "combine/rules.h"
#include "files/text.h"
#include "recio/listread_reader.h"
#include "recio/real_text.h"

namespace combine {

namespace {

using audit::quoted;

struct Token {
  std::string_view text;
  Location where;
  bool is(std::string_view word) const { return text == word; }
  bool joiner() const { return text == "+" || text == "-"; }
};

// The tokens of one line (its line end and comment already cut): runs of
// bytes between blanks, and each '=' a token of its own, so that
// `ULS1=G` reads as `ULS1 = G`. A CR that ends no line is a blank here.
std::vector<Token> tokens_of(std::string_view line, int number) {
  std::vector<Token> out;
  std::size_t p = 0;
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (p < line.size()) {
    if (blank(line[p])) {
      ++p;
      continue;
    }
    const std::size_t start = p;
    if (line[p] == '=') {
      ++p;
    } else {
      while (p < line.size() && !blank(line[p]) && line[p] != '=') ++p;
    }
    out.push_back({line.substr(start, p - start),
                   {number, static_cast<int>(start) + 1}});
  }
  return out;
}

// A number in a unit line: decimal digits, from 1. Larger than any frame
// could be is no member either, and is kept from overflowing.
bool member_number(std::string_view text, int& member) {
  if (text.empty() || text.size() > 9) return false;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value < 1) return false;
  member = value;
  return true;
}

// The names the program gives the units it makes itself: m3 for member 3's
// loads, j2 for the load at joint 2.
bool reserved_unit_name(std::string_view name) {
  if (name.size() < 2 || (name[0] != 'm' && name[0] != 'j')) return false;
  return std::all_of(name.begin() + 1, name.end(),
                     [](char c) { return c >= '0' && c <= '9'; });
}

// Whether a text starts the way a factor does: a number, not a name.
bool looks_numeric(std::string_view text) {
  const char c = text.empty() ? ' ' : text[0];
  return (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-';
}

// A term as read, before its case's name is resolved.
struct PendingTerm {
  float factor;
  std::string name;
  Location where;
};

enum class Kind { kCase, kCombination, kEnvelope };
const char* kind_word(Kind kind) {
  switch (kind) {
    case Kind::kCase:
      return "case";
    case Kind::kCombination:
      return "combination";
    case Kind::kEnvelope:
      return "envelope";
  }
  return "name";
}

class Reader {
 public:
  PlanReading read(std::string_view text);

 private:
  void units_line(const std::vector<Token>& t);
  void add(const char* rule_name, Location at, std::string message) {
    out_.findings.push_back({&rule(rule_name), 0, at, std::move(message)});
  }
  // Just past the last token of a line: where a missing part would stand.
  static Location past(const std::vector<Token>& t) {
    const Token& last = t.back();
    return {last.where.line,
            last.where.column + static_cast<int>(last.text.size())};
  }
  bool check_name(const Token& t) {
    if (valid_name(t.text)) return true;
    add("name", t.where,
        quoted(t.text) +
            " is not a name: a name is a letter followed by letters, digits "
            "and underscores");
    return false;
  }
  // Records a name of the shared set; false where it was given before.
  bool declare(const Token& t, Kind kind) {
    const auto [at, fresh] =
        declared_.emplace(std::string(t.text), std::pair(kind, t.where));
    if (fresh) return true;
    add("repeated-name", t.where,
        quoted(t.text) + " is named twice: the " + kind_word(at->second.first) +
            " " + std::string(t.text) + " stands at line " +
            std::to_string(at->second.second.line) +
            " (cases, combinations and envelopes share one set of names)");
    return false;
  }
  bool equals_sign(const std::vector<Token>& t, const char* form) {
    if (t.size() >= 3 && t[2].is("=")) return true;
    add("statement", t.size() >= 3 ? t[2].where : past(t),
        std::string("an = must follow the name: ") + form);
    return false;
  }

  void case_line(const std::vector<Token>& t);
  void unit_line(const std::vector<Token>& t);
  void combination_line(const std::vector<Token>& t);
  void envelope_line(const std::vector<Token>& t);
  void map_line(const std::vector<Token>& t);
  void resolve();

  PlanReading out_;
  std::map<std::string, std::pair<Kind, Location>> declared_;
  std::vector<std::vector<PendingTerm>> terms_;  // per combination
  std::vector<std::vector<Token>> envelope_names_;  // per envelope
  int current_case_ = -1;  // the case that unit lines below belong to
};

constexpr const char* kCaseForm = "case NAME FILE [pattern]";
constexpr const char* kUnitForm = "unit NAME = MEMBER...";
constexpr const char* kCombinationForm =
    "combination NAME = [FACTOR] CASE + [FACTOR] CASE ...";
constexpr const char* kEnvelopeForm = "envelope NAME = COMBINATION...";

void Reader::case_line(const std::vector<Token>& t) {
  if (t.size() < 3 || t[2].is("=")) {
    add("statement", t.size() >= 3 ? t[2].where : past(t),
        std::string("a case needs a name and a data file: ") + kCaseForm);
    current_case_ = -1;
    return;
  }
  CaseLine c;
  c.name = std::string(t[1].text);
  c.where = t[1].where;
  c.file = std::string(t[2].text);
  c.file_at = t[2].where;
  if (t.size() >= 4) {
    if (t[3].is("pattern"))
      c.pattern = true;
    else
      add("statement", t[3].where,
          quoted(t[3].text) +
              " after the data file: only the word pattern may follow it");
  }
  if (t.size() >= 5)
    add("statement", t[4].where,
        quoted(t[4].text) + " after " + std::string(t[3].text) +
            ": nothing may follow it");
  check_name(t[1]);
  declare(t[1], Kind::kCase);
  out_.plan.cases.push_back(std::move(c));
  current_case_ = static_cast<int>(out_.plan.cases.size()) - 1;
}

void Reader::map_line(const std::vector<Token>& t) {
  if (t.size() < 2) {
    add("statement", past(t), "a map needs its file: map FILE");
  } else if (t.size() > 2) {
    add("statement", t[2].where,
        quoted(t[2].text) + " after the map's file: nothing may follow it");
  } else if (!out_.plan.map.empty()) {
    add("statement", t[0].where,
        "a second map: the map of line " + std::to_string(out_.plan.map_at.line) +
            " names every joint and member already");
  } else {
    out_.plan.map = std::string(t[1].text);
    out_.plan.map_at = t[1].where;
  }
}

void Reader::unit_line(const std::vector<Token>& t) {
  if (current_case_ < 0 || !out_.plan.cases[current_case_].pattern) {
    add("unit", t[0].where,
        current_case_ < 0
            ? std::string("a unit line belongs to the patterned case above "
                          "it, and no case stands above it")
            : "a unit line belongs to the patterned case above it, and case " +
                  out_.plan.cases[current_case_].name +
                  " is not marked pattern");
    return;
  }
  if (t.size() < 2) {
    add("statement", past(t),
        std::string("a unit needs a name and its members: ") + kUnitForm);
    return;
  }
  if (!equals_sign(t, kUnitForm)) return;
  CaseLine& owner = out_.plan.cases[current_case_];
  UnitLine u;
  u.name = std::string(t[1].text);
  u.where = t[1].where;
  if (check_name(t[1]) && reserved_unit_name(t[1].text))
    add("name", t[1].where,
        quoted(t[1].text) + " is the name of a unit the program makes itself (" +
            (t[1].text[0] == 'm' ? "one member's loads" : "one joint load") +
            "): choose another");
  for (const UnitLine& other : owner.units)
    if (other.name == u.name)
      add("repeated-name", t[1].where,
          "unit " + u.name + " of case " + owner.name +
              " is named twice: it stands at line " +
              std::to_string(other.where.line));
  if (t.size() < 4) {
    add("statement", past(t), "a unit needs at least one member: " +
                                  std::string(kUnitForm));
    return;
  }
  for (std::size_t k = 3; k < t.size(); ++k) {
    int member = 0;
    if (!member_number(t[k].text, member)) {
      add("unit", t[k].where,
          quoted(t[k].text) + " is not a member number (a whole number from 1)");
      continue;
    }
    bool repeated = false;
    for (const UnitLine& other : owner.units)
      for (std::size_t i = 0; i < other.members.size(); ++i)
        if (other.members[i] == member) {
          add("unit", t[k].where,
              "member " + std::to_string(member) + " is in unit " +
                  other.name + " already (line " +
                  std::to_string(other.member_places[i].line) +
                  "): a member's loads belong to one unit");
          repeated = true;
        }
    for (int earlier : u.members)
      if (earlier == member && !repeated) {
        add("unit", t[k].where,
            "member " + std::to_string(member) + " is named twice in unit " +
                u.name);
        repeated = true;
      }
    if (repeated) continue;
    u.members.push_back(member);
    u.member_places.push_back(t[k].where);
  }
  owner.units.push_back(std::move(u));
}

void Reader::combination_line(const std::vector<Token>& t) {
  if (t.size() < 2) {
    add("statement", past(t),
        std::string("a combination needs a name and its terms: ") +
            kCombinationForm);
    return;
  }
  if (!equals_sign(t, kCombinationForm)) return;
  CombinationLine c;
  c.name = std::string(t[1].text);
  c.where = t[1].where;
  check_name(t[1]);
  declare(t[1], Kind::kCombination);

  std::vector<PendingTerm> terms;
  std::size_t i = 3;
  float sign = 1;
  // A sign may stand before the first term: = - W + G.
  if (i < t.size() && t[i].joiner()) sign = t[i++].is("-") ? -1.0f : 1.0f;
  while (true) {
    if (i >= t.size()) {
      add("statement", past(t),
          i == 3 ? std::string("a combination needs at least one term: ") +
                       kCombinationForm
                 : "a term must follow " + quoted(t[i - 1].text));
      break;
    }
    if (t[i].joiner() || t[i].is("=")) {
      add("statement", t[i].where,
          quoted(t[i].text) + " stands where a term is expected: a factor and "
                              "a case, or a case alone");
      break;
    }
    const Token* factor = nullptr;
    const Token* name = &t[i];
    const bool another = i + 1 < t.size() && !t[i + 1].joiner();
    if (another && looks_numeric(t[i].text)) {
      factor = &t[i];
      name = &t[i + 1];
    } else if (another) {
      // A case and then more than a joiner: a + or - written onto a factor.
      check_name(t[i]);
      add("statement", t[i + 1].where,
          quoted(t[i + 1].text) + " follows the term " + quoted(t[i].text) +
              ": terms are joined by a + or - that stands alone");
      break;
    } else if (looks_numeric(t[i].text)) {
      add("statement", i + 1 < t.size() ? t[i + 1].where : past(t),
          "the factor " + quoted(t[i].text) + " has no case after it");
      break;
    }
    float value = 1;
    bool ok = true;
    if (factor != nullptr && !read_factor(factor->text, value)) {
      add("not-a-number", factor->where,
          "the factor " + quoted(factor->text) +
              " is not a number as pframe reads a REAL (1.5, 1.5E-3, 1.5-3 "
              "for 0.0015; a decimal point, not a comma)");
      ok = false;
    }
    if (!check_name(*name)) ok = false;
    if (ok)
      terms.push_back({sign * value, std::string(name->text), name->where});
    const Token& last = *name;
    i += factor != nullptr ? 2 : 1;
    if (i >= t.size()) break;
    if (!t[i].joiner()) {
      add("statement", t[i].where,
          quoted(t[i].text) + " follows the term " + quoted(last.text) +
              ": terms are joined by a + or - that stands alone");
      break;
    }
    sign = t[i++].is("-") ? -1.0f : 1.0f;
  }
  out_.plan.combinations.push_back(std::move(c));
  terms_.push_back(std::move(terms));
}

void Reader::envelope_line(const std::vector<Token>& t) {
  if (t.size() < 2) {
    add("statement", past(t),
        std::string("an envelope needs a name and its combinations: ") +
            kEnvelopeForm);
    return;
  }
  if (!equals_sign(t, kEnvelopeForm)) return;
  EnvelopeLine e;
  e.name = std::string(t[1].text);
  e.where = t[1].where;
  check_name(t[1]);
  declare(t[1], Kind::kEnvelope);
  std::vector<Token> names;
  for (std::size_t k = 3; k < t.size(); ++k)
    if (check_name(t[k])) names.push_back(t[k]);
  if (t.size() < 4)
    add("statement", past(t),
        std::string("an envelope needs at least one combination: ") +
            kEnvelopeForm);
  out_.plan.envelopes.push_back(std::move(e));
  envelope_names_.push_back(std::move(names));
}

void Reader::resolve() {
  Plan& plan = out_.plan;
  auto case_named = [&](const std::string& name) {
    for (std::size_t k = 0; k < plan.cases.size(); ++k)
      if (plan.cases[k].name == name) return static_cast<int>(k);
    return -1;
  };
  auto combination_named = [&](std::string_view name) {
    for (std::size_t k = 0; k < plan.combinations.size(); ++k)
      if (plan.combinations[k].name == name) return static_cast<int>(k);
    return -1;
  };
  std::vector<bool> used(plan.cases.size(), false);
  for (std::size_t c = 0; c < plan.combinations.size(); ++c) {
    CombinationLine& combination = plan.combinations[c];
    for (const PendingTerm& term : terms_[c]) {
      const int index = case_named(term.name);
      if (index < 0) {
        const auto other = declared_.find(term.name);
        add("unknown-name", term.where,
            other != declared_.end()
                ? quoted(term.name) + " is " +
                      (other->second.first == Kind::kCombination
                           ? "a combination"
                           : "an envelope") +
                      ", not a case: a combination adds factored cases"
                : "no case is named " + quoted(term.name));
        continue;
      }
      used[static_cast<std::size_t>(index)] = true;
      // The same case twice: one term, the factors added, so that a
      // patterned case's units are present or absent once.
      auto same = std::find_if(
          combination.terms.begin(), combination.terms.end(),
          [&](const Term& x) { return x.case_index == index; });
      if (same != combination.terms.end()) {
        add("repeated-term", term.where,
            "case " + term.name + " stands twice in combination " +
                combination.name + ": its factors add");
        const double sum = static_cast<double>(same->factor) + term.factor;
        // Two REALs added stay within twice the range; beyond it the sum
        // is no REAL at all.
        if (std::fabs(sum) > 3.4028234663852886e38)
          add("not-a-number", term.where,
              "the factors of case " + term.name + " in combination " +
                  combination.name + " add up beyond the REAL range");
        else
          same->factor = static_cast<float>(sum);
        continue;
      }
      combination.terms.push_back({term.factor, index, term.where});
    }
  }
  for (std::size_t e = 0; e < plan.envelopes.size(); ++e) {
    EnvelopeLine& envelope = plan.envelopes[e];
    for (const Token& name : envelope_names_[e]) {
      const int index = combination_named(name.text);
      if (index < 0) {
        const auto other = declared_.find(std::string(name.text));
        add("unknown-name", name.where,
            other != declared_.end()
                ? quoted(name.text) + " is " +
                      (other->second.first == Kind::kCase ? "a case"
                                                          : "an envelope") +
                      ", not a combination: an envelope takes combinations"
                : "no combination is named " + quoted(name.text));
        continue;
      }
      if (std::find(envelope.combinations.begin(), envelope.combinations.end(),
                    index) != envelope.combinations.end()) {
        add("repeated-term", name.where,
            "combination " + std::string(name.text) +
                " stands twice in envelope " + envelope.name +
                ": it counts once");
        continue;
      }
      envelope.combinations.push_back(index);
    }
  }
  if (plan.cases.empty() || plan.combinations.empty())
    add("no-combination", {},
        std::string("the file has no ") +
            (plan.cases.empty() ? "case" : "combination") +
            ": it needs at least one case and one combination");
  // A case in no combination is worth saying of a file that runs; beside an
  // error (a name given twice, a term that could not be read) it is noise.
  const bool errors = std::any_of(
      out_.findings.begin(), out_.findings.end(), [](const Finding& f) {
        return f.rule->severity == audit::Severity::kError;
      });
  for (std::size_t k = 0; k < plan.cases.size() && !errors; ++k)
    if (!used[k])
      add("unused-case", plan.cases[k].where,
          "case " + plan.cases[k].name + " is in no combination");
}

// "units FORCE LENGTH", once: the words label every heading.
void Reader::units_line(const std::vector<Token>& t) {
  Plan& plan = out_.plan;
  if (!plan.force_unit.empty()) {
    add("statement", t[0].where,
        "the units are declared twice: the first units line stands at line " +
            std::to_string(plan.units_at.line));
    return;
  }
  if (t.size() != 3) {
    add("statement", t.size() < 3 ? past(t) : t[3].where,
        "a units line is units FORCE LENGTH (units kN m)");
    return;
  }
  audit::Units units;
  std::string why;
  if (!audit::parse_units(std::string(t[1].text) + " " + std::string(t[2].text),
                          units, why)) {
    add("statement", t[1].where, why);
    return;
  }
  plan.force_unit = units.force;
  plan.length_unit = units.length;
  plan.units_at = t[0].where;
}

PlanReading Reader::read(std::string_view text) {
  std::size_t start = 0;
  int number = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::size_t hash = line.find('#');
    if (hash != std::string_view::npos) line = line.substr(0, hash);
    const std::vector<Token> t = tokens_of(line, number);
    if (t.empty()) continue;
    if (t[0].is("case")) {
      case_line(t);
    } else if (t[0].is("unit")) {
      unit_line(t);
    } else if (t[0].is("combination")) {
      current_case_ = -1;
      combination_line(t);
    } else if (t[0].is("envelope")) {
      current_case_ = -1;
      envelope_line(t);
    } else if (t[0].is("map")) {
      map_line(t);
    } else if (t[0].is("units")) {
      units_line(t);
    } else {
      add("statement", t[0].where,
          quoted(t[0].text) +
              " begins no statement: a line is a case, unit, combination, "
              "envelope or units statement, or a comment after #");
    }
  }
  resolve();
  audit::sort_by_place(out_.findings);
  return std::move(out_);
}

}  // namespace

bool PlanReading::has_errors() const {
  return std::any_of(findings.begin(), findings.end(), [](const Finding& f) {
    return f.rule->severity == audit::Severity::kError;
  });
}

PlanReading read_plan(std::string_view text) { return Reader().read(text); }

bool valid_name(std::string_view name) {
  if (name.empty()) return false;
  const auto letter = [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  };
  if (!letter(name[0])) return false;
  return std::all_of(name.begin(), name.end(), [&](char c) {
    return letter(c) || (c >= '0' && c <= '9') || c == '_';
  });
}

bool read_factor(std::string_view text, float& factor) {
  if (std::none_of(text.begin(), text.end(),
                   [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  double value = 0;
  if (!recio::listread::parse_real(text.data(), text.size(), value))
    return false;
  // As pframe's reader stores it: the range check leaves only values that
  // round to a finite single.
  factor = static_cast<float>(value);
  return true;
}

std::string terms_text(const Plan& plan, const CombinationLine& combination) {
  std::string out;
  for (std::size_t k = 0; k < combination.terms.size(); ++k) {
    const Term& t = combination.terms[k];
    const bool negative = std::signbit(t.factor);
    if (k > 0)
      out += negative ? " - " : " + ";
    else if (negative)
      out += "-";
    const float size = std::fabs(t.factor);
    if (size != 1) out += recio::real_text(size) + " ";
    out += plan.cases[static_cast<std::size_t>(t.case_index)].name;
  }
  return out;
}

}  // namespace combine
