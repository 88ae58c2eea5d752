// pframe-plot as a function of its words, so that a test drives the whole
// program in-process: its words go to the two descriptors it is given, its
// drawing to a file, and it returns what main needs for the exit status.
#pragma once

#include <unistd.h>

#include <string>
#include <vector>

namespace plot {

// What a run comes to: the exit status (0 the diagram is written; 1 the
// data cannot be analysed or drawn, or an output cannot be written; 2 a
// usage error or an output it will not replace), and the first failed write
// of its words to `out_fd` and to `err_fd` (an error number, 0 where every
// write went through), for recio::finish_streams. A failure whose message
// is already written leaves both 0.
struct Ending {
  int status = 0;
  int out_error = 0;
  int err_error = 0;
};

// words: the command line after the program name. The words of the run
// (pframe's report, the checker's findings, the report of the frame) are
// written to `out_fd` as they come, or to `err_fd` where the drawing goes
// to standard output (-o -, which is the process's own standard output);
// messages of failure go to `err_fd`. The drawing is written for real.
Ending run(const std::vector<std::string>& words, int out_fd = STDOUT_FILENO,
           int err_fd = STDERR_FILENO);

std::string help_text();

}  // namespace plot
