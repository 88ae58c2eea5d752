// The capacities of the store: 99 members, 99 joints, 999 fixed-end rows,
// 999 joint-load and 999 member-load records. A frame exactly at each of
// them runs; one more is refused with 1301. The echo of any number of load
// records follows the rules of its format. A run clears what it reads before
// it writes, and only that: a second run in the same process prints what a
// fresh process prints, and a small frame leaves most of the store's pages
// untouched.
//
// The frames are made here, small and programmatic; their answers are closed
// forms. A cantilever of length L, EI and a tip force P: tip deflection
// P L^3 / 3EI, tip rotation P L^2 / 2EI, at the root a shear of P and a
// moment of P L. A bar of length L and EA under an axial force F at its end:
// an extension F L / EA.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "driver/phases.h"
#include "harness.h"
#include "model/refusals.h"
#include "model/store.h"

namespace {

using pframe_test::crlf;
using pframe_test::Outcome;
using pframe_test::run_frame;

const char* const kTyped = "DATA.DAT\r\nOUT.TXT\r\n";

Outcome run_data(const std::string& data) {
  return run_frame({{"DATA.DAT", data}}, kTyped);
}

std::string result_file(const Outcome& outcome) {
  const auto it = outcome.files.find("OUT.TXT");
  return it == outcome.files.end() ? std::string("<no result file>") : it->second;
}

std::vector<std::string> records_of(const std::string& text) {
  std::vector<std::string> records;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    records.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return records;
}

// The record of the result file that starts the table with this heading,
// then the line of joint or member `number` in it.
std::string table_line(const std::string& result, const char* heading,
                       int number) {
  const std::vector<std::string> records = records_of(result);
  for (std::size_t k = 0; k < records.size(); ++k) {
    if (records[k].find(heading) == std::string::npos) continue;
    const std::size_t at = k + 1 + static_cast<std::size_t>(number);
    return at < records.size() ? records[at] : "<no line>";
  }
  return "<no table>";
}

// NX, NY, NF of a joint: 2X, I6, then three fields of E13.4.
std::string displacement(const std::string& result, int joint, int which) {
  return table_line(result, "NX", joint).substr(8 + 13 * (which - 1), 13);
}

// NI .. MJ of a member: 1X, I2, then six fields of F12.3.
std::string end_force(const std::string& result, int member, int which) {
  return table_line(result, " NI ", member).substr(3 + 12 * (which - 1), 12);
}

std::string line(const std::string& text) { return text + "\r\n"; }

std::string repeat(int count, const std::function<std::string(int)>& item) {
  std::string out;
  for (int k = 1; k <= count; ++k) out += item(k);
  return out;
}

std::string str(int v) { return std::to_string(v); }

// ---------------------------------------------------------------------------
// Frames at the capacities.

// A continuous beam of pieces of length 1 along x: clamped at joint 1, on
// rollers (held in y) at the joints after it, free at the last joint, which
// carries a force `P` in y. Piece k is made of `pieces[k-1]` parallel
// members that share EA = EI = 1E6 among them (1, 2 or 4: shares that are
// exact in binary, so a piece is the same as one member).
std::string continuous_beam(const std::vector<int>& pieces, int P) {
  const int joints = static_cast<int>(pieces.size()) + 1;
  std::string ends, stiffness;
  int members = 0;
  for (int k = 1; k < joints; ++k) {
    const int count = pieces[static_cast<std::size_t>(k - 1)];
    const char* share = count == 4 ? "2.5E5 2.5E5 " : count == 2 ? "5E5 5E5 " : "1E6 1E6 ";
    for (int c = 0; c < count; ++c, ++members) {
      ends += str(k) + " " + str(k + 1) + " ";
      stiffness += share;
    }
  }
  return line(str(members) + " " + str(joints) + " 0 1 0") +
         line("0 0 0" + repeat(joints - 2, [](int) { return std::string(" 1 0 1"); }) +
              " 1 1 1") +
         line(ends) + line(repeat(joints, [](int j) { return str(j - 1) + " 0 "; })) +
         line(stiffness) + line(str(joints) + " 0 " + str(P) + " 0");
}

// One member of length 4 from a clamp, EA = EI = 1E6; `loads` comes after
// group 5.
std::string cantilever(const std::string& counts, const std::string& loads) {
  return line(counts) + line("0 0 0 1 1 1") + line("1 2") + line("0 0 4 0") +
         line("1E6 1E6") + loads;
}

// Two members of length 4 in a line from a clamp, EA = EI = 1E6.
std::string two_members(const std::string& counts, const std::string& loads) {
  return line(counts) + line("0 0 0 1 1 1 1 1 1") + line("1 2 2 3") +
         line("0 0 4 0 8 0") + line("1E6 1E6 1E6 1E6") + loads;
}

std::vector<int> with_ends(int first, std::vector<int> middle, int last) {
  middle.insert(middle.begin(), first);
  middle.push_back(last);
  return middle;
}

struct LimitCase {
  const char* name;
  std::string data;             // a frame exactly at the capacity
  std::string beyond;           // its counts with one more
  const char* beyond_echo;      // the echo of those counts
  const char* message;          // the refusal
  // Printed values the closed forms give: (joint, NX/NY/NF) fields and
  // (member, NI..MJ) fields.
  std::vector<std::tuple<int, int, const char*>> displacements;
  std::vector<std::tuple<int, int, const char*>> forces;
};

// The continuous beams: the last piece is a cantilever from a roller, whose
// rotation the beam behind resists. Behind a support of a long beam of
// equal spans l the rotations fall by r = 2 - sqrt(3) from one support to
// the next (theta(k-1) + 4 theta(k) + theta(k+1) = 0 at each), so the beam
// resists a rotation with (4 - 2r) EI/l = 2 sqrt(3) EI/l (the clamp, 97
// supports away, changes that by r^97). The tip then moves by
// P l^3/3EI + theta l with theta = P l^2 / (2 sqrt(3) EI):
// P l^3/EI (1/3 + 1/(2 sqrt 3)) = .62200847 P l^3/EI, and turns by
// P l^2/EI (1/2 + 1/(2 sqrt 3)) = .78867513 P l^2/EI. With l = 1, EI = 1E6:
// P = -1: -.6220085E-06 and -.7886751E-06; P = -2: -.1244017E-05 and
// -.1577350E-05. The cantilever piece carries QI = -P, MI = P l (minus the
// moment at end i), MJ = 0.
// 999 joint loads of -1 on the tip of a member of length 4: P = -999,
// -999 * 64 / 3E6 = -.021312 and -999 * 16 / 2E6 = -.007992.
// 999 member loads of an axial force of 1 at the far end (a = L = 4): the
// joint takes F = 999, so u = 999 * 4 / 1E6 = .003996; the member is in
// tension 999 up to the load at its end (NI = 999, NJ = 0, the load's own
// fixed-end force cancelling the stretch at end j).
// 999 such loads taking turns on two members (500 on member 1, 499 on
// member 2): member 1 carries 999, member 2 499; u2 = 999 * 4 / 1E6 =
// .003996, u3 = u2 + 499 * 4 / 1E6 = .005992.
const LimitCase kLimits[] = {
    {"joints", continuous_beam(std::vector<int>(98, 1), -1), "98 100 0 1 0\n",
     " MI= 98  MJ=100  PI=  0  PJ=  1  PN=  0", "100 joints, at most 99",
     {{99, 2, "   -.6220E-06"}, {99, 3, "   -.7887E-06"}, {1, 1, "    .0000E+00"}},
     {{98, 2, "       1.000"}, {98, 3, "      -1.000"}, {98, 6, "        .000"}}},
    // 49 pieces: four members on the first, one on the last, two on each
    // between: 4 + 47 * 2 + 1 = 99.
    {"members", continuous_beam(with_ends(4, std::vector<int>(47, 2), 1), -2),
     "100 50 0 1 0\n", " MI=100  MJ= 50  PI=  0  PJ=  1  PN=  0",
     "100 members, at most 99",
     {{50, 2, "   -.1244E-05"}, {50, 3, "   -.1577E-05"}},
     {{99, 2, "       2.000"}, {99, 3, "      -2.000"}, {99, 6, "        .000"}}},
    {"joint_loads",
     cantilever("1 2 0 999 0", repeat(999, [](int) { return line("2 0 -1 0"); })),
     "1 2 0 1000 0\n", " MI=  1  MJ=  2  PI=  0  PJ=***  PN=  0",
     "1000 joint loads, at most 999",
     {{2, 1, "    .0000E+00"}, {2, 2, "   -.2131E-01"}, {2, 3, "   -.7992E-02"}},
     {{1, 2, "     999.000"}}},
    {"member_loads",
     cantilever("1 2 1 0 999", repeat(999, [](int) { return line("1 5 4 1"); })),
     "1 2 1 0 1000\n", " MI=  1  MJ=  2  PI=  1  PJ=  0  PN=***",
     "1000 member loads, at most 999",
     {{2, 1, "    .3996E-02"}, {2, 2, "    .0000E+00"}},
     {{1, 1, "     999.000"}, {1, 4, "        .000"}}},
    {"fixed_end_rows",
     two_members("2 3 999 0 999", repeat(999, [](int r) {
                   return line(str(r % 2 == 1 ? 1 : 2) + " 5 4 1");
                 })),
     "2 3 1000 0 1000\n", " MI=  2  MJ=  3  PI=***  PJ=  0  PN=***",
     "1000 fixed-end rows, at most 999",
     {{2, 1, "    .3996E-02"}, {3, 1, "    .5992E-02"}},
     {{1, 1, "     999.000"}, {2, 1, "     499.000"}}},
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class Limit : public testing::TestWithParam<LimitCase> {};

TEST_P(Limit, ExactlyAtItRuns) {
  const LimitCase& c = GetParam();
  const Outcome outcome = run_data(c.data);
  ASSERT_EQ(outcome.status, 0) << outcome.console.substr(
      outcome.console.size() > 600 ? outcome.console.size() - 600 : 0);
  const std::string result = result_file(outcome);
  for (const auto& [joint, which, text] : c.displacements)
    EXPECT_EQ(displacement(result, joint, which), text)
        << "joint " << joint << " field " << which;
  for (const auto& [member, which, text] : c.forces)
    EXPECT_EQ(end_force(result, member, which), text)
        << "member " << member << " field " << which;
}

// The counts are refused right after their echo: the result file holds the
// title block and that record. A count of 1000 does not fit its I3 field.
TEST_P(Limit, OneBeyondIsRefused) {
  const LimitCase& c = GetParam();
  const Outcome outcome = run_data(crlf(c.beyond));
  EXPECT_EQ(outcome.status, 1);
  EXPECT_NE(outcome.console.find(crlf(std::string("? Error: ") + c.message +
                                      " in file DATA.DAT\n  Error Code 1301, "
                                      "Status  000E\n")),
            std::string::npos)
      << outcome.console;
  const std::vector<std::string> records = records_of(result_file(outcome));
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[3], c.beyond_echo);
}

INSTANTIATE_TEST_SUITE_P(Capacities, Limit, testing::ValuesIn(kLimits),
                         [](const auto& info) { return info.param.name; });

// Every count at its capacity at once: the largest model of the benchmarks
// (its tables against a double-precision solution, and its echo against
// the data, are checked by tests/largest/check_frame.py).
TEST(LargestModel, EveryCountAtItsCapacity) {
  const std::string data =
      pframe_test::read_file(pframe_test::test_data("../bench/models/FRAME99.DAT"));
  ASSERT_FALSE(data.empty());
  const Outcome outcome = run_data(data);
  ASSERT_EQ(outcome.status, 0);
  const std::vector<std::string> records = records_of(result_file(outcome));
  ASSERT_GT(records.size(), 4u);
  EXPECT_EQ(records[3], " MI= 99  MJ= 99  PI=999  PJ=999  PN=999");
  EXPECT_EQ(table_line(result_file(outcome), " NI ", 99).substr(0, 3), " 99");
}

// The refusals of too many equations and of too long a skyline are guards
// no data can reach (the store's header asserts why); their rules still
// hold at the store's own limits.
TEST(Guards, EquationsAndSkylineAtTheirLimits) {
  EXPECT_FALSE(pframe::equations_full(pframe::MAXEQ - 1));
  EXPECT_TRUE(pframe::equations_full(pframe::MAXEQ));
  EXPECT_FALSE(pframe::skyline_too_large(pframe::MAXK));
  EXPECT_TRUE(pframe::skyline_too_large(pframe::MAXK + 1));
  EXPECT_EQ(pframe::MAXK, 297 * 298 / 2);
}

// ---------------------------------------------------------------------------
// The echo of joint-load and member-load records at any count.
//
// "(1X,'P1(i,j)='/1X,50(/1X,F4.1,3E13.3))": the title record, then a record
// holding a blank (the 1X after the first slash, ended by the group's
// slash), then one record per load record. After 50 repetitions the format
// reverts to its group: the outer ")" ends record 50 and the group's slash
// ends an empty record, a blank, before record 51; and so after every 50.
// At the end of the statement the last record is full (four items each), so
// the group is re-entered while it has repetitions left, and its slash and
// 1X make a last blank record; when the last record ends a run of 50 the
// group has none left and the statement ends on it. Worked out by hand:
//
//   records  blanks after the title, as record numbers of the block  total
//       50   2                                                         52
//       51   2, 53, 55                                                 55
//      100   2, 53                                                    103
//      101   2, 53, 104, 106                                          106
//      999   2, 53, 104, ..., 2 + 51 * 19 = 971, and 1021            1021
//
// (block record 2 + 51k is the blank before load record 50k + 1; 999 =
// 19 * 50 + 49, so 19 such blanks after the first and a last one.)

struct EchoCase {
  int records;
  int total;
  std::vector<int> blanks;
};

std::vector<int> every_51_from_2(int count) {
  std::vector<int> at;
  for (int k = 0; k < count; ++k) at.push_back(2 + 51 * k);
  return at;
}

std::vector<int> with(std::vector<int> at, int last) {
  at.push_back(last);
  return at;
}

const EchoCase kEchoCases[] = {
    {50, 52, {2}},
    {51, 55, {2, 53, 55}},
    {100, 103, {2, 53}},
    {101, 106, {2, 53, 104, 106}},
    {999, 1021, with(every_51_from_2(20), 1021)},
};

// E13.3 of a whole number 1..999: its digits after the point, padded with
// zeros to three, and the exponent its count of digits, right-justified.
std::string e13_3(int n) {
  std::string digits = str(n);
  const std::string exponent = "E+0" + str(static_cast<int>(digits.size()));
  digits.resize(3, '0');
  const std::string text = "." + digits + exponent;
  return std::string(13 - text.size(), ' ') + text;
}

// The expected block: `record(r)` is load record r's text.
std::vector<std::string> expected_block(const char* title, const EchoCase& c,
                                        const std::function<std::string(int)>& record) {
  std::vector<std::string> block(static_cast<std::size_t>(c.total), "");
  block[0] = title;
  for (int at : c.blanks) block[static_cast<std::size_t>(at - 1)] = " ";
  int r = 0;
  for (std::string& text : block)
    if (text.empty()) text = record(++r);
  EXPECT_EQ(r, c.records) << "the table's counts";
  return block;
}

// The block of the result file that starts with `title`: its records up to
// the next title (or, for the last block, `total` records).
std::vector<std::string> block_of(const std::string& result, const char* title,
                                  int total) {
  const std::vector<std::string> records = records_of(result);
  for (std::size_t k = 0; k < records.size(); ++k) {
    if (records[k] != title) continue;
    const std::size_t end = std::min(records.size(), k + static_cast<std::size_t>(total));
    return std::vector<std::string>(records.begin() + static_cast<long>(k),
                                    records.begin() + static_cast<long>(end));
  }
  return {};
}

// The echo of the last group is followed by the heading of the displacement
// table, "(7X,'I',7X,'NX',13X,'NY',13X,'NF'/)", and never by a further blank.
std::vector<std::string> then_the_table(std::vector<std::string> block) {
  block.push_back(std::string(7, ' ') + "I" + std::string(7, ' ') + "NX" +
                  std::string(13, ' ') + "NY" + std::string(13, ' ') + "NF");
  return block;
}

class Echo : public testing::TestWithParam<EchoCase> {};

// Joint-load record r is "2 r 0 -1" on the cantilever's tip: F4.1 of 2 is
// " 2.0"; the loads print r, 0 and -1 in E13.3.
TEST_P(Echo, JointLoadRecords) {
  const EchoCase& c = GetParam();
  const std::string data = cantilever(
      "1 2 0 " + str(c.records) + " 0",
      repeat(c.records, [](int r) { return line("2 " + str(r) + " 0 -1"); }));
  const Outcome outcome = run_data(data);
  ASSERT_EQ(outcome.status, 0);
  const auto expected = expected_block(" P1(i,j)=", c, [](int r) {
    return "  2.0" + e13_3(r) + "     .000E+00    -.100E+01";
  });
  EXPECT_EQ(block_of(result_file(outcome), " P1(i,j)=", c.total + 1),
            then_the_table(expected));
}

// Member-load record r is "1 5 2 r", an axial force r at 2 on member 1:
// " 1.0", then 5, 2 and r in E13.3.
TEST_P(Echo, MemberLoadRecords) {
  const EchoCase& c = GetParam();
  const std::string data = cantilever(
      "1 2 1 0 " + str(c.records),
      repeat(c.records, [](int r) { return line("1 5 2 " + str(r)); }));
  const Outcome outcome = run_data(data);
  ASSERT_EQ(outcome.status, 0);
  const auto expected = expected_block(" P2(i,j)=", c, [](int r) {
    return "  1.0     .500E+01     .200E+01" + e13_3(r);
  });
  EXPECT_EQ(block_of(result_file(outcome), " P2(i,j)=", c.total + 1),
            then_the_table(expected));
}

INSTANTIATE_TEST_SUITE_P(Counts, Echo, testing::ValuesIn(kEchoCases),
                         [](const auto& info) { return str(info.param.records); });

// ---------------------------------------------------------------------------
// What a run clears.

// Small frames that read what the data leaves null (a slash ends a group
// and leaves its other items as they are, which must be the zeros of a
// fresh start): counts, codes, coordinates, stiffnesses, a joint load and
// the imposed displacements of a type-7 load; and a fixed-end row that no
// member load fills (PI = 1, PN = 0), whose member number must read 0.
const char* const kNullFrames[] = {
    // MI MJ PI PJ, PN null; joint 2 free in x only; EI null (an axial bar);
    // Y(2) null; the joint load's y and moment null.
    "1 2 1 1 /\n0 0 0 1 /\n1 2\n0 0 4 /\n2E6 /\n2 10 /\n",
    // An imposed axial shortening at end i; the other five values null.
    "1 2 1 0 1\n0 0 0 1 1 1\n1 2\n0 0 4 0\n2E6 5E4\n1 7 0 0\n0.001 /\n",
};

// After a run of the largest model in this process, each small frame prints
// the bytes a fresh process prints; and so does the largest model itself,
// run again.
TEST(SecondRun, PrintsWhatAFreshProcessPrints) {
  const std::string largest =
      pframe_test::read_file(pframe_test::test_data("../bench/models/FRAME99.DAT"));
  ASSERT_FALSE(largest.empty());
  std::vector<std::string> frames;
  for (const char* frame : kNullFrames) frames.push_back(crlf(frame));
  frames.push_back(largest);
  for (const std::string& frame : frames) {
    ASSERT_EQ(run_data(largest).status, 0);
    const Outcome again = run_data(frame);
    const Outcome fresh = pframe_test::run_binary({{"DATA.DAT", frame}}, kTyped);
    EXPECT_EQ(again.status, fresh.status);
    EXPECT_EQ(pframe_test::without_locator(again.console),
              pframe_test::without_locator(fresh.console));
    EXPECT_EQ(again.files, fresh.files);
  }
}

// A small frame touches only the first page of each table it uses, and
// none of the pages of K beyond its own few entries. The store's pages are
// first given back to the system (the whole pages inside it: they read as
// zero again, as at program start, and are untouched), so that earlier runs
// in this process do not count. Then a run of the cantilever may touch one
// page for the counts and the arrays of the model, one for each of P1 and P2,
// one for A with the start of K, one for P with the start of FF, and one for
// the one-member arrays: 6 at most of the 58 whole pages inside the store.
TEST(Pages, ASmallFrameTouchesFewPagesOfTheStore) {
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto begin = (reinterpret_cast<std::uintptr_t>(&pframe::S) + page - 1) / page * page;
  const auto end = reinterpret_cast<std::uintptr_t>(&pframe::S + 1) / page * page;
  const std::size_t pages = (end - begin) / page;
  ASSERT_GT(pages, 50u);
  void* const first = reinterpret_cast<void*>(begin);
  if (::madvise(first, pages * page, MADV_DONTNEED) != 0) GTEST_SKIP() << "no madvise";
  std::vector<unsigned char> resident(pages);
  auto count = [&] {
    if (::mincore(first, pages * page, resident.data()) != 0) return -1;
    int n = 0;
    for (unsigned char r : resident) n += r & 1;
    return n;
  };
  if (count() != 0) GTEST_SKIP() << "the pages given back still count";
  const Outcome outcome =
      run_data(cantilever("1 2 1 1 1", line("2 0 -1 0") + line("1 3 4 -2")));
  ASSERT_EQ(outcome.status, 0);
  EXPECT_LE(count(), 6) << "of " << pages << " pages";
}

}  // namespace
