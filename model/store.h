// The model store: every array and shared value of a run, with fixed
// capacities. Subscripts are 1-based, as the printed labels show; two-subscript
// tables keep the first subscript fastest, the order in which the data file
// lists them and the echo prints them.
#pragma once

#include <cstdint>
#include <cstdlib>

namespace pframe {

// Capacities: the largest frame whose echo and result tables still print
// every number in its field.
inline constexpr int MAXMEM = 99;   // members: numbered in I2 in the end-force table
inline constexpr int MAXJNT = 99;   // joints: a loaded joint's number in F4.1 in
                                    // the joint-load echo (99.0; 100.0 needs 5)
inline constexpr int MAXEQ = 297;   // equations: three a joint, numbered in
                                    // I3 in the "R(" and "N=" lines
inline constexpr int MAXK = 44253;  // stored entries of the skyline: the full
                                    // upper triangle of MAXEQ equations
inline constexpr int MAXP1 = 999;   // joint-load records: PJ in I3 in the counts echo
inline constexpr int MAXP2 = 999;   // member-load records: PN in I3 likewise
inline constexpr int MAXFF = 999;   // rows of fixed-end forces: PI in I3 likewise;
                                    // at most one row a member-load record

// No data can outgrow the equations or the skyline: three unknowns a joint
// fill MAXEQ exactly, and K holds every profile of MAXEQ equations. The
// refusals of too many equations and of too long a skyline stay as guards of
// the store against a change of these numbers, reached by no data file.
static_assert(MAXEQ == 3 * MAXJNT, "numbering cannot pass MAXEQ (1304)");
static_assert(MAXK == MAXEQ * (MAXEQ + 1) / 2, "no profile outgrows K (1308)");
static_assert(MAXFF >= MAXP2, "member-load records fill at most a row each");

// Units.
inline constexpr int UNIT_CONSOLE = 0;
inline constexpr int UNIT_DATA = 20;
inline constexpr int UNIT_RESULT = 21;

// Phases of a run, as the report's locator shows them.
enum Phase : int {
  PHASE_DIALOGUE = 1,
  PHASE_TITLE = 2,
  PHASE_INPUT = 3,
  PHASE_NUMBERING = 4,
  PHASE_PROFILE = 5,
  PHASE_ASSEMBLY = 6,
  PHASE_LOADS = 7,
  PHASE_SOLVER = 8,
  PHASE_DISPLACEMENTS = 9,
  PHASE_FORCES = 10,
  PHASE_END = 11,
};

// A subscript outside the capacity is a defect of the program, never of the
// data: the input checks keep every subscript in range.
[[noreturn]] inline void subscript_fault() { std::abort(); }

// One subscript, 1..N.
template <typename T, int N>
struct Vec {
  T v[N];
  T& operator()(int i) {
    if (i < 1 || i > N) subscript_fault();
    return v[i - 1];
  }
  const T& operator()(int i) const {
    if (i < 1 || i > N) subscript_fault();
    return v[i - 1];
  }
};

// Two subscripts (r = 1..R fastest, c = 1..C).
template <typename T, int R, int C>
struct Tab {
  T v[C][R];
  T& operator()(int r, int c) {
    if (r < 1 || r > R || c < 1 || c > C) subscript_fault();
    return v[c - 1][r - 1];
  }
  const T& operator()(int r, int c) const {
    if (r < 1 || r > R || c < 1 || c > C) subscript_fault();
    return v[c - 1][r - 1];
  }
};

using Mat6 = Tab<float, 6, 6>;   // KM, T, W: element (r,c), column by column
using Vec6 = Vec<float, 6>;      // FM, D, DL
using IVec6 = Vec<std::int32_t, 6>;  // LV
using MNTab = Tab<std::int32_t, 2, MAXMEM>;
using RTab = Tab<std::int32_t, 3, MAXJNT>;
using JointReals = Vec<float, MAXJNT>;
using MemberReals = Vec<float, MAXMEM>;
using P1Tab = Tab<float, 4, MAXP1>;
using P2Tab = Tab<float, 4, MAXP2>;
using FFTab = Tab<float, 7, MAXFF>;

struct Store {
  // Control counts, in the order of the data file.
  std::int32_t MI, MJ, PI, PJ, PN;

  // The model as read.
  MNTab MN;        // MN(e,m): joint at end e (1 = i, 2 = j) of member m
  RTab R;          // R(j,i): restraint code, then equation number
  JointReals X, Y;
  MemberReals EA, EI;
  P1Tab P1;        // joint number (as REAL), force x, force y, moment
  P2Tab P2;        // member number, type code (as REAL), two values

  // The global equations.
  Vec<std::int32_t, MAXEQ> A;  // column heights, then diagonal addresses
  Vec<float, MAXK> K;          // skyline of the stiffness, then its factors
  Vec<float, MAXEQ> P;         // loads, then displacements
  FFTab FF;                    // fixed-end forces in local axes; FF(7,row) member

  // One member at a time.
  Mat6 KM, T, W;
  IVec6 LV;
  Vec6 FM, D, DL;

  std::int32_t N, MAX;
  float XL, CA, SA;
  std::int32_t NROW, MPREV;

  char DFILE[12], RFILE[12];
};

// The one store of the program.
extern Store S;

// Every entry back to zero, as at program start: the whole store.
void clear_store();

// What a run reads before it writes, back to zero, in two steps, so that a
// run touches only the pages of the store it uses and still meets the
// zeros of a fresh start wherever it reads what it did not write (a value
// the data file leaves null, a fixed-end row no member load fills):
//   clear_run     before the run: the counts, the names, the scalars and
//                 the one-member arrays; the tables are left as they are;
//   clear_tables  once group 1 is read and its counts are inside the
//                 capacities: MN, EA, EI over MI members; R, X, Y over MJ
//                 joints; P1 over PJ, P2 over PN records; FF over PI rows.
// The phases clear the rest as they come to it: the numbering A(1..N), the
// profile K(1..A(N)), the load vector P(1..N).
void clear_run(Store& s);
void clear_tables(Store& s);

}  // namespace pframe
