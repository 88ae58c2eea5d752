// The model file's reader: one statement a line, each checked as it is
// read, every mistake a finding at the line and column of its text.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>

#include "model/store.h"
#include "modeller/model.h"
#include "modeller/rules.h"
#include "recio/listread_reader.h"
#include "rules/input_checks.h"

namespace modeller {

namespace {

using audit::quoted;

// The text is a view into the model file's text, not a copy, so a name that is to be kept goes
// into a std::string.
struct Token {
  std::string_view text;
  Location where;
  bool is(std::string_view word) const { return text == word; }
};

// The tokens of one line, its line end and comment already cut, as the
// companions' files are read.
std::vector<Token> tokens_of(std::string_view line, int number) {
  std::vector<Token> out;
  for (const audit::LineWord& w : audit::words_of_line(line))
    out.push_back({w.text, {number, w.column}});
  return out;
}

// In the order of Joint::held and of a settlement's three values, so that one index serves all
// three.
constexpr const char* kDirection[3] = {"x", "y", "rotation"};

// A length as the messages show it.
std::string shown(double value) {
  char buffer[32];
  // Six significant digits, without trailing zeros: 2.50 shows as 2.5, 1234567 as 1.23457e+06.
  std::snprintf(buffer, sizeof buffer, "%.6g", value);
  return buffer;
}

// Quoted by two messages of section(), which reads these shapes; a shape added there belongs here
// too.
constexpr std::string_view kShapes =
    "A v I v [depth v], rectangle B H, circle D, tube D T, box B H T, "
    "isection H B TF TW";

// Holds the state of one reading. read() puts each line's tokens into t_ and statement() passes
// them to the method for their first word; these methods share t_, the name maps and the model,
// and a name can be used only below the line that makes it. The helpers add a finding themselves
// before they return false, null or -1, so a caller just gives up its statement and reading goes
// on with the next line.
class Reader {
 public:
  ModelReading read(std::string_view text);

 private:
  ModelReading out_;
  // An alias into out_, so what the statements store is already part of the result. A copied
  // Reader would still refer to the first one's model.
  Model& m_ = out_.model;
  // Not empty while a statement runs, as read() skips blank lines; past() and the messages rely on
  // that when they use t_.back() and t_[0].
  std::vector<Token> t_;  // the line being read
  // Names, each set its own: materials, sections, joints, members; cases,
  // combinations and envelopes share one.
  std::map<std::string, int, std::less<>> materials_, sections_, joints_, members_, cases_,
      combinations_;
  // Keeps the place of a name's first use for the message about a repeat. The indices stand apart
  // in cases_ and combinations_; an envelope has none, since nothing refers to it by name.
  std::map<std::string, Location, std::less<>> shared_;
  // The case that load lines go to: the last one accepted, -1 before the first. An index stays
  // good when m_.cases grows, where a pointer might not.
  int current_case_ = -1;
  // add_member counts 1 and cut() adds 1 for each distance, so a member cut at two places counts
  // 3.
  int pieces_ = 0;  // members pframe gets: every piece of a cut member

  void add(RuleId id, Location at, std::string message) {
    out_.findings.push_back({&rule(id), 0, at, std::move(message)});
  }
  // The column just after the last token, where a missing part would stand: a last token of 4
  // characters at column 7 gives column 11.
  Location past() const {
    const Token& last = t_.back();
    return {last.where.line, last.where.column + static_cast<int>(last.text.size())};
  }
  // The token at k, or a finding where it should stand.
  const Token* need(std::size_t k, std::string_view what) {
    // The pointer refers into t_ and holds only until the next line is read.
    if (k < t_.size()) return &t_[k];
    add(RuleId::kStatement, past(),
        std::string(t_[0].text) + " needs " + std::string(what) + " here");
    return nullptr;
  }
  // A missing token and an unreadable one each give one finding, so number_at calls chained with
  // && report just the first fault of a statement.
  bool number_at(std::size_t k, std::string_view what, double& value) {
    const Token* t = need(k, what);
    if (t == nullptr) return false;
    if (!read_number(t->text, value)) {
      add(RuleId::kNotANumber, t->where,
          quoted(t->text) + " for " + std::string(what) +
              " is not a number as pframe reads a REAL (1.5, 1.5E-3, 1.5-3 "
              "for 0.0015; a decimal point, not a comma)");
      return false;
    }
    return true;
  }
  bool positive_at(std::size_t k, std::string_view what, double& value) {
    if (!number_at(k, what, value)) return false;
    // Zero fails here as well as a negative value.
    if (value > 0) return true;
    add(RuleId::kValue, t_[k].where, std::string(what) + " must be above 0");
    return false;
  }
  // No token after k.
  bool end_at(std::size_t k) {
    // A k beyond the end is fine, so callers can pass the place after an optional part: a force
    // without its moment still asks for end_at(k + 3). Only the first surplus token is reported.
    if (k >= t_.size()) return true;
    add(RuleId::kStatement, t_[k].where,
        quoted(t_[k].text) + " is one part too many for " + std::string(t_[0].text));
    return false;
  }
  // The name is entered at once under the index its item is about to get. The caller must then
  // push that item, or take the name out again as joint() does; otherwise the name would lead to
  // whatever is pushed next.
  bool new_name(std::size_t k, std::string_view what,
                std::map<std::string, int, std::less<>>& names, int index) {
    const Token* t = need(k, what);
    if (t == nullptr) return false;
    if (!valid_name(t->text)) {
      add(RuleId::kName, t->where,
          quoted(t->text) +
              " is not a name: a name is a letter followed by letters, digits "
              "and underscores");
      return false;
    }
    if (names.count(t->text) != 0) {
      add(RuleId::kRepeatedName, t->where,
          "the " + std::string(what) + " " + quoted(t->text) + " is named twice");
      return false;
    }
    names.emplace(std::string(t->text), index);
    return true;
  }
  // Cases, combinations and envelopes share their names.
  bool shared_name(std::size_t k, std::string_view what) {
    const Token* t = need(k, what);
    if (t == nullptr) return false;
    if (!valid_name(t->text)) {
      add(RuleId::kName, t->where,
          quoted(t->text) +
              " is not a name: a name is a letter followed by letters, digits "
              "and underscores");
      return false;
    }
    const auto at = shared_.find(t->text);
    if (at != shared_.end()) {
      add(RuleId::kRepeatedName, t->where,
          quoted(t->text) +
              " is named twice: cases, combinations and envelopes "
              "share one set of names (first at line " +
              std::to_string(at->second.line) + ")");
      return false;
    }
    // The name stays taken even if the rest of its statement fails, so a later statement cannot
    // use it again.
    shared_.emplace(std::string(t->text), t->where);
    return true;
  }
  // Only names from lines above are found. The message adds "before this line" when there are such
  // names, as the one meant may stand further down.
  int find(std::size_t k, std::string_view what,
           const std::map<std::string, int, std::less<>>& names) {
    const Token* t = need(k, what);
    if (t == nullptr) return -1;
    const auto at = names.find(t->text);
    if (at != names.end()) return at->second;
    add(RuleId::kUnknownName, t->where,
        "no " + std::string(what) + " is named " + quoted(t->text) +
            (names.empty() ? "" : " before this line"));
    return -1;
  }
  // Asked before anything is added, so that the model stays within pframe's limit; reaching the
  // limit exactly is allowed.
  bool room_for_joints(int more, Location where) {
    if (static_cast<int>(m_.joints.size()) + more <= pframe::MAXJNT) return true;
    add(RuleId::kCapacity, where,
        "this makes more than the " + std::to_string(pframe::MAXJNT) + " joints pframe holds");
    return false;
  }
  bool room_for_members(int more, Location where) {
    // Counts pieces rather than m_.members, since a cut member is one model member but several of
    // pframe's.
    if (pieces_ + more <= pframe::MAXMEM) return true;
    add(RuleId::kCapacity, where,
        "this makes more than the " + std::to_string(pframe::MAXMEM) +
            " members pframe holds (with the pieces of cut members)");
    return false;
  }
  // Returns the new joint's index, or -1 after a finding if another joint stands at that point.
  // Entering the name in joints_ is left to the caller, while add_member enters its own name.
  int add_joint(std::string name, Location where, double x, double y);
  void add_member(std::string name, Location where, int i, int j, int section);

