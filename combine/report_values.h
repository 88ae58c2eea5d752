// What the report's three forms (report_text.cpp, report_json.cpp,
// report_csv.cpp) say alike: the names of the tables' columns, a range's
// bound, and a value as JSON and CSV write it. One place, so that a
// column's name or a number's text cannot differ between the forms.
#pragma once

#include <string>

#include "combine/results.h"

namespace combine {

inline constexpr const char* kDisplacementName[3] = {"NX", "NY", "NF"};
inline constexpr const char* kForceName[6] = {"NI", "QI", "MI", "NJ", "QJ", "MJ"};
inline constexpr const char* kReactionName[3] = {"RX", "RY", "RM"};
inline constexpr const char* kDirection[3] = {"x", "y", "rotation"};

inline double pick(const Range& r, bool largest) {
  return largest ? r.largest : r.smallest;
}

// A value as the REAL the tables show, in the shortest text that reads back
// as the same REAL; "null" where it is beyond a REAL.
std::string real_number(double value);
// A place along a member, in full; "null" where it is not finite.
std::string double_number(double value);

// Whether an envelope's section row is shown: where nothing jumps, the two
// sides of a place are one section, and the side after stands for both
// (the side before at the member's start). Every form shows the same rows.
inline bool row_shown(const SectionRow& row) {
  if (row.jump) return true;
  return row.x == 0 ? row.side == Side::kBefore : row.side == Side::kAfter;
}

// "before" or "after" at a place where the values jump; "" elsewhere.
const char* side_word(Side side, bool jump);

}  // namespace combine
