// The input phase seen from outside: the echo in the result file, the end of
// the data file inside a group, and the refusal of data outside the model.
//
// Every expected record is written out by hand from the echo formats:
// "(1X,'MI=',I3,...)", R and MN with 12I6 / 10I6 behind an 8X record, X and Y
// in 10F7.3 and EA, EI in 6E12.3 behind a 1X record, P1 and P2 in
// F4.1,3E13.3 behind a 1X record; a full last value record is followed by one
// record holding a blank (the group's leading slash and 1X at the end of the
// statement). Numbers: I6 of 1 is five blanks and 1; F7.3 of 300 is 300.000,
// of 1200 seven asterisks (8 characters needed); E12.3 of 2.1E6 is four blanks
// and .210E+07; F4.1 of 3.7 is a blank and 3.7.
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harness.h"

namespace {

using pframe_test::crlf;
using pframe_test::Outcome;
using pframe_test::run_frame;

const char* const kTyped = "DATA.DAT\r\nOUT.TXT\r\n";

// DATA.DAT and OUT.TXT padded to 12 characters.
const std::string kTitle =
    " Program name: PFRAME---2004.4.2\n"
    " Data file name: DATA.DAT    \n"
    " Result file name: OUT.TXT     \n";

Outcome run_data(const std::string& data) {
  return run_frame({{"DATA.DAT", crlf(data)}}, kTyped);
}

std::string result_file(const Outcome& outcome) {
  const auto it = outcome.files.find("OUT.TXT");
  return it == outcome.files.end() ? std::string("<no result file>")
                                   : it->second;
}

// The report up to its "PC =" line, whose fields are this program's own.
std::string report(const std::string& message, const char* code_and_status) {
  return crlf("\n? Error: " + message + " in file DATA.DAT\n  Error Code" +
              code_and_status + "\nPC =");
}

std::string console_report(const Outcome& outcome) {
  const std::size_t start = outcome.console.find("\r\n? Error: ");
  if (start == std::string::npos) return "<no report>";
  const std::size_t pc = outcome.console.find("PC =", start);
  return outcome.console.substr(start, pc == std::string::npos
                                           ? std::string::npos
                                           : pc + 4 - start);
}

// ---------------------------------------------------------------------------
// The echo of a frame that uses every group.

// Five joints (codes 0 0 0 / 1 1 1 / 1 2 1 / 1 1 1 / 0 0 0: joint 3 shares
// joint 2's y), five members, two joint loads, three member loads of which
// the second names member 3.7, i.e. member 3 like the third, so PI = 2.
const char* const kEveryGroup =
    "5 5 2 2 3\n"
    "0 0 0  1 1 1  1 2 1  1 1 1  0 0 0\n"
    "1 2  2 3  3 4  4 5  1 3\n"
    "0 0  0 300  600 300  1200 300  1200 0\n"
    "2.1E6 5E4  2.1E6 8E4  2.1E6 8E4  2.1E6 5E4  1.2345E6 0\n"
    "2 10 0 0\n"
    "3.7 0 -5 2.5\n"
    "1 3 300 -2\n"
    "3.7 1 300 -10\n"
    "3 5 150 4\n";

// R: 15 codes, 12 on the first record, 3 on the last (not full: no blank).
// MN: 10 joint numbers, one full record, then the blank record.
// X, Y: 10 values, one full record (300.000 fills its field: no blank between
// fields; 1200 overflows), then the blank record.
// EA, EI: 10 values, 6 + 4 (not full: no blank). 1.2345E6 is .123E+07.
// P1, P2: one full record per load record, then the blank record.
const char* const kEveryGroupEcho =
    " MI=  5  MJ=  5  PI=  2  PJ=  2  PN=  3\n"
    " R(i,j)=\n"
    "        \n"
    "      0     0     0     1     1     1     1     2     1     1     1     1\n"
    "      0     0     0\n"
    " MN(i,j)=\n"
    "        \n"
    "      1     2     2     3     3     4     4     5     1     3\n"
    " \n"
    " X(i)--Y(i)=\n"
    " \n"
    "    .000   .000   .000300.000600.000300.000*******300.000*******   .000\n"
    " \n"
    " EA(i)--EI(i)=\n"
    " \n"
    "     .210E+07    .500E+05    .210E+07    .800E+05    .210E+07    .800E+05\n"
    "     .210E+07    .500E+05    .123E+07    .000E+00\n"
    " P1(i,j)=\n"
    " \n"
    "  2.0     .100E+02     .000E+00     .000E+00\n"
    "  3.7     .000E+00    -.500E+01     .250E+01\n"
    " \n"
    " P2(i,j)=\n"
    " \n"
    "  1.0     .300E+01     .300E+03    -.200E+01\n"
    "  3.7     .100E+01     .300E+03    -.100E+02\n"
    "  3.0     .500E+01     .150E+03     .400E+01\n"
    " \n";

TEST(Echo, EveryGroupFollowsItsFormat) {
  const Outcome outcome = run_data(kEveryGroup);
  const std::string expected = crlf(kTitle + kEveryGroupEcho);
  const std::string file = result_file(outcome);
  EXPECT_EQ(file.substr(0, expected.size()), expected);
  // Later phases write no input block of their own.
  EXPECT_EQ(file.find("(i,j)=", expected.size()), std::string::npos);
}

// ---------------------------------------------------------------------------
// Which load blocks appear. A cantilever: joint 1 held, joint 2 free.

const char* const kCantilever =
    "0 0 0 1 1 1\n"
    "1 2\n"
    "0 0 4 0\n"
    "2E6 5E4\n";

// Its echo, group by group: 6 codes and 2 joint numbers (not full: no
// blank record), 4 coordinates, 2 stiffnesses.
const std::string kCantileverR =
    " R(i,j)=\n"
    "        \n"
    "      0     0     0     1     1     1\n";
const std::string kCantileverMN =
    " MN(i,j)=\n"
    "        \n"
    "      1     2\n";
const std::string kCantileverXY =
    " X(i)--Y(i)=\n"
    " \n"
    "    .000   .000  4.000   .000\n";
const std::string kCantileverEA =
    " EA(i)--EI(i)=\n"
    " \n"
    "     .200E+07    .500E+05\n";
const std::string kCantileverEcho =
    kCantileverR + kCantileverMN + kCantileverXY + kCantileverEA;

const char* const kP1Block =
    " P1(i,j)=\n"
    " \n"
    "  2.0     .000E+00    -.100E+01     .000E+00\n"
    " \n";

const char* const kP2Block =
    " P2(i,j)=\n"
    " \n"
    "  1.0     .300E+01     .400E+01    -.200E+01\n"
    " \n";

struct BlocksCase {
  const char* name;
  const char* counts;
  const char* counts_echo;
  const char* loads;  // groups 6 and 7 as present
  std::string echo;   // after the echo of group 5
};

const BlocksCase kBlocksCases[] = {
    {"no_loads", "1 2 0 0 0", " MI=  1  MJ=  2  PI=  0  PJ=  0  PN=  0", "",
     ""},
    {"joint_loads_only", "1 2 0 1 0", " MI=  1  MJ=  2  PI=  0  PJ=  1  PN=  0",
     "2 0 -1 0\n", kP1Block},
    {"member_loads_only", "1 2 1 0 1",
     " MI=  1  MJ=  2  PI=  1  PJ=  0  PN=  1", "1 3 4 -2\n", kP2Block},
    {"both", "1 2 1 1 1", " MI=  1  MJ=  2  PI=  1  PJ=  1  PN=  1",
     "2 0 -1 0\n1 3 4 -2\n", std::string(kP1Block) + kP2Block},
    // Rows of fixed-end forces without member loads stay empty: no refusal.
    {"rows_without_member_loads", "1 2 3 1 0",
     " MI=  1  MJ=  2  PI=  3  PJ=  1  PN=  0", "2 0 -1 0\n", kP1Block},
};

void PrintTo(const BlocksCase& c, std::ostream* os) { *os << c.name; }

class Blocks : public testing::TestWithParam<BlocksCase> {};

TEST_P(Blocks, EchoOnlyGroupsThatAreRead) {
  const BlocksCase& c = GetParam();
  const Outcome outcome =
      run_data(std::string(c.counts) + "\n" + kCantilever + c.loads);
  const std::string expected =
      crlf(kTitle + c.counts_echo + "\n" + kCantileverEcho + c.echo);
  const std::string file = result_file(outcome);
  EXPECT_EQ(file.substr(0, expected.size()), expected);
  EXPECT_EQ(file.find("(i,j)=", expected.size()), std::string::npos);
  EXPECT_EQ(outcome.console.find("Error Code 13"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Loads, Blocks, testing::ValuesIn(kBlocksCases),
                         [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// 50 member-load records fill the format's group exactly; the 51st reverts to
// the group, whose leading slash and 1X give a blank record before it.

TEST(Echo, MemberLoadsBeyondFiftyRevertToTheGroup) {
  const std::string record = "  1.0     .300E+01     .400E+01    -.100E+01\n";
  for (int pn : {50, 51}) {
    std::string data = "1 2 1 0 " + std::to_string(pn) + "\n" + kCantilever;
    for (int r = 0; r < pn; ++r) data += "1 3 4 -1\n";
    std::string echo = " P2(i,j)=\n \n";
    for (int r = 0; r < 50; ++r) echo += record;
    if (pn == 51) echo += std::string(" \n") + record + " \n";
    const std::string expected =
        crlf(kTitle + " MI=  1  MJ=  2  PI=  1  PJ=  0  PN= " +
             std::to_string(pn) + "\n" + kCantileverEcho + echo);
    const std::string file = result_file(run_data(data));
    EXPECT_EQ(file.substr(0, expected.size()), expected) << pn;
    // With exactly 50 the statement ends on the last full record.
    EXPECT_NE(file.substr(expected.size(), 3), " \r\n") << pn;
  }
}

// ---------------------------------------------------------------------------
// A data file that ends inside a group: the report of the end of the file,
// and the echo of every complete group kept.

const std::string kEofCounts = " MI=  1  MJ=  2  PI=  1  PJ=  1  PN=  1\n";

struct EndCase {
  const char* name;
  const char* data;
  std::string echo;
};

// A group ends on a CR LF or in the middle of a line alike.
const EndCase kEndCases[] = {
    {"in_group_1", "1 2 1", ""},
    {"in_group_2", "1 2 1 1 1\n0 0 0 1\n", kEofCounts},
    {"in_group_3", "1 2 1 1 1\n0 0 0 1 1 1\n1", kEofCounts + kCantileverR},
    {"in_group_4", "1 2 1 1 1\n0 0 0 1 1 1\n1 2\n0 0 4",
     kEofCounts + kCantileverR + kCantileverMN},
    {"in_group_5", "1 2 1 1 1\n0 0 0 1 1 1\n1 2\n0 0 4 0\n2E6\n",
     kEofCounts + kCantileverR + kCantileverMN + kCantileverXY},
    {"in_group_6", "1 2 1 1 1\n0 0 0 1 1 1\n1 2\n0 0 4 0\n2E6 5E4\n2 0",
     kEofCounts + kCantileverEcho},
    {"in_group_7",
     "1 2 1 1 1\n0 0 0 1 1 1\n1 2\n0 0 4 0\n2E6 5E4\n2 0 -1 0\n1 3 4",
     kEofCounts + kCantileverEcho + kP1Block},
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class EndOfData : public testing::TestWithParam<EndCase> {};

TEST_P(EndOfData, ReportsAndKeepsCompleteGroups) {
  const EndCase& c = GetParam();
  const Outcome outcome = run_data(c.data);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(console_report(outcome),
            report("Operation error", " 1298, Status  0003"));
  EXPECT_EQ(result_file(outcome), crlf(kTitle + c.echo));
}

INSTANTIATE_TEST_SUITE_P(Groups, EndOfData, testing::ValuesIn(kEndCases),
                         [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// Data outside the model: refused right after the echo of its group, with
// exit status 1 and the result file holding exactly the records written
// before the refusal.

struct RefusalCase {
  const char* name;
  std::string data;
  const char* message;
  const char* code;  // the code's 5-character field
  std::string echo;  // after the title block
};

// The two frames of the rows below and their echo up to group 5.
const char* const kThreeJoints =  // 2 members, 3 joints
    "0 0 0 1 1 1 0 0 0\n"
    "1 2 2 3\n"
    "0 0 4 0 8 0\n"
    "2E6 5E4 2E6 5E4\n";
const std::string kThreeJointsR =
    " R(i,j)=\n"
    "        \n"
    "      0     0     0     1     1     1     0     0     0\n";
const std::string kThreeJointsEcho =
    kThreeJointsR +
    " MN(i,j)=\n"
    "        \n"
    "      1     2     2     3\n"
    " X(i)--Y(i)=\n"
    " \n"
    "    .000   .000  4.000   .000  8.000   .000\n"
    " EA(i)--EI(i)=\n"
    " \n"
    "     .200E+07    .500E+05    .200E+07    .500E+05\n";
const std::string kMNLabel = " MN(i,j)=\n        \n";

std::string counts_line(const char* fields) {
  return std::string(" ") + fields + "\n";
}

const RefusalCase kRefusals[] = {
    // Counts, each against its capacity and against 0, in the order
    // MI, MJ, PI, PJ, PN.
    {"members_above", "100 1 0 0 0\n", "100 members, at most 99", " 1301",
     counts_line("MI=100  MJ=  1  PI=  0  PJ=  0  PN=  0")},
    {"joints_above", "1 100 0 0 0\n", "100 joints, at most 99", " 1301",
     counts_line("MI=  1  MJ=100  PI=  0  PJ=  0  PN=  0")},
    // 1000 does not fit I3: its field is asterisks.
    {"rows_above", "1 2 1000 0 0\n", "1000 fixed-end rows, at most 999", " 1301",
     counts_line("MI=  1  MJ=  2  PI=***  PJ=  0  PN=  0")},
    {"joint_loads_above", "1 2 0 1000 0\n", "1000 joint loads, at most 999",
     " 1301", counts_line("MI=  1  MJ=  2  PI=  0  PJ=***  PN=  0")},
    {"member_loads_above", "1 2 0 0 1000\n", "1000 member loads, at most 999",
     " 1301", counts_line("MI=  1  MJ=  2  PI=  0  PJ=  0  PN=***")},
    {"members_negative", "-1 2 0 0 0\n", "-1 members, at least 0", " 1301",
     counts_line("MI= -1  MJ=  2  PI=  0  PJ=  0  PN=  0")},
    {"joint_loads_negative", "1 2 0 -3 0\n", "-3 joint loads, at least 0",
     " 1301", counts_line("MI=  1  MJ=  2  PI=  0  PJ= -3  PN=  0")},
    {"first_count_in_order", "1 100 0 0 1000\n", "100 joints, at most 99",
     " 1301", counts_line("MI=  1  MJ=100  PI=  0  PJ=  0  PN=***")},

    // Restraint codes: 0, 1 and earlier joints only.
    {"code_negative", "1 3 0 0 0\n0 0 0 1 -1 1 0 0 0\n",
     "restraint code -1 at joint 2, below 0", " 1302",
     counts_line("MI=  1  MJ=  3  PI=  0  PJ=  0  PN=  0") +
         " R(i,j)=\n        \n"
         "      0     0     0     1    -1     1     0     0     0\n"},
    {"code_names_itself", "1 3 0 0 0\n0 0 0 2 1 1 0 0 0\n",
     "restraint code 2 at joint 2 names the joint itself", " 1302",
     counts_line("MI=  1  MJ=  3  PI=  0  PJ=  0  PN=  0") +
         " R(i,j)=\n        \n"
         "      0     0     0     2     1     1     0     0     0\n"},
    {"code_names_later_joint", "1 3 0 0 0\n0 0 0 1 3 1 0 0 0\n",
     "restraint code 3 at joint 2 names a later joint", " 1302",
     counts_line("MI=  1  MJ=  3  PI=  0  PJ=  0  PN=  0") +
         " R(i,j)=\n        \n"
         "      0     0     0     1     3     1     0     0     0\n"},
    {"code_above_joints", "1 3 0 0 0\n0 0 0 1 1 1 4 0 0\n",
     "restraint code 4 at joint 3, above MJ = 3", " 1302",
     counts_line("MI=  1  MJ=  3  PI=  0  PJ=  0  PN=  0") +
         " R(i,j)=\n        \n"
         "      0     0     0     1     1     1     4     0     0\n"},
    // Joint 1 can name no joint; the first bad code is reported.
    {"first_code_in_order", "1 3 0 0 0\n2 0 0 1 1 1 1 3 -2\n",
     "restraint code 2 at joint 1 names a later joint", " 1302",
     counts_line("MI=  1  MJ=  3  PI=  0  PJ=  0  PN=  0") +
         " R(i,j)=\n        \n"
         "      2     0     0     1     1     1     1     3    -2\n"},

    // Joint numbers of the members.
    {"end_j_above", "2 3 0 0 0\n0 0 0 1 1 1 0 0 0\n1 2 2 4\n",
     "member 2 end j: joint 4, outside 1..3", " 1303",
     counts_line("MI=  2  MJ=  3  PI=  0  PJ=  0  PN=  0") +
         kThreeJointsR + kMNLabel +
         "      1     2     2     4\n"},
    {"end_i_zero", "2 3 0 0 0\n0 0 0 1 1 1 0 0 0\n0 2 2 3\n",
     "member 1 end i: joint 0, outside 1..3", " 1303",
     counts_line("MI=  2  MJ=  3  PI=  0  PJ=  0  PN=  0") +
         kThreeJointsR + kMNLabel +
         "      0     2     2     3\n"},
    {"end_i_negative", "2 3 0 0 0\n0 0 0 1 1 1 0 0 0\n1 2 -1 5\n",
     "member 2 end i: joint -1, outside 1..3", " 1303",
     counts_line("MI=  2  MJ=  3  PI=  0  PJ=  0  PN=  0") +
         kThreeJointsR + kMNLabel +
         "      1     2    -1     5\n"},

    // Joint numbers of the joint loads, truncated toward zero: 2.9 is joint
    // 2 and passes; 0.5 and -0.5 are joint 0; 1E10 is beyond every INTEGER
    // and still only outside (its F4.1 field overflows).
    {"loaded_joint_above", "1 2 0 2 0\n" + std::string(kCantilever) +
                                "2.9 0 -1 0 3 0 0 0\n",
     "joint-load record 2: joint 3, outside 1..2", " 1305",
     counts_line("MI=  1  MJ=  2  PI=  0  PJ=  2  PN=  0") +
         kCantileverEcho +
         " P1(i,j)=\n \n"
         "  2.9     .000E+00    -.100E+01     .000E+00\n"
         "  3.0     .000E+00     .000E+00     .000E+00\n \n"},
    {"loaded_joint_half", "1 2 0 1 0\n" + std::string(kCantilever) +
                               "0.5 0 -1 0\n",
     "joint-load record 1: joint 0.5, outside 1..2", " 1305",
     counts_line("MI=  1  MJ=  2  PI=  0  PJ=  1  PN=  0") +
         kCantileverEcho +
         " P1(i,j)=\n \n"
         "   .5     .000E+00    -.100E+01     .000E+00\n \n"},
    {"loaded_joint_minus_half", "1 2 0 1 0\n" + std::string(kCantilever) +
                                     "-0.5 0 -1 0\n",
     "joint-load record 1: joint -0.5, outside 1..2", " 1305",
     counts_line("MI=  1  MJ=  2  PI=  0  PJ=  1  PN=  0") +
         kCantileverEcho +
         " P1(i,j)=\n \n"
         "  -.5     .000E+00    -.100E+01     .000E+00\n \n"},
    {"loaded_joint_huge", "1 2 0 1 0\n" + std::string(kCantilever) +
                               "1E10 0 -1 0\n",
     "joint-load record 1: joint 1e+10, outside 1..2", " 1305",
     counts_line("MI=  1  MJ=  2  PI=  0  PJ=  1  PN=  0") +
         kCantileverEcho +
         " P1(i,j)=\n \n"
         " ****     .000E+00    -.100E+01     .000E+00\n \n"},

    // Member numbers of the member loads, truncated likewise; checked for
    // every record before the count of rows.
    {"loaded_member_above", "1 2 1 0 2\n" + std::string(kCantilever) +
                                 "1 3 4 -2 2 3 4 -2\n",
     "member-load record 2: member 2, outside 1..1", " 1306",
     counts_line("MI=  1  MJ=  2  PI=  1  PJ=  0  PN=  2") +
         kCantileverEcho +
         " P2(i,j)=\n \n"
         "  1.0     .300E+01     .400E+01    -.200E+01\n"
         "  2.0     .300E+01     .400E+01    -.200E+01\n \n"},
    {"loaded_member_fraction", "1 2 1 0 1\n" + std::string(kCantilever) +
                                    "0.9 3 4 -2\n",
     "member-load record 1: member 0.9, outside 1..1", " 1306",
     counts_line("MI=  1  MJ=  2  PI=  1  PJ=  0  PN=  1") +
         kCantileverEcho +
         " P2(i,j)=\n \n"
         "   .9     .300E+01     .400E+01    -.200E+01\n \n"},
    {"loaded_member_huge", "1 2 1 0 1\n" + std::string(kCantilever) +
                                "-1E10 3 4 -2\n",
     "member-load record 1: member -1e+10, outside 1..1", " 1306",
     counts_line("MI=  1  MJ=  2  PI=  1  PJ=  0  PN=  1") +
         kCantileverEcho +
         " P2(i,j)=\n \n"
         " ****     .300E+01     .400E+01    -.200E+01\n \n"},

    // Rows of fixed-end forces: one per run of consecutive records of one
    // member (truncated), against PI.
    {"rows_two_for_one", "2 3 1 0 2\n" + std::string(kThreeJoints) +
                             "1 3 4 -2 2 3 4 -2\n",
     "PI = 1, but the member loads fill 2 rows", " 1307",
     counts_line("MI=  2  MJ=  3  PI=  1  PJ=  0  PN=  2") + kThreeJointsEcho +
         " P2(i,j)=\n \n"
         "  1.0     .300E+01     .400E+01    -.200E+01\n"
         "  2.0     .300E+01     .400E+01    -.200E+01\n \n"},
    {"rows_truncated_members_join", "2 3 2 0 2\n" + std::string(kThreeJoints) +
                                        "1.5 3 4 -2 1 3 4 -2\n",
     "PI = 2, but the member loads fill 1 row", " 1307",
     counts_line("MI=  2  MJ=  3  PI=  2  PJ=  0  PN=  2") + kThreeJointsEcho +
         " P2(i,j)=\n \n"
         "  1.5     .300E+01     .400E+01    -.200E+01\n"
         "  1.0     .300E+01     .400E+01    -.200E+01\n \n"},
    {"rows_not_consecutive", "2 3 2 0 3\n" + std::string(kThreeJoints) +
                                 "1 3 4 -2 2 3 4 -2 1 3 4 -2\n",
     "PI = 2, but the member loads fill 3 rows", " 1307",
     counts_line("MI=  2  MJ=  3  PI=  2  PJ=  0  PN=  3") + kThreeJointsEcho +
         " P2(i,j)=\n \n"
         "  1.0     .300E+01     .400E+01    -.200E+01\n"
         "  2.0     .300E+01     .400E+01    -.200E+01\n"
         "  1.0     .300E+01     .400E+01    -.200E+01\n \n"},
    {"rows_none_given", "2 3 0 0 1\n" + std::string(kThreeJoints) +
                            "2 3 4 -2\n",
     "PI = 0, but the member loads fill 1 row", " 1307",
     counts_line("MI=  2  MJ=  3  PI=  0  PJ=  0  PN=  1") + kThreeJointsEcho +
         " P2(i,j)=\n \n"
         "  2.0     .300E+01     .400E+01    -.200E+01\n \n"},
    // Member 5 is refused before the rows are counted.
    {"member_before_rows", "1 2 1 0 2\n" + std::string(kCantilever) +
                               "1 3 4 -2 5 3 4 -2\n",
     "member-load record 2: member 5, outside 1..1", " 1306",
     counts_line("MI=  1  MJ=  2  PI=  1  PJ=  0  PN=  2") +
         kCantileverEcho +
         " P2(i,j)=\n \n"
         "  1.0     .300E+01     .400E+01    -.200E+01\n"
         "  5.0     .300E+01     .400E+01    -.200E+01\n \n"},
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class Refusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(Refusal, ReportsAfterTheEchoOfItsGroup) {
  const RefusalCase& c = GetParam();
  const Outcome outcome = run_data(c.data);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(console_report(outcome),
            report(c.message, (std::string(c.code) + ", Status  000E").c_str()));
  EXPECT_EQ(result_file(outcome), crlf(kTitle + c.echo));
}

INSTANTIATE_TEST_SUITE_P(OutsideTheModel, Refusal, testing::ValuesIn(kRefusals),
                         [](const auto& info) { return info.param.name; });

// The capacities themselves are inside the model: counts at their limits pass
// to group 2, where this file ends.
TEST(Refusal, CapacitiesThemselvesPass) {
  const Outcome outcome = run_data("99 99 999 999 999\n");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(console_report(outcome),
            report("Operation error", " 1298, Status  0003"));
  EXPECT_EQ(result_file(outcome),
            crlf(kTitle + " MI= 99  MJ= 99  PI=999  PJ=999  PN=999\n"));
}

}  // namespace
