// A frame as entered, in an engineer's words, for a report: each joint with
// its place, its supports in words and its ties; each member with its ends,
// length, EA, EI and radius of gyration sqrt(EI/EA); each load in words
// ("member 3: 9 kN/m downward over the whole length"). Values in six
// significant digits, a load's units in its words where declared.
#pragma once

#include <string>
#include <vector>

#include "files/units.h"
#include "frame/mechanics.h"

namespace audit {

struct JointWords {
  int joint;
  std::string x, y, support;  // "fixed", "pinned", "roller (held in y)", "free"
  std::string ties;           // "x as joint 2"; "" where none
};
struct MemberWords {
  int member;
  std::string ends, length, ea, ei, radius;
};

// Bare numbers: the tables' headings carry the units.
std::vector<JointWords> joint_words(const Frame& frame);
std::vector<MemberWords> member_words(const Frame& frame);
// One line a load record, joint loads first, in the file's order.
std::vector<std::string> load_words(const Frame& frame, const Units& units);

}  // namespace audit
