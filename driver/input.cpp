// The input phase: groups 1 to 7 of the data file into the store, each group
// echoed to the result file right after its read. Data outside the model is
// refused right after the echo of the group that holds it, so that nothing is
// stored past a capacity and no later phase meets a number it cannot resolve.
#include <charconv>
#include <cstdint>
#include <string>

#include "driver/phases.h"
#include "recio/wide.h"

namespace pframe {

namespace {

using recio::Wide;

[[noreturn]] void refuse(int code, const std::string& message) {
  recio::reject(code, message, UNIT_DATA);
}

std::string text(std::int32_t value) { return std::to_string(value); }

// A REAL as read, in its shortest exact form (3.7, 0.5, 1e+10).
std::string text(float value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// Every later subscript of the store rests on these counts.
constexpr int kCountOutside = 1301;

void check_count(std::int32_t count, int capacity, const char* what) {
  if (count > capacity)
    refuse(kCountOutside,
           text(count) + " " + what + ", at most " + text(capacity));
  if (count < 0) refuse(kCountOutside, text(count) + " " + what + ", at least 0");
}

void check_counts(const Store& s) {
  check_count(s.MI, MAXMEM, "members");
  check_count(s.MJ, MAXJNT, "joints");
  check_count(s.PI, MAXFF, "fixed-end rows");
  check_count(s.PJ, MAXP1, "joint loads");
  check_count(s.PN, MAXP2, "member loads");
}

// Numbering resolves a code c > 1 through the entry of joint c, which must
// already hold its equation number: only earlier joints qualify.
constexpr int kRestraintOutside = 1302;

void check_restraints(const Store& s) {
  for (int i = 1; i <= s.MJ; ++i) {
    for (int j = 1; j <= 3; ++j) {
      const std::int32_t c = s.R(j, i);
      // The message is composed only when it is needed: a run allocates nothing.
      const auto refuse_code = [&](const std::string& why) {
        refuse(kRestraintOutside, "restraint code " + text(c) + " at joint " + text(i) + why);
      };
      if (c < 0) refuse_code(", below 0");
      if (c > s.MJ) refuse_code(", above MJ = " + text(s.MJ));
      if (c >= 2 && c == i) refuse_code(" names the joint itself");
      if (c > i) refuse_code(" names a later joint");
    }
  }
}

constexpr int kMemberEndOutside = 1303;

void check_member_ends(const Store& s) {
  for (int m = 1; m <= s.MI; ++m) {
    for (int e = 1; e <= 2; ++e) {
      const std::int32_t joint = s.MN(e, m);
      if (joint < 1 || joint > s.MJ)
        refuse(kMemberEndOutside, "member " + text(m) + " end " +
                                      (e == 1 ? "i" : "j") + ": joint " +
                                      text(joint) + ", outside 1.." +
                                      text(s.MJ));
    }
  }
}

// Whether a number held as a REAL names one of 1..count once truncated toward
// zero. Compared as a REAL, so that a value beyond the INTEGER range is simply
// outside (and a NaN fails every comparison).
bool names_one_of(float number, std::int32_t count) {
  return Wide(number) >= 1 && Wide(number) < Wide(count) + 1;
}

constexpr int kLoadedJointOutside = 1305;

void check_joint_loads(const Store& s) {
  for (int r = 1; r <= s.PJ; ++r) {
    if (!names_one_of(s.P1(1, r), s.MJ))
      refuse(kLoadedJointOutside, "joint-load record " + text(r) + ": joint " +
                                      text(s.P1(1, r)) + ", outside 1.." +
                                      text(s.MJ));
  }
}

constexpr int kLoadedMemberOutside = 1306;

void check_member_loads(const Store& s) {
  for (int r = 1; r <= s.PN; ++r) {
    if (!names_one_of(s.P2(1, r), s.MI))
      refuse(kLoadedMemberOutside, "member-load record " + text(r) +
                                       ": member " + text(s.P2(1, r)) +
                                       ", outside 1.." + text(s.MI));
  }
}

// The member loads fill one fixed-end row per run of consecutive records of
// one member; later phases use rows 1..PI, so PI must count exactly those.
constexpr int kRowsDiffer = 1307;

void check_fixed_end_rows(const Store& s) {
  std::int32_t rows = 0;
  std::int32_t previous = 0;  // members are numbered from 1
  for (int r = 1; r <= s.PN; ++r) {
    // In range: the member numbers have passed check_member_loads.
    const std::int32_t m = recio::to_integer(Wide(s.P2(1, r)));
    if (m != previous) ++rows;
    previous = m;
  }
  if (rows != s.PI)
    refuse(kRowsDiffer, "PI = " + text(s.PI) + ", but the member loads fill " +
                            text(rows) + (rows == 1 ? " row" : " rows"));
}

}  // namespace

void input_phase(Store& s) {
  recio::locate(PHASE_INPUT, 1);
  recio::read_begin(UNIT_DATA);
  recio::read_integer(s.MI);
  recio::read_integer(s.MJ);
  recio::read_integer(s.PI);
  recio::read_integer(s.PJ);
  recio::read_integer(s.PN);
  recio::read_end();
  recio::write_begin(
      UNIT_RESULT,
      "(1X,'MI=',I3,'  MJ=',I3,'  PI=',I3,'  PJ=',I3,'  PN=',I3)");
  recio::write_integer(s.MI);
  recio::write_integer(s.MJ);
  recio::write_integer(s.PI);
  recio::write_integer(s.PJ);
  recio::write_integer(s.PN);
  recio::write_end();
  check_counts(s);

  recio::locate(PHASE_INPUT, 2);
  recio::read_begin(UNIT_DATA);
  for (int i = 1; i <= s.MJ; ++i)
    for (int j = 1; j <= 3; ++j) recio::read_integer(s.R(j, i));
  recio::read_end();
  recio::write_begin(UNIT_RESULT, "(1X,'R(i,j)='/8X,50(/1X,12I6))");
  for (int i = 1; i <= s.MJ; ++i)
    for (int j = 1; j <= 3; ++j) recio::write_integer(s.R(j, i));
  recio::write_end();
  check_restraints(s);

  recio::locate(PHASE_INPUT, 3);
  recio::read_begin(UNIT_DATA);
  for (int m = 1; m <= s.MI; ++m)
    for (int e = 1; e <= 2; ++e) recio::read_integer(s.MN(e, m));
  recio::read_end();
  recio::write_begin(UNIT_RESULT, "(1X,'MN(i,j)='/8X,50(/1X,10I6))");
  for (int m = 1; m <= s.MI; ++m)
    for (int e = 1; e <= 2; ++e) recio::write_integer(s.MN(e, m));
  recio::write_end();
  check_member_ends(s);

  recio::locate(PHASE_INPUT, 4);
  recio::read_begin(UNIT_DATA);
  for (int i = 1; i <= s.MJ; ++i) {
    recio::read_real(s.X(i));
    recio::read_real(s.Y(i));
  }
  recio::read_end();
  recio::write_begin(UNIT_RESULT, "(1X,'X(i)--Y(i)='/1X,50(/1X,10F7.3))");
  for (int i = 1; i <= s.MJ; ++i) {
    recio::write_real(s.X(i));
    recio::write_real(s.Y(i));
  }
  recio::write_end();

  recio::locate(PHASE_INPUT, 5);
  recio::read_begin(UNIT_DATA);
  for (int m = 1; m <= s.MI; ++m) {
    recio::read_real(s.EA(m));
    recio::read_real(s.EI(m));
  }
  recio::read_end();
  recio::write_begin(UNIT_RESULT, "(1X,'EA(i)--EI(i)='/1X,50(/1X,6E12.3))");
  for (int m = 1; m <= s.MI; ++m) {
    recio::write_real(s.EA(m));
    recio::write_real(s.EI(m));
  }
  recio::write_end();

  if (s.PJ != 0) {
    recio::locate(PHASE_INPUT, 6);
    recio::read_begin(UNIT_DATA);
    for (int r = 1; r <= s.PJ; ++r)
      for (int k = 1; k <= 4; ++k) recio::read_real(s.P1(k, r));
    recio::read_end();
    recio::write_begin(UNIT_RESULT, "(1X,'P1(i,j)='/1X,50(/1X,F4.1,3E13.3))");
    for (int r = 1; r <= s.PJ; ++r)
      for (int k = 1; k <= 4; ++k) recio::write_real(s.P1(k, r));
    recio::write_end();
    check_joint_loads(s);
  }

  // The data file stays after group 7: the member loads read their extra
  // groups from there.
  if (s.PN != 0) {
    recio::locate(PHASE_INPUT, 7);
    recio::read_begin(UNIT_DATA);
    for (int r = 1; r <= s.PN; ++r)
      for (int k = 1; k <= 4; ++k) recio::read_real(s.P2(k, r));
    recio::read_end();
    recio::write_begin(UNIT_RESULT, "(1X,'P2(i,j)='/1X,50(/1X,F4.1,3E13.3))");
    for (int r = 1; r <= s.PN; ++r)
      for (int k = 1; k <= 4; ++k) recio::write_real(s.P2(k, r));
    recio::write_end();
    check_member_loads(s);
    check_fixed_end_rows(s);
  }
}

}  // namespace pframe
