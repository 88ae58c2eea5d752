// The one fault of a run: composed where it is raised, written by run().
#pragma once

#include <cstddef>

#include "recio/recio.h"

namespace recio::detail {

// A fault is thrown as the Fault that run() reports (recio.h).
using RunFault = Fault;

// What the unit layer knows of a unit, for the message and the locator.
const char* unit_name(int unit, std::size_t& length);
int unit_record(int unit);

// Lays out the report into `out` (at most kReportMax bytes); returns length.
inline constexpr std::size_t kReportMax = 256;
std::size_t lay_out_report(const RunFault& fault, char* out);

}  // namespace recio::detail
