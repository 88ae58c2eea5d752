// The reader of a combination file: its lines cut into tokens, each
// statement (case, unit, combination, envelope, map) read with its findings at
// their places, then the names resolved across the statements. It reads
// the text alone, never a data file, so that it can be fuzzed on its own.
#include "combine/plan.h"

#include "files/units.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <unordered_map>
#include <unordered_set>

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

// The tokens of one line, its line end and comment already cut, as the
// companions' files are read.
std::vector<Token> tokens_of(std::string_view line, int number) {
  std::vector<Token> out;
  for (const audit::LineWord& w : audit::words_of_line(line))
    out.push_back({w.text, {number, w.column}});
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

// A term written as one word, a sign or a factor glued to its case's name
// (-W, 1.35G, -1.5W): each place where the name may start, with a sign or a
// factor that pframe reads as a REAL before it. None where the word is a
// name, or where it reads no such way.
std::vector<std::size_t> name_starts(std::string_view word) {
  std::vector<std::size_t> out;
  if (valid_name(word)) return out;
  const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  // The bytes a name may hold run from `tail` to the end of the word.
  std::size_t tail = word.size();
  while (tail > 0 && (letter(word[tail - 1]) || (word[tail - 1] >= '0' && word[tail - 1] <= '9') ||
                      word[tail - 1] == '_'))
    --tail;
  const std::size_t sign = word[0] == '+' || word[0] == '-' ? 1 : 0;
  // A factor holds one letter at most, its exponent's: the name starts at
  // the first letter or the second, which keeps a long word's reading
  // linear.
  int letters = 0;
  for (std::size_t p = sign; p < word.size() && letters < 2; ++p) {
    if (!letter(word[p])) continue;
    ++letters;
    float factor = 0;
    if (p >= tail && (p == sign ? sign == 1 : read_factor(word.substr(0, p), factor)))
      out.push_back(p);
  }
  return out;
}

// A term as read, before its case's name is resolved. A file may hold
// millions of terms: what only a slip needs is kept apart.
struct PendingTerm {
  float factor;
  int glued = -1;  // into the glued terms, where it is one
  std::string name;
  Location where;
};

// A term written as one word: the word, where its name may start, and
// whether its sign joins it to the term before (G -1.5W). Which start is
// meant is known once every case is: the first that names one.
struct GluedTerm {
  std::string word;
  std::vector<std::size_t> starts;
  bool joins = false;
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
  void add(RuleId id, Location at, std::string message) {
    out_.findings.push_back({&rule(id), 0, at, std::move(message)});
  }
  // Just past the last token of a line: where a missing part would stand.
  static Location past(const std::vector<Token>& t) {
    const Token& last = t.back();
    return {last.where.line,
            last.where.column + static_cast<int>(last.text.size())};
  }
  bool check_name(const Token& t) {
    if (valid_name(t.text)) return true;
    add(RuleId::kName, t.where,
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
    add(RuleId::kRepeatedName, t.where,
        quoted(t.text) + " is named twice: the " + kind_word(at->second.first) +
            " " + std::string(t.text) + " stands at line " +
            std::to_string(at->second.second.line) +
            " (cases, combinations and envelopes share one set of names)");
    return false;
  }
  bool equals_sign(const std::vector<Token>& t, const char* form) {
    if (t.size() >= 3 && t[2].is("=")) return true;
    add(RuleId::kStatement, t.size() >= 3 ? t[2].where : past(t),
        std::string("an = must follow the name: ") + form);
    return false;
  }

  void case_line(const std::vector<Token>& t);
  void unit_line(const std::vector<Token>& t);
  // Takes `word` as a term written as one word, where it is one.
  bool glued_term(const Token& word, float sign, bool joins,
                  std::vector<PendingTerm>& terms) {
    std::vector<std::size_t> starts = name_starts(word.text);
    if (starts.empty()) return false;
    terms.push_back({sign, static_cast<int>(glued_.size()), {}, word.where});
    glued_.push_back({std::string(word.text), std::move(starts), joins});
    return true;
  }
  // A glued term said at its word, with the blanks to write; then it is the
  // term it would be written apart.
  void unglue(PendingTerm& term,
              const std::function<bool(std::string_view)>& is_case);
  void combination_line(const std::vector<Token>& t);
  void envelope_line(const std::vector<Token>& t);
  void map_line(const std::vector<Token>& t);
  void resolve();

  PlanReading out_;
  std::map<std::string, std::pair<Kind, Location>> declared_;
  // The current case's units by name, and its members by the unit that
  // holds each (unit, place in it): every look-up a hash, so that a file of
  // many units is read in time that grows with its length.
  std::unordered_map<std::string, std::size_t> unit_named_;
  std::unordered_map<int, std::pair<std::size_t, std::size_t>> member_unit_;
  std::vector<std::vector<PendingTerm>> terms_;  // per combination
  std::vector<GluedTerm> glued_;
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
    add(RuleId::kStatement, t.size() >= 3 ? t[2].where : past(t),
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
      add(RuleId::kStatement, t[3].where,
          quoted(t[3].text) +
              " after the data file: only the word pattern may follow it");
  }
  if (t.size() >= 5)
    add(RuleId::kStatement, t[4].where,
        quoted(t[4].text) + " after " + std::string(t[3].text) +
            ": nothing may follow it");
  check_name(t[1]);
  declare(t[1], Kind::kCase);
  out_.plan.cases.push_back(std::move(c));
  current_case_ = static_cast<int>(out_.plan.cases.size()) - 1;
  unit_named_.clear();
  member_unit_.clear();
}

void Reader::map_line(const std::vector<Token>& t) {
  if (t.size() < 2) {
    add(RuleId::kStatement, past(t), "a map needs its file: map FILE");
  } else if (t.size() > 2) {
    add(RuleId::kStatement, t[2].where,
        quoted(t[2].text) + " after the map's file: nothing may follow it");
  } else if (!out_.plan.map.empty()) {
    add(RuleId::kStatement, t[0].where,
        "a second map: the map of line " + std::to_string(out_.plan.map_at.line) +
            " names every joint and member already");
  } else {
    out_.plan.map = std::string(t[1].text);
    out_.plan.map_at = t[1].where;
  }
}

void Reader::unit_line(const std::vector<Token>& t) {
  if (current_case_ < 0 || !out_.plan.cases[current_case_].pattern) {
    add(RuleId::kUnit, t[0].where,
        current_case_ < 0
            ? std::string("a unit line belongs to the patterned case above "
                          "it, and no case stands above it")
            : "a unit line belongs to the patterned case above it, and case " +
                  out_.plan.cases[current_case_].name +
                  " is not marked pattern");
    return;
  }
  if (t.size() < 2) {
    add(RuleId::kStatement, past(t),
        std::string("a unit needs a name and its members: ") + kUnitForm);
    return;
  }
  if (!equals_sign(t, kUnitForm)) return;
  CaseLine& owner = out_.plan.cases[current_case_];
  UnitLine u;
  u.name = std::string(t[1].text);
  u.where = t[1].where;
  if (check_name(t[1]) && reserved_unit_name(t[1].text))
    add(RuleId::kName, t[1].where,
        quoted(t[1].text) + " is the name of a unit the program makes itself (" +
            (t[1].text[0] == 'm' ? "one member's loads" : "one joint load") +
            "): choose another");
  // A name given again is said once, against its first line.
  const auto first = unit_named_.find(u.name);
  if (first != unit_named_.end())
    add(RuleId::kRepeatedName, t[1].where,
        "unit " + u.name + " of case " + owner.name +
            " is named twice: it stands at line " +
            std::to_string(owner.units[first->second].where.line));
  if (t.size() < 4) {
    add(RuleId::kStatement, past(t), "a unit needs at least one member: " +
                                  std::string(kUnitForm));
    return;
  }
  std::unordered_set<int> own;  // this unit's members so far
  for (std::size_t k = 3; k < t.size(); ++k) {
    int member = 0;
    if (!member_number(t[k].text, member)) {
      add(RuleId::kUnit, t[k].where,
          quoted(t[k].text) + " is not a member number (a whole number from 1)");
      continue;
    }
    // A member taken by a unit is in no other: one holder at most.
    const auto holder = member_unit_.find(member);
    if (holder != member_unit_.end()) {
      const UnitLine& other = owner.units[holder->second.first];
      add(RuleId::kUnit, t[k].where,
          "member " + std::to_string(member) + " is in unit " + other.name +
              " already (line " +
              std::to_string(other.member_places[holder->second.second].line) +
              "): a member's loads belong to one unit");
      continue;
    }
    if (!own.insert(member).second) {
      add(RuleId::kUnit, t[k].where,
          "member " + std::to_string(member) + " is named twice in unit " +
              u.name);
      continue;
    }
    u.members.push_back(member);
    u.member_places.push_back(t[k].where);
  }
  const std::size_t index = owner.units.size();
  for (std::size_t i = 0; i < u.members.size(); ++i)
    member_unit_.emplace(u.members[i], std::pair(index, i));
  owner.units.push_back(std::move(u));
  unit_named_.emplace(owner.units.back().name, index);
}

void Reader::combination_line(const std::vector<Token>& t) {
  if (t.size() < 2) {
    add(RuleId::kStatement, past(t),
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
      add(RuleId::kStatement, past(t),
          i == 3 ? std::string("a combination needs at least one term: ") +
                       kCombinationForm
                 : "a term must follow " + quoted(t[i - 1].text));
      break;
    }
    if (t[i].joiner() || t[i].is("=")) {
      add(RuleId::kStatement, t[i].where,
          quoted(t[i].text) + " stands where a term is expected: a factor and "
                              "a case, or a case alone");
      break;
    }
    // alone: a word that ends its term. signed_term: a sign, or a sign and
    // a factor, glued to a case after a term (G -W, G -1.5W).
    const auto alone = [&](std::size_t k) { return k + 1 >= t.size() || t[k + 1].joiner(); };
    const auto signed_term = [&](std::size_t k) {
      const std::string_view w = t[k].text;
      return w.size() > 1 && (w[0] == '+' || w[0] == '-') && alone(k) &&
             !name_starts(w).empty();
    };
    const bool another = !alone(i);
    if (!another && glued_term(t[i], sign, false, terms)) {
      if (++i >= t.size()) break;
      sign = t[i++].is("-") ? -1.0f : 1.0f;
      continue;
    }
    const Token* factor = nullptr;
    const Token* name = &t[i];
    if (another && audit::starts_as_number(t[i].text)) {
      factor = &t[i];
      name = &t[i + 1];
    } else if (another && !signed_term(i + 1)) {
      // A case and then more than a joiner: a + or - written onto a factor.
      check_name(t[i]);
      add(RuleId::kStatement, t[i + 1].where,
          quoted(t[i + 1].text) + " follows the term " + quoted(t[i].text) +
              ": terms are joined by a + or - that stands alone");
      break;
    } else if (audit::starts_as_number(t[i].text)) {
      add(RuleId::kStatement, i + 1 < t.size() ? t[i + 1].where : past(t),
          "the factor " + quoted(t[i].text) + " has no case after it");
      break;
    }
    float value = 1;
    bool ok = true;
    if (factor != nullptr && !read_factor(factor->text, value)) {
      add(RuleId::kNotANumber, factor->where,
          "the factor " + quoted(factor->text) +
              " is not a number as pframe reads a REAL (1.5, 1.5E-3, 1.5-3 "
              "for 0.0015; a decimal point, not a comma)");
      ok = false;
    }
    if (!check_name(*name)) ok = false;
    if (ok)
      terms.push_back({sign * value, -1, std::string(name->text), name->where});
    const Token& last = *name;
    i += factor != nullptr ? 2 : 1;
    if (i >= t.size()) break;
    if (!t[i].joiner() && signed_term(i)) {
      glued_term(t[i], 1, true, terms);
      if (++i >= t.size()) break;
    } else if (!t[i].joiner()) {
      add(RuleId::kStatement, t[i].where,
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
    add(RuleId::kStatement, past(t),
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
    add(RuleId::kStatement, past(t),
        std::string("an envelope needs at least one combination: ") +
            kEnvelopeForm);
  out_.plan.envelopes.push_back(std::move(e));
  envelope_names_.push_back(std::move(names));
}

void Reader::unglue(PendingTerm& term,
                    const std::function<bool(std::string_view)>& is_case) {
  const GluedTerm& glued = glued_[static_cast<std::size_t>(term.glued)];
  const std::string_view word = glued.word;
  const bool joins = glued.joins;
  std::size_t start = glued.starts.front();
  for (std::size_t p : glued.starts)
    if (is_case(word.substr(p))) {
      start = p;
      break;
    }
  const std::string_view name = word.substr(start);
  // The sign stands apart where it joins the term to the one before, or
  // where no factor follows it; else it is the factor's own.
  const bool sign_apart = (word[0] == '+' || word[0] == '-') && (joins || start == 1);
  const std::size_t from = sign_apart ? 1 : 0;
  const std::string_view factor = word.substr(from, start - from);
  float value = 1;
  if (!factor.empty()) read_factor(factor, value);
  std::string written = sign_apart ? std::string(1, word[0]) + " " : std::string();
  if (!factor.empty()) written += std::string(factor) + " ";
  written += name;
  const char* parts = !sign_apart       ? "a factor and a case"
                      : factor.empty() ? "a sign and a case"
                                       : "a sign, a factor and a case";
  add(RuleId::kGluedTerm, term.where,
      quoted(word) + " is " + parts + " written as one word: write " + written +
          (sign_apart && !factor.empty() ? ", blanks between them" : ", a blank between them"));
  term.factor *= (sign_apart && word[0] == '-' ? -1.0f : 1.0f) * value;
  term.name = std::string(name);
  term.where.column += static_cast<int>(start);
}

void Reader::resolve() {
  Plan& plan = out_.plan;
  // Each name's first statement, by hash: a name given twice is an error
  // already, and its terms go to the first.
  std::unordered_map<std::string_view, int> cases, combinations;
  for (std::size_t k = 0; k < plan.cases.size(); ++k)
    cases.emplace(plan.cases[k].name, static_cast<int>(k));
  for (std::size_t k = 0; k < plan.combinations.size(); ++k)
    combinations.emplace(plan.combinations[k].name, static_cast<int>(k));
  const auto case_named = [&](std::string_view name) {
    const auto at = cases.find(name);
    return at == cases.end() ? -1 : at->second;
  };
  const auto combination_named = [&](std::string_view name) {
    const auto at = combinations.find(name);
    return at == combinations.end() ? -1 : at->second;
  };
  std::vector<bool> used(plan.cases.size(), false);
  for (std::size_t c = 0; c < plan.combinations.size(); ++c) {
    CombinationLine& combination = plan.combinations[c];
    // Each case's term, and the finding that it stands more than once (one
    // for all its repeats, so that findings grow with the names and not
    // with their repeats).
    struct Seen {
      std::size_t term;
      std::size_t times = 1;
      std::size_t finding = 0;
      bool beyond = false;
    };
    std::unordered_map<int, Seen> term_of;
    for (PendingTerm& term : terms_[c]) {
      if (term.glued >= 0)
        unglue(term, [&](std::string_view name) { return case_named(name) >= 0; });
      const int index = case_named(term.name);
      if (index < 0) {
        const auto other = declared_.find(term.name);
        add(RuleId::kUnknownName, term.where,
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
      const auto [known, fresh] =
          term_of.emplace(index, Seen{combination.terms.size()});
      if (!fresh) {
        Seen& seen = known->second;
        Term* const same = &combination.terms[seen.term];
        const std::string rest =
            " in combination " + combination.name + ": its factors add";
        if (++seen.times == 2) {
          seen.finding = out_.findings.size();
          add(RuleId::kRepeatedTerm, term.where,
              "case " + term.name + " stands twice" + rest);
        } else {
          out_.findings[seen.finding].message = "case " + term.name +
                                                " stands " +
                                                std::to_string(seen.times) +
                                                " times" + rest;
        }
        const double sum = static_cast<double>(same->factor) + term.factor;
        // Two REALs added stay within twice the range; beyond it the sum
        // is no REAL at all.
        if (std::fabs(sum) > 3.4028234663852886e38) {
          if (!seen.beyond)
            add(RuleId::kNotANumber, term.where,
                "the factors of case " + term.name + " in combination " +
                    combination.name + " add up beyond the REAL range");
          seen.beyond = true;
        } else {
          same->factor = static_cast<float>(sum);
        }
        continue;
      }
      combination.terms.push_back({term.factor, index, term.where});
    }
  }
  for (std::size_t e = 0; e < plan.envelopes.size(); ++e) {
    EnvelopeLine& envelope = plan.envelopes[e];
    // Each combination taken: how often it stands, and the finding that
    // says so.
    std::unordered_map<int, std::pair<std::size_t, std::size_t>> taken;
    for (const Token& name : envelope_names_[e]) {
      const int index = combination_named(name.text);
      if (index < 0) {
        const auto other = declared_.find(std::string(name.text));
        add(RuleId::kUnknownName, name.where,
            other != declared_.end()
                ? quoted(name.text) + " is " +
                      (other->second.first == Kind::kCase ? "a case"
                                                          : "an envelope") +
                      ", not a combination: an envelope takes combinations"
                : "no combination is named " + quoted(name.text));
        continue;
      }
      const auto [known, fresh] = taken.emplace(index, std::pair(1, 0));
      if (!fresh) {
        auto& [times, finding] = known->second;
        const std::string rest =
            " in envelope " + envelope.name + ": it counts once";
        if (++times == 2) {
          finding = out_.findings.size();
          add(RuleId::kRepeatedTerm, name.where,
              "combination " + std::string(name.text) + " stands twice" + rest);
        } else {
          out_.findings[finding].message = "combination " +
                                           std::string(name.text) + " stands " +
                                           std::to_string(times) + " times" + rest;
        }
        continue;
      }
      envelope.combinations.push_back(index);
    }
  }
  if (plan.cases.empty() || plan.combinations.empty())
    add(RuleId::kNoCombination, {},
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
      add(RuleId::kUnusedCase, plan.cases[k].where,
          "case " + plan.cases[k].name + " is in no combination");
}

// "units FORCE LENGTH", once: the words label every heading.
void Reader::units_line(const std::vector<Token>& t) {
  Plan& plan = out_.plan;
  if (!plan.force_unit.empty()) {
    add(RuleId::kStatement, t[0].where,
        "the units are declared twice: the first units line stands at line " +
            std::to_string(plan.units_at.line));
    return;
  }
  if (t.size() != 3) {
    add(RuleId::kStatement, t.size() < 3 ? past(t) : t[3].where,
        "a units line is units FORCE LENGTH (units kN m)");
    return;
  }
  audit::Units units;
  std::string why;
  if (!audit::parse_units(std::string(t[1].text) + " " + std::string(t[2].text),
                          units, why)) {
    add(RuleId::kStatement, t[1].where, why);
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
      add(RuleId::kStatement, t[0].where,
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
