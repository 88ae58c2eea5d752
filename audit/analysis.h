// The analysis program's own run of a data file, silent, and what the
// companions keep of it.
#pragma once

#include <string>
#include <vector>

#include "audit/mechanics.h"

namespace audit {

struct Analysis {
  int status = 0;  // 0 solved, 1 a fault was reported
  // The whole data file was read (groups 1 to 8), so `frame` holds the model
  // even where a later phase faulted.
  bool complete = false;
  Frame frame;  // the model as read, member loads with their extra data
  std::vector<std::array<double, 3>> displacement;  // per joint, as printed
  std::vector<Six> printed;                         // per member, as printed
};

// Reads and solves `data_file` with the analysis program's reader and
// arithmetic. Its console trace goes nowhere; a fault's report goes to
// `report_fd`, exactly as the analysis program lays it out.
Analysis analyse(const std::string& data_file, int report_fd);

}  // namespace audit
