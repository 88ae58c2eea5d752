// Equation numbering on the store: codes in, equation numbers, N, MAX and A
// out, and the "R(" and "N=" lines on the console.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/phases.h"
#include "model/store.h"
#include "harness.h"

namespace {

using pframe::S;

struct Numbered {
  int status;
  std::string console;
};

// Numbering alone, as one run of the record layer, with its console captured.
Numbered number_on_console() {
  const pframe_test::Outcome out =
      pframe_test::run_body([] { pframe::number_equations(S); });
  return {out.status, out.console};
}

struct NumberingCase {
  const char* name;
  std::vector<int> codes;  // three per joint
  std::vector<int> equations;
  int N;
  const char* console;  // lines; the first record needs no line end before it
};

// Expected values by hand from the rules: code 0 stays 0 silently, code 1
// takes N + 1, a code c >= 2 copies joint c's entry in the same direction,
// each non-zero code gives one line "R(joint,direction)=value"; then "N=".
const NumberingCase kCases[] = {
    {"held_free_rotation_only",
     {0, 0, 0, 1, 1, 1, 0, 0, 1},
     {0, 0, 0, 1, 2, 3, 0, 0, 4},
     4,
     "R(  2,  1)=  1\nR(  2,  2)=  2\nR(  2,  3)=  3\nR(  3,  3)=  4\n"
     "N=  4\n"},
    {"linked_to_earlier_joint",
     {0, 0, 0, 1, 1, 1, 2, 2, 1},
     {0, 0, 0, 1, 2, 3, 1, 2, 4},
     4,
     "R(  2,  1)=  1\nR(  2,  2)=  2\nR(  2,  3)=  3\n"
     "R(  3,  1)=  1\nR(  3,  2)=  2\nR(  3,  3)=  4\nN=  4\n"},
    // Joint 2's y is held, so joint 3's link to it gives 0, still listed.
    {"linked_to_held_direction",
     {0, 0, 0, 1, 0, 1, 2, 2, 1},
     {0, 0, 0, 1, 0, 2, 1, 0, 3},
     3,
     "R(  2,  1)=  1\nR(  2,  3)=  2\n"
     "R(  3,  1)=  1\nR(  3,  2)=  0\nR(  3,  3)=  3\nN=  3\n"},
    {"all_held", {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, 0, "N=  0\n"},
    {"no_joints", {}, {}, 0, "N=  0\n"},
};

void PrintTo(const NumberingCase& c, std::ostream* os) { *os << c.name; }

class Numbering : public testing::TestWithParam<NumberingCase> {};

TEST_P(Numbering, GivesEquationNumbersAndListsThem) {
  const NumberingCase& c = GetParam();
  pframe::clear_store();
  S.MJ = static_cast<int>(c.codes.size() / 3);
  for (std::size_t k = 0; k < c.codes.size(); ++k)
    S.R(static_cast<int>(k % 3) + 1, static_cast<int>(k / 3) + 1) = c.codes[k];
  S.MAX = 5;
  for (int q = 1; q <= 6; ++q) S.A(q) = 9;

  const Numbered numbered = number_on_console();

  EXPECT_EQ(numbered.status, 0);
  EXPECT_EQ(numbered.console, pframe_test::crlf(c.console));
  EXPECT_EQ(S.N, c.N);
  EXPECT_EQ(S.MAX, 0);
  for (std::size_t k = 0; k < c.equations.size(); ++k)
    EXPECT_EQ(S.R(static_cast<int>(k % 3) + 1, static_cast<int>(k / 3) + 1),
              c.equations[k])
        << "entry " << k;
  // A(1..N) cleared, the rest left alone (all codes 0 clears nothing).
  for (int q = 1; q <= 6; ++q) EXPECT_EQ(S.A(q), q <= c.N ? 0 : 9) << q;
}

INSTANTIATE_TEST_SUITE_P(Codes, Numbering, testing::ValuesIn(kCases),
                         [](const auto& info) { return info.param.name; });

}  // namespace
