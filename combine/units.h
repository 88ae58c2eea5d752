// The units of a patterned case, and their names as the report writes them.
// A patterned case's load is cut into units, each solved alone, and a
// combination takes of each unit what makes a value largest or smallest.
#pragma once

#include <string>
#include <vector>

#include "combine/study.h"

namespace combine {

// Cuts patterned case `c` (read from `line` of the combination file at
// `plan_path`, its loads those of `frame`) into its units: its unit lines,
// then one unit for each loaded member no unit line takes, then one for
// each joint-load record. Findings go to `findings`; false where one is an
// error.
bool make_units(Case& c, const CaseLine& line, const audit::Frame& frame,
                const std::string& plan_path,
                std::vector<FileFinding>& findings);

// "m1-m4 m7 j2": unit names, runs of three or more consecutive member (or
// joint) units joined.
std::string unit_list(const Case& c, const std::vector<int>& units);
void append_unit_list(const Case& c, const std::vector<int>& units,
                      std::string& out);

// The same, a unit at a time, in the case's order: for a caller that finds
// the units as it goes and need not hold them.
class UnitRuns {
 public:
  UnitRuns(const Case& c, std::string& out) : case_(c), out_(out) {}
  void add(int unit);
  bool empty() const { return none_; }
  void finish() { flush(); }

 private:
  void flush();
  void name(const Unit& u);
  const Case& case_;
  std::string& out_;
  bool none_ = true, first_name_ = true;
  int from_ = -1, to_ = -1, length_ = 0;  // the run so far
};

}  // namespace combine