  struct Row;
  static const std::vector<Row>& statements();
  void statement();
  void units();
  void numbering();
  void material();
  void section();
  void joint();
  void grid();
  void member();
  void support();
  void hinge();
  void cut();
  void case_line();
  void load();
  void combination();
  void envelope();
  // The pointer is good only until another case is added, which cannot happen within one load
  // line.
  Case* the_case() {
    if (current_case_ >= 0) return &m_.cases[static_cast<std::size_t>(current_case_)];
    add(RuleId::kLoadOutsideCase, t_[0].where,
        "a load belongs to a case: a case statement comes first");
    return nullptr;
  }
  // A position along member `member`, from its end i.
  bool position(std::size_t k, int member, std::string_view what, double& value);
  // Above 0 for a member in the model, as add_member refuses one with both ends at one place;
  // cut() divides by it.
  double length(int member) const {
    const Member& b = m_.members[static_cast<std::size_t>(member)];
    const Joint& a = m_.joints[static_cast<std::size_t>(b.i)];
    const Joint& c = m_.joints[static_cast<std::size_t>(b.j)];
    return std::hypot(c.x - a.x, c.y - a.y);
  }
  bool axes(std::size_t k, Axes& axes);
};

// Lines count from 1. The text from a # onwards is dropped before the line is split, so a # cannot
// be part of a title or a name.
ModelReading Reader::read(std::string_view text) {
  int number = 0;
  std::size_t p = 0;
  while (p < text.size()) {
    std::size_t end = text.find('\n', p);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(p, end - p);
    // For a last line without a line end this goes beyond text.size(), which ends the loop.
    p = end + 1;
    ++number;
    const std::size_t hash = line.find('#');
    if (hash != std::string_view::npos) line = line.substr(0, hash);
    t_ = tokens_of(line, number);
    if (!t_.empty()) statement();
  }
  // These need the whole text, so they come after the loop, and they carry no place. At most one
  // is added: without a member or a case, the lack of a combination goes unmentioned.
  if (m_.members.empty() || m_.cases.empty())
    add(RuleId::kNoCase, {},
        m_.members.empty() ? "the model has no member" : "the model has no load case");
  else if (m_.combinations.empty())
    add(RuleId::kNoCombination, {},
        "the model has no combination: its data files are written, no "
        "combination file");
  audit::sort_by_place(out_.findings);
  // A member is not moved on return by itself. The move empties this Reader's result, so a Reader
  // serves for one text.
  return std::move(out_);
}

// Every statement of the model file, by the word it begins with: what reads
// it, and the list a line of no statement is told.
struct Reader::Row {
  std::string_view word;
  void (Reader::*read)();
};
// The load words share load(), which looks at the first token again to tell them apart. A new load
// word needs a row here and a branch there, since a word without a branch would be read as a
// temperature.
const std::vector<Reader::Row>& Reader::statements() {
  static const std::vector<Row> kRows = {
      {"units", &Reader::units},
      {"numbering", &Reader::numbering},
      {"material", &Reader::material},
      {"section", &Reader::section},
      {"joint", &Reader::joint},
      {"grid", &Reader::grid},
      {"member", &Reader::member},
      {"support", &Reader::support},
      {"hinge", &Reader::hinge},
      {"cut", &Reader::cut},
      {"case", &Reader::case_line},
      {"force", &Reader::load},
      {"point", &Reader::load},
      {"couple", &Reader::load},
      {"uniform", &Reader::load},
      {"rising", &Reader::load},
      {"temperature", &Reader::load},
      {"displacement", &Reader::load},
      {"settlement", &Reader::load},
      {"selfweight", &Reader::load},
      {"combination", &Reader::combination},
      {"envelope", &Reader::envelope},
  };
  return kRows;
}

void Reader::statement() {
  const Token& w = t_[0];
  for (const Row& row : statements())
    if (w.is(row.word)) return (this->*row.read)();
  // Built from the same table that does the matching, so the message cannot fall out of step with
  // it.
  std::string words;
  for (const Row& row : statements())
    words += std::string(words.empty() ? "" : ", ") + std::string(row.word);
  add(RuleId::kStatement, w.where,
      quoted(w.text) + " begins no statement: a line begins with one of " + words +
          ", or is a comment after #");
}

void Reader::units() {
  if (t_.size() < 2) {
    add(RuleId::kStatement, past(), "units needs the units' words (kN m)");
    return;
  }
  // Joined by single blanks whatever the spacing in the file. A second units line replaces the
  // first.
  std::string words;
  for (std::size_t k = 1; k < t_.size(); ++k) {
    if (k > 1) words += ' ';
    words += t_[k].text;
  }
  m_.units = words;
}

void Reader::numbering() {
  const Token* t = need(1, "listed or profile");
  if (t == nullptr) return;
  if (t->is("listed") || t->is("profile")) {
    // Stored before the check for surplus parts; of several numbering lines the last one holds.
    m_.listed_numbering = t->is("listed");
    end_at(2);
    return;
  }
  add(RuleId::kStatement, t->where,
      quoted(t->text) +
          ": the numbering is listed (as the joints are listed) or "
          "profile (for a small stiffness profile)");
}

void Reader::material() {
  Material mat;
  if (!new_name(1, "material", materials_, static_cast<int>(m_.materials.size()))) return;
  mat.name = t_[1].text;
  mat.where = t_[1].where;
  bool has_e = false, ok = true;
  // Keys and values come in pairs and in any order, hence the step of 2; a key given twice keeps
  // its last value.
  for (std::size_t k = 2; k < t_.size(); k += 2) {
    const Token& key = t_[k];
    double value = 0;
    if (!key.is("E") && !key.is("alpha") && !key.is("weight")) {
      add(RuleId::kStatement, key.where,
          quoted(key.text) + " is no value of a material: E, alpha, weight");
      ok = false;
      break;
    }
    if (!number_at(k + 1, key.text, value)) {
      ok = false;
      break;
    }
    if (key.is("E")) {
      has_e = true;
      if (!(value > 0)) {
        add(RuleId::kValue, t_[k + 1].where, "E must be above 0");
        ok = false;
      }
      mat.e = value;
    } else if (key.is("alpha")) {
      mat.alpha = value;
    } else {
      mat.weight = value;
    }
  }
  if (ok && !has_e) add(RuleId::kStatement, past(), "a material needs its E: E value");
  // Pushed even after a fault, because new_name has already given out this index. Left out, its
  // name would lead to the next material.
  m_.materials.push_back(mat);
}

void Reader::section() {
  Section s;
  if (!new_name(1, "section", sections_, static_cast<int>(m_.sections.size()))) return;
  s.name = t_[1].text;
  s.where = t_[1].where;
  s.material = find(2, "material", materials_);
  // Pushed before the shape is read, so that the index given to the name holds whatever follows,
  // and members naming a faulty section draw no further findings.
  m_.sections.push_back(s);
  Section& out = m_.sections.back();
  const Token* shape = need(3, std::string("its shape: ") + std::string(kShapes));
  // A missing shape or unknown material already has its finding; the section then stays with zero
  // sizes.
  if (shape == nullptr || out.material < 0) return;
  constexpr double pi = std::numbers::pi;
  double v[4] = {};
  // Reads sizes from token 4 on: the first goes to v[0], the next to v[1]. For "box B H T" the
  // wall is thus v[2] and token 6, the number thin() is given for its message.
  const auto values = [&](std::initializer_list<const char*> names) {
    std::size_t k = 4;
    for (const char* n : names) {
      if (!positive_at(k, n, v[k - 4])) return false;
      ++k;
    }
    return end_at(k);
  };
  if (shape->is("A")) {
    bool ok = positive_at(4, "A", out.area);
    if (ok && need(5, "I v") != nullptr) {
      if (!t_[5].is("I")) {
        add(RuleId::kStatement, t_[5].where, "after A comes I: A v I v [depth v]");
        return;
      }
      ok = number_at(6, "I", out.inertia);
      if (ok && out.inertia < 0) {
        add(RuleId::kValue, t_[6].where, "I must not be below 0");
        ok = false;
      }
    }
    if (ok && t_.size() > 7) {
      if (!t_[7].is("depth")) {
        add(RuleId::kStatement, t_[7].where, "after I comes depth, or nothing");
        return;
      }
      if (positive_at(8, "depth", out.depth)) end_at(9);
    }
    return;
  }
  const auto thin = [&](double wall, double outside, std::size_t k) {
    // A wall of exactly half would leave no hollow, so a tube of D 0.2 and T 0.1 is refused.
    if (2 * wall < outside) return true;
    add(RuleId::kValue, t_[k].where,
        "the wall " + std::string(t_[k].text) + " is not thinner than half the section");
    return false;
  };
  if (shape->is("rectangle")) {
    if (!values({"B", "H"})) return;
    // B is the width and H the height in the bending plane: B 0.3 and H 0.5 give an area of 0.15
    // and an inertia of 0.3 * 0.125 / 12 = 0.003125.
    out.area = v[0] * v[1];
    out.inertia = v[0] * v[1] * v[1] * v[1] / 12;
    out.depth = v[1];
  } else if (shape->is("circle")) {
    if (!values({"D"})) return;
    out.area = pi * v[0] * v[0] / 4;
    out.inertia = pi * std::pow(v[0], 4) / 64;
    out.depth = v[0];
  } else if (shape->is("tube")) {
    if (!values({"D", "T"}) || !thin(v[1], v[0], 5)) return;
    // The hollow's values are taken from those of the full circle: D 0.2 and T 0.01 leave an inner
    // diameter of 0.18.
    const double d = v[0], di = v[0] - 2 * v[1];
    out.area = pi * (d * d - di * di) / 4;
    out.inertia = pi * (std::pow(d, 4) - std::pow(di, 4)) / 64;
    out.depth = d;
  } else if (shape->is("box")) {
    // The wall is held against the smaller side, or the hollow could come out negative in one
    // direction. B 0.2, H 0.3 and T 0.01 give 0.06 - 0.18 * 0.28 = 0.0096 for the area.
    if (!values({"B", "H", "T"}) || !thin(v[2], std::min(v[0], v[1]), 6)) return;
    const double b = v[0], h = v[1], bi = b - 2 * v[2], hi = h - 2 * v[2];
    out.area = b * h - bi * hi;
    out.inertia = (b * h * h * h - bi * hi * hi * hi) / 12;
    out.depth = h;
  } else if (shape->is("isection")) {
    // Checking the flange TF against H keeps the web height hw above 0.
    if (!values({"H", "B", "TF", "TW"}) || !thin(v[2], v[0], 6)) return;
    const double h = v[0], b = v[1], tf = v[2], tw = v[3];
    if (tw > b) {
      add(RuleId::kValue, t_[7].where, "the web TW is wider than the flanges B");
      return;
    }
    // The inertia is that of the full B by H rectangle less the two gaps beside the web, together
    // B - TW wide and hw high. With H 0.3, B 0.15, TF 0.01 and TW 0.006, hw is 0.28 and the area
    // 0.003 + 0.00168 = 0.00468.
    const double hw = h - 2 * tf;
    out.area = 2 * b * tf + hw * tw;
    out.inertia = (b * h * h * h - (b - tw) * hw * hw * hw) / 12;
    out.depth = h;
  } else {
    add(RuleId::kStatement, shape->where,
        quoted(shape->text) + " is no shape of a section: " + std::string(kShapes));
  }
}

// Keeps the rule of one joint a place for joints, grids and cuts alike. The comparison is exact,
// so points that differ in the last bit are two joints.
int Reader::add_joint(std::string name, Location where, double x, double y) {
  for (const Joint& j : m_.joints)
    if (j.x == x && j.y == y) {
      add(RuleId::kGeometry, where,
          "the joint " + quoted(name) + " stands where " + quoted(j.name) + " stands (line " +
              std::to_string(j.where.line) + "): one joint, or a hinge there, is meant");
      return -1;
    }
  Joint j;
  j.name = std::move(name);
  j.where = where;
  j.x = x;
  j.y = y;
  m_.joints.push_back(j);
  return static_cast<int>(m_.joints.size()) - 1;
}

void Reader::joint() {
  const Token* name = need(1, "a name");
  if (name == nullptr) return;
  double x = 0, y = 0;
  if (!number_at(2, "X", x) || !number_at(3, "Y", y) || !end_at(4)) return;
  if (!room_for_joints(1, name->where)) return;
  // Done after the numbers and the room are checked, so that a line failing there does not leave
  // its name taken.
  if (!new_name(1, "joint", joints_, static_cast<int>(m_.joints.size()))) return;
  // The place may be refused after the name was entered. Without the erase the name would lead to
  // the next joint added, or to none.
  if (add_joint(std::string(name->text), name->where, x, y) < 0)
    joints_.erase(std::string(name->text));
}

void Reader::add_member(std::string name, Location where, int i, int j, int section) {
  const Joint& a = m_.joints[static_cast<std::size_t>(i)];
  const Joint& b = m_.joints[static_cast<std::size_t>(j)];
  if (i == j || (a.x == b.x && a.y == b.y)) {
    add(RuleId::kGeometry, where, "the member " + quoted(name) + " has both ends at one place");
    return;
  }
  // The checks come before any change, so a refused member leaves neither a name nor a count
  // behind.
  if (!room_for_members(1, where)) return;
  if (members_.count(name) != 0) {
    add(RuleId::kRepeatedName, where, "the member " + quoted(name) + " is named twice");
    return;
  }
  // Entered before the name is moved from below; the index is the one push_back is about to fill.
  members_.emplace(name, static_cast<int>(m_.members.size()));
  Member b2;
  b2.name = std::move(name);
  b2.where = where;
  b2.i = i;
  b2.j = j;
  b2.section = section;
  m_.members.push_back(b2);
  ++pieces_;
}

void Reader::member() {
  const Token* name = need(1, "a name");
  if (name == nullptr) return;
  if (!valid_name(name->text)) {
    add(RuleId::kName, name->where,
        quoted(name->text) +
            " is not a name: a name is a letter followed by letters, digits and "
            "underscores");
    return;
  }
  const int i = find(2, "joint", joints_);
  // Each lookup runs only if the one before it succeeded, so a line with several unknown names
  // reports the first.
  const int j = i < 0 ? -1 : find(3, "joint", joints_);
  const int s = j < 0 ? -1 : find(4, "section", sections_);
  if (s < 0 || !end_at(5)) return;
  add_member(std::string(name->text), name->where, i, j, s);
}

// grid AXIS W AXIS ... W AXIS levels LEVEL H LEVEL ... columns S beams S
//      [braces S] [origin X Y]
void Reader::grid() {
  std::size_t k = 1;
  std::vector<std::pair<std::string, Location>> axes, levels;
  // The first axis and the lowest level stand at 0, and each gap adds to the last position. "grid
  // A 6 B levels 0 4 1" gives xs 0, 6 and ys 0, 4: here the levels are named 0 and 1, and 4 is the
  // height between them.
  std::vector<double> xs{0}, ys{0};
  bool ok = true;
  // Names alternating with the widths (heights) between them.
  const auto names = [&](std::vector<std::pair<std::string, Location>>& list,
                         std::vector<double>& at, std::string_view stop, const char* gap) {
    while (k < t_.size() && !t_[k].is(stop)) {
      // The positions start one ahead of the names, so equal counts mean a name was just read and
      // a gap is due.
      if (list.size() == at.size()) {
        double d = 0;
        if (!positive_at(k, gap, d)) return false;
        at.push_back(at.back() + d);
      } else {
        list.emplace_back(std::string(t_[k].text), t_[k].where);
      }
      ++k;
    }
    // Equal counts also show that the list ended on a name: "A 6" leaves one name against two
    // positions and is refused.
    if (list.size() < 2 || list.size() != at.size()) {
      add(RuleId::kStatement, k < t_.size() ? t_[k].where : past(),
          std::string("a grid needs two ") + (stop == "levels" ? "axes" : "levels") +
              " at least, a " + gap + " between each two: grid A 6 B levels 0 4 1 ...");
      return false;
    }
    return true;
  };
  if (!names(axes, xs, "levels", "width")) return;
  ++k;  // levels
  if (!names(levels, ys, "columns", "height")) return;
  int column_section = -1, beam_section = -1, brace_section = -1;
  double ox = 0, oy = 0;
  for (; k < t_.size() && ok; k += 2) {
    const Token& key = t_[k];
    if (key.is("columns") || key.is("beams") || key.is("braces")) {
      const int s = find(k + 1, "section", sections_);
      ok = s >= 0;
      (key.is("columns") ? column_section : key.is("beams") ? beam_section : brace_section) = s;
    } else if (key.is("origin")) {
      ok = number_at(k + 1, "X", ox) && number_at(k + 2, "Y", oy);
      // origin has two values where the other keys have one, so it takes an extra step.
      ++k;
    } else {
      add(RuleId::kStatement, key.where,
          quoted(key.text) + " is no part of a grid: columns, beams, braces, origin");
      ok = false;
    }
  }
  if (!ok) return;
  if (column_section < 0 || beam_section < 0) {
    add(RuleId::kStatement, past(), "a grid needs its columns and beams: columns S beams S");
    return;
  }
  const std::size_t na = axes.size(), nl = levels.size();
  // Columns stand between levels on each axis; beams and braces fill each bay, with no beams on
  // the lowest level. Three axes and four levels make 9 columns and 6 beams, 15 in all, or 21 with
  // braces, on 12 joints.
  const int members = static_cast<int>(na * (nl - 1) + (na - 1) * (nl - 1) +
                                       (brace_section >= 0 ? (na - 1) * (nl - 1) : 0));
  // Room is asked for the whole grid at once, before its first joint is made.
  if (!room_for_joints(static_cast<int>(na * nl), t_[0].where) ||
      !room_for_members(members, t_[0].where))
    return;
  // Joints level by level, from the left; each named by its axis and level.
  std::vector<std::vector<int>> at(na, std::vector<int>(nl, -1));
  for (std::size_t l = 0; l < nl; ++l)
    for (std::size_t a = 0; a < na; ++a) {
      // Axis and level run together, so A and 1 give A1. Only the whole must be a valid name,
      // which lets a level be a plain number. Axis A1 with level 1 and axis A with level 11 both
      // give A11, caught below as a repeat.
      const std::string name = axes[a].first + levels[l].first;
      // Points a finding at the axis name for the lowest level and at the level name above it.
      const Location where = l == 0 ? axes[a].second : levels[l].second;
      if (!valid_name(name)) {
        add(RuleId::kName, axes[a].second,
            quoted(name) + ", the joint of axis " + quoted(axes[a].first) + " and level " +
                quoted(levels[l].first) + ", is not a name: an axis is named by a letter first");
        return;
      }
      if (joints_.count(name) != 0) {
        add(RuleId::kRepeatedName, where, "the joint " + quoted(name) + " is named twice");
        return;
      }
      const int j = add_joint(name, where, ox + xs[a], oy + ys[l]);
      if (j < 0) return;
      joints_.emplace(name, j);
      at[a][l] = j;
    }
  const auto joint_name = [&](std::size_t a, std::size_t l) {
    return m_.joints[static_cast<std::size_t>(at[a][l])].name;
  };
  const Location where = t_[0].where;
  // End i is the lower joint, so local directions and distances on a column run upwards: A0_A1
  // starts at A0.
  for (std::size_t a = 0; a < na; ++a)
    for (std::size_t l = 0; l + 1 < nl; ++l)
      add_member(joint_name(a, l) + "_" + joint_name(a, l + 1), where, at[a][l], at[a][l + 1],
                 column_section);
  // Starts at level 1, as the lowest level has no beams. End i is the left joint.
  for (std::size_t l = 1; l < nl; ++l)
    for (std::size_t a = 0; a + 1 < na; ++a)
      add_member(joint_name(a, l) + "_" + joint_name(a + 1, l), where, at[a][l], at[a + 1][l],
                 beam_section);
  // One brace a bay, rising from its lower left joint to its upper right one.
  if (brace_section >= 0)
    for (std::size_t l = 0; l + 1 < nl; ++l)
      for (std::size_t a = 0; a + 1 < na; ++a)
        add_member(joint_name(a, l) + "_" + joint_name(a + 1, l + 1), where, at[a][l],
                   at[a + 1][l + 1], brace_section);
}

// support JOINT... fixed | pinned | roller x | roller y | held DIRECTION...
void Reader::support() {
  std::size_t k = 1;
  std::vector<int> list;
  // Tokens count as joints as long as they are known joint names; the first that is not must be
  // the kind. A mistyped joint therefore ends up in the message for an unknown kind.
  while (k < t_.size() && joints_.count(t_[k].text) != 0)
    list.push_back(joints_.find(t_[k++].text)->second);
  const Token* kind =
      need(k, "the support's kind: fixed, pinned, roller x, roller y, held x y rotation");
  if (kind == nullptr) return;
  // With no joint before it, this token is no joint name, and find is called just for the finding
  // it adds.
  if (list.empty()) {
    find(k, "joint", joints_);
    return;
  }
  std::array<bool, 3> held{};
  if (kind->is("fixed")) {
    held = {true, true, true};
    ++k;
  } else if (kind->is("pinned")) {
    held = {true, true, false};
    ++k;
  } else if (kind->is("roller")) {
    const Token* along = need(k + 1, "x or y, the direction it rolls along");
    if (along == nullptr) return;
    if (!along->is("x") && !along->is("y")) {
      add(RuleId::kStatement, along->where, "a roller rolls along x or y");
      return;
    }
    // A roller is held across the direction it rolls in: "roller x" holds y.
    held = {along->is("y"), along->is("x"), false};
    k += 2;
  } else if (kind->is("held")) {
    for (++k; k < t_.size(); ++k) {
      const int d = t_[k].is("x") ? 0 : t_[k].is("y") ? 1 : t_[k].is("rotation") ? 2 : -1;
      if (d < 0) {
        add(RuleId::kStatement, t_[k].where, "a held direction is x, y or rotation");
        return;
      }
      held[static_cast<std::size_t>(d)] = true;
    }
  } else {
    add(RuleId::kUnknownName, kind->where,
        quoted(kind->text) +
            " is no joint and no support: fixed, pinned, roller x, roller y, held x y rotation");
    return;
  }
  if (!end_at(k)) return;
  for (int j : list) {
    Joint& joint = m_.joints[static_cast<std::size_t>(j)];
    // The first support stands; the other joints of the line still get theirs.
    if (joint.held[0] || joint.held[1] || joint.held[2]) {
      add(RuleId::kGeometry, t_[0].where,
          "the joint " + quoted(joint.name) + " has its support already (line " +
              std::to_string(joint.support_at.line) + ")");
      continue;
    }
    joint.held = held;
    joint.support_at = t_[0].where;
  }
}

// hinge JOINT... | hinge MEMBER i|j|ends
void Reader::hinge() {
  const Token* name = need(1, "a joint, or a member and its end (i, j or ends)");
  if (name == nullptr) return;
  // Joints and members have separate names, so one word may be both. Three tokens with a member
  // first mean a member's hinge only if the third is no joint; otherwise the line is a list of
  // joints.
  if (members_.count(name->text) != 0 && t_.size() == 3 && joints_.count(t_[2].text) == 0) {
    Member& b = m_.members[static_cast<std::size_t>(members_.find(name->text)->second)];
    const Token& end = t_[2];
    if (!end.is("i") && !end.is("j") && !end.is("ends")) {
      add(RuleId::kStatement, end.where, "a member's hinge is at its end i, j, or both: ends");
      return;
    }
    const bool at_i = !end.is("j"), at_j = !end.is("i");
    // "ends" is refused if either end is hinged already, so after "hinge M i" the other end has to
    // be given as j.
    if ((at_i && b.hinge[0]) || (at_j && b.hinge[1])) {
      add(RuleId::kGeometry, end.where, "the member " + quoted(b.name) + " has that hinge already");
      return;
    }
    // Joined with the old value so that an earlier hinge at the other end is kept.
    b.hinge[0] = b.hinge[0] || at_i;
    b.hinge[1] = b.hinge[1] || at_j;
    return;
  }
  if (members_.count(name->text) != 0 && t_.size() == 2) {
    add(RuleId::kStatement, past(), "a member's hinge needs its end: i, j or ends");
    return;
  }
  for (std::size_t k = 1; k < t_.size(); ++k) {
    const int j = find(k, "joint or member", joints_);
    if (j < 0) return;
    Joint& joint = m_.joints[static_cast<std::size_t>(j)];
    if (joint.hinge) {
      add(RuleId::kGeometry, t_[k].where,
          "the joint " + quoted(joint.name) + " is a hinge already");
      continue;
    }
    joint.hinge = true;
    joint.hinge_at = t_[k].where;
  }
}

// cut MEMBER D... : joints at those distances from end i.
void Reader::cut() {
  const int b_index = find(1, "member", members_);
  if (b_index < 0) return;
  if (t_.size() < 3) {
    add(RuleId::kStatement, past(), "a cut needs its distances from end i");
    return;
  }
  const Member& member = m_.members[static_cast<std::size_t>(b_index)];
  if (!member.cuts.empty()) {
    add(RuleId::kGeometry, t_[0].where, "the member " + quoted(member.name) + " is cut already");
    return;
  }
  const double length = this->length(b_index);
  std::vector<double> cuts;
  for (std::size_t k = 2; k < t_.size(); ++k) {
    double d = 0;
    if (!number_at(k, "a distance", d)) return;
    // Strictly inside and strictly increasing, as a cut at an end or a repeated one would make a
    // piece of no length.
    if (!(d > 0 && d < length) || (!cuts.empty() && d <= cuts.back())) {
      add(RuleId::kValue, t_[k].where,
          "a cut stands inside the member (0 to " + shown(length) +
              "), each beyond the one before");
      return;
    }
    cuts.push_back(d);
  }
  const int n = static_cast<int>(cuts.size());
  // n distances make n new joints and n more pieces, so the same number is asked of both limits.
  if (!room_for_joints(n, t_[0].where) || !room_for_members(n, t_[0].where)) return;
  // Each cut is a joint of the model, named by the member and its place in
  // the row, where supports, hinges and loads may name it.
  const Joint a = m_.joints[static_cast<std::size_t>(member.i)];
  // a and b are copies, because add_joint below grows m_.joints and may move its elements.
  const Joint b = m_.joints[static_cast<std::size_t>(member.j)];
  std::vector<int> made;
  for (int k = 0; k < n; ++k) {
    const std::string name = member.name + "_" + std::to_string(k + 1);
    const Location where = t_[2 + static_cast<std::size_t>(k)].where;
    if (joints_.count(name) != 0) {
      add(RuleId::kRepeatedName, where, "the cut's joint " + quoted(name) + " is named twice");
      return;
    }
    // The fraction of the length, applied to both coordinates: a member from (0, 0) to (8, 0) cut
    // at 2 and 6 has t of 0.25 and 0.75 and joints at x 2 and 6.
    const double t = cuts[static_cast<std::size_t>(k)] / length;
    const int j = add_joint(name, where, a.x + t * (b.x - a.x), a.y + t * (b.y - a.y));
    if (j < 0) return;
    joints_.emplace(name, j);
    made.push_back(j);
  }
  // The member is changed only once each joint is made, so a cut given up midway leaves it uncut
  // and its pieces uncounted.
  pieces_ += n;
  Member& cut_member = m_.members[static_cast<std::size_t>(b_index)];
  cut_member.cuts = std::move(cuts);
  cut_member.cut_joints = std::move(made);
  cut_member.cut_at = t_[0].where;
}

// case NAME [pattern] [TITLE...]
void Reader::case_line() {
  if (!shared_name(1, "case")) return;
  Case c;
  c.name = t_[1].text;
  c.where = t_[1].where;
  std::size_t k = 2;
  // Only the word right after the name is the keyword: "case Q pattern pattern loads" is a pattern
  // case titled "pattern loads".
  if (k < t_.size() && t_[k].is("pattern")) {
    c.pattern = true;
    ++k;
  }
  for (; k < t_.size(); ++k) {
    if (!c.title.empty()) c.title += ' ';
    c.title += t_[k].text;
  }
  // Both indices are taken before the push, while the size is still the new case's index.
  cases_.emplace(c.name, static_cast<int>(m_.cases.size()));
  current_case_ = static_cast<int>(m_.cases.size());
  m_.cases.push_back(std::move(c));
}

bool Reader::position(std::size_t k, int member, std::string_view what, double& value) {
  if (!number_at(k, what, value)) return false;
  const double length = this->length(member);
  // A length rounded up in the last digit written is the length.
  if (value >= 0 && value <= length * (1 + 1e-4)) return true;
  add(RuleId::kValue, t_[k].where,
      std::string(what) + " " + std::string(t_[k].text) + " is outside the member, 0 to " +
          shown(length));
  return false;
}

bool Reader::axes(std::size_t k, Axes& axes) {
  const Token* t = need(k, "the load's axes: global, local or projected");
  if (t == nullptr) return false;
  if (t->is("global")) {
    axes = Axes::kGlobal;
  } else if (t->is("local")) {
    axes = Axes::kLocal;
  } else if (t->is("projected")) {
    axes = Axes::kProjected;
  } else {
    add(RuleId::kStatement, t->where,
        quoted(t->text) +
            " names no axes: global, local, or projected (global, "
            "per length of the horizontal projection)");
    return false;
  }
  return true;
}

void Reader::load() {
  Case* c = the_case();
  if (c == nullptr) return;
  Load l;
  l.where = t_[0].where;
  const Token& w = t_[0];
  using K = Load::Kind;
  // Each branch leaves in ok whether the entire line could be read, and the load joins its case
  // only then.
  bool ok = false;
  if (w.is("force")) {
    // At a joint, or at a member's end: the joint of its own that a hinge
    // there gives it, where a moment turns that end alone.
    l.kind = K::kJoint;
    std::size_t k = 2;
    // A force's value can be neither i nor j, so the third token tells a member's end from a
    // joint. The values then start one token later.
    if (t_.size() > 2 && (t_[2].is("i") || t_[2].is("j")) && members_.count(t_[1].text) != 0) {
      l.member = members_.find(t_[1].text)->second;
      l.end = t_[2].is("i") ? 0 : 1;
      k = 3;
    } else {
      l.joint = find(1, "joint", joints_);
      if (l.joint < 0) return;
    }
    // The moment is read only if its token exists, and stays 0 otherwise.
    ok = number_at(k, "force x", l.x) && number_at(k + 1, "force y", l.y) &&
         (t_.size() < k + 3 || number_at(k + 2, "moment", l.m)) && end_at(k + 3);
  } else if (w.is("settlement")) {
    l.kind = K::kSettlement;
    l.joint = find(1, "joint", joints_);
    ok = l.joint >= 0 && number_at(2, "x", l.x) && number_at(3, "y", l.y) &&
         (t_.size() < 5 || number_at(4, "rotation", l.m)) && end_at(5);
    if (ok) {
      const Joint& j = m_.joints[static_cast<std::size_t>(l.joint)];
      const double v[3] = {l.x, l.y, l.m};
      // Held directions are looked up now, so the support line must come before the settlement. A
      // 0 in a free direction is allowed, which lets a roller settle in y with x given as 0.
      for (std::size_t d = 0; d < 3; ++d)
        if (v[d] != 0 && !j.held[d]) {
          add(RuleId::kValue, t_[2 + d].where,
              "the joint " + quoted(j.name) + " is not held in " + kDirection[d] +
                  ": only a support settles");
          ok = false;
        }
    }
  } else if (w.is("selfweight")) {
    l.kind = K::kSelfWeight;
    ok = (t_.size() < 2 || number_at(1, "factor", l.factor)) && end_at(2);
  } else {
    l.member = find(1, "member", members_);
    if (l.member < 0) return;
    if (w.is("point") || w.is("couple")) {
      l.kind = w.is("point") ? K::kPoint : K::kCouple;
      const Token* at = need(2, "at D");
      if (at == nullptr) return;
      if (!at->is("at")) {
        add(RuleId::kStatement, at->where, "the place of a " + std::string(w.text) + ": at D");
        return;
      }
      ok = position(3, l.member, "the distance", l.at);
      if (ok && l.kind == K::kPoint)
        ok = axes(4, l.axes) && number_at(5, "x", l.x) && number_at(6, "y", l.y) && end_at(7);
      else if (ok)
        ok = number_at(4, "the couple", l.m) && end_at(5);
      // Projected is per length, which a single force does not have. A couple keeps the default
      // axes and passes.
      if (ok && l.axes == Axes::kProjected) {
        add(RuleId::kStatement, t_[4].where, "a point force is global or local");
        ok = false;
      }
    } else if (w.is("uniform")) {
      l.kind = K::kUniform;
      // Stands for a load reaching end j until a "to" is read; positions that are read cannot be
      // negative, so the mark is unambiguous.
      l.to = -1;
      std::size_t k = 2;
      ok = true;
      if (k < t_.size() && t_[k].is("from")) {
        ok = position(k + 1, l.member, "the start", l.from);
        k += 2;
      }
      if (ok && k < t_.size() && t_[k].is("to")) {
        ok = position(k + 1, l.member, "the end", l.to);
        if (ok && l.to < l.from) {
          add(RuleId::kValue, t_[k + 1].where, "the load ends beyond its start");
          ok = false;
        }
        k += 2;
      }
      ok = ok && axes(k, l.axes) && number_at(k + 1, "x", l.x) && number_at(k + 2, "y", l.y) &&
           end_at(k + 3);
      // Without a "to" the start must lie before end j. Since a length is above 0, a start this
      // large can only come from a written "from", whose value is token 3.
      if (ok && l.to < 0 && l.from >= length(l.member)) {
        add(RuleId::kValue, t_[3].where, "the load starts at the member's end");
        ok = false;
      }
    } else if (w.is("rising")) {
      l.kind = K::kRising;
      const Token* to = need(2, "to D");
      if (to == nullptr) return;
      if (!to->is("to")) {
        add(RuleId::kStatement, to->where, "a rising load: rising MEMBER to D Q");
        return;
      }
      // The value goes to y, the component across the member.
      ok = position(3, l.member, "the end", l.to) && number_at(4, "q", l.y) && end_at(5);
    } else if (w.is("displacement")) {
      l.kind = K::kImposed;
      ok = true;
      for (std::size_t d = 0; d < 6 && ok; ++d)
        ok = number_at(2 + d, "an end displacement", l.imposed[d]);
      ok = ok && end_at(8);
    } else {  // temperature MEMBER uniform T | faces T1 T2 [axis T0]
      l.kind = K::kTemperature;
      const Token* how = need(2, "uniform T or faces T1 T2");
      if (how == nullptr) return;
      std::size_t k = 0;
      if (how->is("uniform")) {
        ok = number_at(3, "the temperature", l.t0);
        // No difference between the faces: the three temperatures are equal.
        l.t1 = l.t2 = l.t0;
        k = 4;
      } else if (how->is("faces")) {
        ok = number_at(3, "T1", l.t1) && number_at(4, "T2", l.t2);
        // The mean unless an axis temperature is given: faces of 10 and 30 put the axis at 20.
        l.t0 = (l.t1 + l.t2) / 2;
        k = 5;
        if (ok && k < t_.size() && t_[k].is("axis")) {
          ok = number_at(k + 1, "T0", l.t0);
          k += 2;
        }
      } else {
        add(RuleId::kStatement, how->where, "a temperature is uniform T or faces T1 T2 [axis T0]");
        return;
      }
      // alpha and depth may follow in either order; the flags record that the load brings its own
      // value in place of the material's or section's.
      for (; ok && k < t_.size(); k += 2) {
        if (t_[k].is("alpha")) {
          ok = number_at(k + 1, "alpha", l.alpha);
          l.own_alpha = true;
        } else if (t_[k].is("depth")) {
          ok = number_at(k + 1, "depth", l.depth);
          l.own_depth = true;
          if (ok && l.depth == 0) {
            add(RuleId::kValue, t_[k + 1].where, "a temperature's depth must not be 0");
            ok = false;
          }
        } else {
          add(RuleId::kStatement, t_[k].where,
              quoted(t_[k].text) + " is no part of a temperature: axis, alpha, depth");
          ok = false;
        }
      }
      if (ok && !l.own_depth) {
        const Section& s = m_.sections[static_cast<std::size_t>(
            m_.members[static_cast<std::size_t>(l.member)].section)];
        if (s.depth <= 0) {
          add(RuleId::kValue, t_[1].where,
              "the section " + quoted(s.name) +
                  " has no depth for a temperature: give it (A v I v depth v) or "
                  "the load's own (depth v)");
          ok = false;
        }
      }
    }
  }
  if (ok) c->loads.push_back(l);
}

// combination NAME = [FACTOR] CASE {+|- [FACTOR] CASE}
void Reader::combination() {
  if (!shared_name(1, "combination")) return;
  Combination c;
  c.name = t_[1].text;
  c.where = t_[1].where;
  const Token* eq = need(2, "= and its terms");
  if (eq == nullptr) return;
  if (!eq->is("=")) {
    add(RuleId::kStatement, eq->where, "a combination: combination NAME = 1.35 G + 1.5 Q");
    return;
  }
  std::string joiner;
  std::size_t k = 3;
  if (k >= t_.size()) {
    add(RuleId::kStatement, past(), "a combination needs its terms: 1.35 G + 1.5 Q");
    return;
  }
  while (k < t_.size()) {
    Term term;
    term.joiner = joiner;
    // A name starts with a letter, so a token that starts as a number must be a factor; without
    // one the factor stays 1.
    if (audit::starts_as_number(t_[k].text)) {
      if (!number_at(k, "a factor", term.factor)) return;
      term.factor_text = t_[k].text;
      ++k;
    }
    // Only cases can be terms: a combination's name is not found here.
    if (find(k, "case", cases_) < 0) return;
    term.case_name = t_[k].text;
    // The sign goes into the factor but not into its text: "- 0.9 W" has joiner "-", text 0.9 and
    // factor -0.9.
    if (joiner == "-") term.factor = -term.factor;
    c.terms.push_back(term);
    ++k;
    if (k >= t_.size()) break;
    // The sign must be a token of its own, so in "G -0.9 W" the token "-0.9" is refused here.
    if (!t_[k].is("+") && !t_[k].is("-")) {
      add(RuleId::kStatement, t_[k].where,
          quoted(t_[k].text) + ": terms are joined by a + or - that stands alone");
      return;
    }
    joiner = t_[k].text;
    if (++k >= t_.size()) {
      add(RuleId::kStatement, past(), "a term follows the " + joiner);
      return;
    }
  }
  // Entered only when the terms are sound, so an envelope cannot name a combination that was given
  // up.
  combinations_.emplace(c.name, static_cast<int>(m_.combinations.size()));
  m_.combinations.push_back(std::move(c));
}

// envelope NAME = COMBINATION...
void Reader::envelope() {
  if (!shared_name(1, "envelope")) return;
  Envelope e;
  e.name = t_[1].text;
  e.where = t_[1].where;
  const Token* eq = need(2, "= and its combinations");
  if (eq == nullptr) return;
  // One message for two faults: a wrong sign is reported at its token, missing combinations at the
  // end of the line.
  if (!eq->is("=") || t_.size() < 4) {
    add(RuleId::kStatement, eq->is("=") ? past() : eq->where,
        "an envelope: envelope NAME = COMBINATION...");
    return;
  }
  for (std::size_t k = 3; k < t_.size(); ++k) {
    // One unknown combination drops the whole envelope.
    if (find(k, "combination", combinations_) < 0) return;
    e.combinations.emplace_back(t_[k].text);
  }
  m_.envelopes.push_back(std::move(e));
}

}  // namespace

bool ModelReading::has_errors() const {
  // Findings of a lesser severity do not count, so a model can have findings and still no errors.
  return std::any_of(findings.begin(), findings.end(),
                     [](const Finding& f) { return f.rule->severity == audit::Severity::kError; });
}

// A fresh Reader for each text, so no names or current case carry over from one model to the next.
ModelReading read_model(std::string_view text) { return Reader().read(text); }

bool valid_name(std::string_view name) {
  if (name.empty()) return false;
  // Compared by range rather than by the locale's letters, so an accented letter is refused
  // whatever the locale.
  const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  if (!letter(name[0])) return false;
  return std::all_of(name.begin(), name.end(),
                     [&](char c) { return letter(c) || (c >= '0' && c <= '9') || c == '_'; });
}

bool read_number(std::string_view text, double& value) {
  // Checked before parse_real is asked, so a text such as "-" or "E" is no number here whatever
  // parse_real makes of it.
  if (std::none_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  return recio::listread::parse_real(text.data(), text.size(), value);
}

}  // namespace modeller
