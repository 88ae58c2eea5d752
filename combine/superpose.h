// Combinations by superposition. A combination's value of any quantity is
// the factored sum of its cases' values, in double precision; a patterned
// case adds each of its units' factored values where it raises the largest
// value (or lowers the smallest), which by superposition is the extreme over
// every choice of units, exact without trying them. Values are rounded once
// to REAL where they are shown.
#pragma once

#include <string>
#include <vector>

#include "combine/study.h"

namespace combine {

struct FixedTerm {
  double factor;
  const Response* response;
};
struct PatternTerm {
  double factor;
  const Case* patterned;
};

struct Combination {
  std::string name;
  const CombinationLine* line = nullptr;
  std::vector<FixedTerm> fixed;
  std::vector<PatternTerm> patterns;
  bool patterned() const { return !patterns.empty(); }
};

std::vector<Combination> resolve(const Study& study);

// The largest and the smallest value of one quantity.
struct Range {
  double largest = 0, smallest = 0;
};

// The units present in an extreme: for each pattern term of the
// combination, the indices of its case's units that are present.
using UnitChoice = std::vector<std::vector<int>>;

// `get` gives the quantity of one response (a case or a unit).
template <typename Get>
Range range_of(const Combination& c, Get get) {
  double base = 0;
  for (const FixedTerm& t : c.fixed) base += t.factor * get(*t.response);
  Range r{base, base};
  for (const PatternTerm& p : c.patterns)
    for (const Unit& u : p.patterned->units) {
      const double v = p.factor * get(u.response);
      if (v > 0)
        r.largest += v;
      else
        r.smallest += v;
    }
  return r;
}

template <typename Get>
UnitChoice units_of(const Combination& c, Get get, bool largest) {
  UnitChoice out;
  for (const PatternTerm& p : c.patterns) {
    std::vector<int> present;
    for (std::size_t k = 0; k < p.patterned->units.size(); ++k) {
      const double v = p.factor * get(p.patterned->units[k].response);
      if (largest ? v > 0 : v < 0) present.push_back(static_cast<int>(k));
    }
    out.push_back(std::move(present));
  }
  return out;
}

// "Q: m1-m3 j2; S: S1" (nothing for a combination without a pattern, "Q:
// none" where no unit is present). `short_form` for a combination of one
// patterned case: "m1-m3 j2", "-" for none.
std::string choice_text(const Combination& c, const UnitChoice& choice,
                        bool short_form = false);
void append_choice(const Combination& c, const UnitChoice& choice,
                   bool short_form, std::string& out);

// A combination's tables in pframe's terms: displacements NX, NY, NF per
// joint, end forces NI .. MJ per member and reactions per held joint (in
// the order of audit::reactions), largest and smallest (the same where no
// case is patterned).
struct Tables {
  std::vector<std::array<Range, 3>> displacement;
  std::vector<std::array<Range, 6>> printed;
  std::vector<std::array<Range, 3>> reaction;
};
Tables tables_of(const Combination& c, const Study& study);

// How many significant digits of a combination's printed values can be
// trusted: each value's error bound is the sum over its cases (and every
// unit of a patterned case) of |factor| times that case's difference from
// its double-precision solution, measured, as the checker measures a case,
// against the scales of the combination's own values.
// Where every bound stays within the digits a value prints, the digits
// are still no more than the largest bound gives (a bound of 1.2E-06 of its
// scale leaves 6 digits, not 7), and no fewer than 3: a bound the table's
// digits hide is no reason for a warning.
struct Trust {
  bool known = false;  // a double-precision solution exists
  int digits = 7;
  // The bound over its scale that sets the digits: the largest beyond the
  // printed digits, or the largest of all where that leaves fewer; 0: none
  // goes beyond the printed digits.
  double relative = 0;
  bool at_joint = false;
  int where = 0;        // joint or member, 1-based
  int component = 0;    // 0..2 NX NY NF, or 0..5 NI .. MJ
  // The largest bound over its scale among them all, the printed digits'
  // own included, and where it is.
  double bound = 0;
  bool bound_at_joint = false;
  int bound_where = 0, bound_component = 0;
};
Trust trust_of(const Combination& c, const Study& study, const Tables& t);

// How many significant digits of a case's printed values can be trusted: the
// checker's precision check of its run, and for a patterned case the least
// of its units' (whose values are what its combinations add). -1 where a
// run has no double-precision solution to measure it by.
int case_digits(const Case& c);

// The loads of a response times a factor, in double precision: the
// transverse and axial values, the imposed end displacements and the
// temperatures (the expansion coefficient and the depth stay).
void add_factored(const audit::Frame& loads, double factor,
                  std::vector<audit::JointLoad>& joint_loads,
                  std::vector<audit::MemberLoad>& member_loads);

// A value as the REAL that the tables show, in pframe's field for it.
std::string displacement_field(double value);  // E13.4
std::string force_field(double value);         // F12.3

}  // namespace combine
