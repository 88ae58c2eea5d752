// The one fault of a run: composed where it is raised, written by run().
#pragma once

#include <cstddef>

namespace recio::detail {

struct RunFault {
  char message[96];   // the "? Error: " line's text, at most 78 characters
  std::size_t message_length;
  int code;
  int error_class;    // 0: no Status field
  bool locator;       // whether the "PC =" line follows
  unsigned fields[5];
};

// What the unit layer knows of a unit, for the message and the locator.
const char* unit_name(int unit, std::size_t& length);
int unit_record(int unit);

// Lays out the report into `out` (at most kReportMax bytes); returns length.
inline constexpr std::size_t kReportMax = 256;
std::size_t lay_out_report(const RunFault& fault, char* out);

}  // namespace recio::detail
