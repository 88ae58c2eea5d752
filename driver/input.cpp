// The input phase: groups 1 to 7 of the data file into the store, each group
// echoed to the result file right after its read. Data outside the model is
// refused right after the echo of the group that holds it, so that nothing is
// stored past a capacity and no later phase meets a number it cannot resolve.
#include <charconv>
#include <cstdint>
#include <string>

#include "driver/phases.h"
#include "model/refusals.h"
#include "recio/wide.h"

namespace pframe {

namespace {

using recio::Wide;

[[noreturn]] void refuse(int code, const std::string& message) {
  recio::reject(code, message, UNIT_DATA);
}

std::string text(std::int32_t value) { return std::to_string(value); }

// A REAL as read, in its shortest exact form (3.7, 0.5, 1e+10): the fewest
// characters that name the float by correct rounding. It stands in the
// run's own report of a refusal, whose bytes are settled; so it is not the
// companions' writer (recio/real_text.h), which writes one float (bits
// 0x15ae43fd, here 7.038531e-26) a digit longer so that this program's
// reader reads it back.
std::string text(float value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// Every later subscript of the store rests on these counts.
void check_count(std::int32_t count, const CountRow& row) {
  if (!count_outside(count, row.capacity)) return;
  refuse(kCountOutside, text(count) + " " + row.words +
                            (count < 0 ? ", at least 0"
                                       : ", at most " + text(row.capacity)));
}

void check_counts(const Store& s) {
  const std::int32_t counts[5] = {s.MI, s.MJ, s.PI, s.PJ, s.PN};
  for (int k = 0; k < 5; ++k) check_count(counts[k], kCounts[k]);
}

void check_restraints(const Store& s) {
  for (int i = 1; i <= s.MJ; ++i) {
    for (int j = 1; j <= 3; ++j) {
      const std::int32_t c = s.R(j, i);
      const RestraintFault fault = restraint_outside(c, i, s.MJ);
      if (fault == RestraintFault::kNone) continue;
      // The message is composed only when it is needed: a run allocates nothing.
      std::string why;
      switch (fault) {
        case RestraintFault::kNone: break;
        case RestraintFault::kBelowZero: why = ", below 0"; break;
        case RestraintFault::kAboveMJ: why = ", above MJ = " + text(s.MJ); break;
        case RestraintFault::kItself: why = " names the joint itself"; break;
        case RestraintFault::kLater: why = " names a later joint"; break;
      }
      refuse(kRestraintOutside,
             "restraint code " + text(c) + " at joint " + text(i) + why);
    }
  }
}

void check_member_ends(const Store& s) {
  for (int m = 1; m <= s.MI; ++m) {
    for (int e = 1; e <= 2; ++e) {
      const std::int32_t joint = s.MN(e, m);
      if (member_end_outside(joint, s.MJ))
        refuse(kMemberEndOutside, "member " + text(m) + " end " +
                                      (e == 1 ? "i" : "j") + ": joint " +
                                      text(joint) + ", outside 1.." +
                                      text(s.MJ));
    }
  }
}

void check_joint_loads(const Store& s) {
  for (int r = 1; r <= s.PJ; ++r) {
    if (!names_one_of(s.P1(1, r), s.MJ))
      refuse(kLoadedJointOutside, "joint-load record " + text(r) + ": joint " +
                                      text(s.P1(1, r)) + ", outside 1.." +
                                      text(s.MJ));
  }
}

void check_member_loads(const Store& s) {
  for (int r = 1; r <= s.PN; ++r) {
    if (!names_one_of(s.P2(1, r), s.MI))
      refuse(kLoadedMemberOutside, "member-load record " + text(r) +
                                       ": member " + text(s.P2(1, r)) +
                                       ", outside 1.." + text(s.MI));
  }
}

// Later phases use rows 1..PI, so PI must count exactly the rows the member
// loads fill.
void check_fixed_end_rows(const Store& s) {
  // In range: the member numbers have passed check_member_loads.
  const std::int32_t rows = fixed_end_rows(
      s.PN, [&](std::int32_t r) { return recio::to_integer(Wide(s.P2(1, r))); });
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
  // A value the file leaves null keeps what the store holds: the tables
  // read as zero over the counts, as at program start.
  clear_tables(s);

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
