// The analysis program's own run of a data file, silent, and what the
// companions keep of it.
#pragma once

#include <string>
#include <vector>

#include "frame/mechanics.h"
#include "recio/recio.h"

namespace audit {

struct Analysis {
  int status = 0;  // 0 solved, 1 a fault was reported
  // The whole data file was read (groups 1 to 8), so `frame` holds the model
  // even where a later phase faulted. Otherwise `frame` is empty.
  bool complete = false;
  Frame frame;  // the model as read, member loads with their extra data
  // Where status is 0:
  std::vector<std::array<double, 3>> displacement;  // per joint, as printed
  std::vector<Six> printed;                         // per member, as printed
  // Where status is 1, the report: its code, the text of its "? Error: "
  // line, and from its locator line (0 where it has none) the phase and the
  // index within it (the group, member, record or equation).
  int code = 0;
  std::string message;
  int fault_phase = 0, fault_index = 0;
  // A fault of the solution: the first equation whose pivot is 0 (the
  // solver meets it while it reduces a later column, so fault_index may lie
  // beyond it); 0 where none is.
  int zero_pivot = 0;
};

// The report's message without the file part that the record layer adds to
// an input/output error (" in file NAME"): pframe's own words.
std::string own_words(const Analysis& analysis);

// Reads and solves `data_file` with the analysis program's reader and
// arithmetic. Its console trace goes nowhere; a fault's report goes to
// `report_fd` (none where it is -1), exactly as the analysis program lays it
// out. Where `observer` is given, it watches a second, reading-only pass over
// the data file (groups 1 to 8, with the same refusals of data outside the
// model), which stops where the analysis program's reading would.
Analysis analyse(const std::string& data_file, int report_fd,
                 recio::ReadObserver* observer = nullptr);

}  // namespace audit
