// The analysis program's own run of a data file, silent, and what the
// companions keep of it.
#pragma once

#include <sys/types.h>

#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "frame/mechanics.h"
#include "recio/recio.h"

namespace audit {

// What stands at a name, enough to tell it was replaced or written since:
// the device and inode, the size and the times of its last change. Known
// for a plain file only.
struct FileIdentity {
  bool known = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{}, changed{};
  bool operator==(const FileIdentity& o) const;
};
FileIdentity identity_of(const std::string& path);
FileIdentity identity_of(int fd);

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
  // The data file as it stood before its first reading. `changed`: it was
  // replaced or written while it was read, so the two readings (the
  // solution's and the model's) may be of two files: nothing made of them
  // may be used.
  FileIdentity read;
  bool changed = false;
};

// Why the results of a file that changed while it was read are not used.
inline constexpr const char* kChangedWhileRead =
    "the data file changed while it was read (replaced or written meanwhile): "
    "its results are not used; run again once it stays as it is";

// For the tests: called with the data file's name between the solution's
// reading and the model's, so that a test can replace the file in between
// (nullptr: none; the programs set none).
void pause_between_readings(std::function<void(const std::string& path)> pause);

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
