// A program's standard streams at its start and at its end: what every
// program of the system does the same way where its words cannot be written.
#pragma once

#include <string>
#include <string_view>

namespace recio {

// First thing in main. A standard descriptor (0, 1 or 2) that is closed is
// held by one that refuses its direction, so that no file the program opens
// later takes its number and receives what is meant for the screen; a write
// to it (a read of standard input) fails with EBADF, as on the closed one.
// SIGPIPE is ignored from here on, so that a reader that goes away is a
// failed write that the program answers; how the signal was inherited is
// kept for the end.
void take_standard_streams();

// Whether SIGPIPE, as the program inherited it, would have ended it: its
// disposition was the default and it was not blocked. True where
// take_standard_streams was never called (a test calling a run).
bool broken_pipe_ends_program();

// Ends the program by SIGPIPE, silently, as a program that does not catch
// it ends when its reader goes away. Returns only where the signal cannot
// end it.
void end_by_broken_pipe();

// What failed writes to standard output and standard error come to, given
// their error numbers (0: every write went through). `broken_pipe`: every
// failure is a reader gone and SIGPIPE would have ended the program, which
// is then ended by it, saying nothing. Otherwise `line` is the one line for
// standard error ("PROGRAM: cannot write the standard output: REASON"),
// empty where standard output was written or standard error cannot be.
struct StreamVerdict {
  bool failed = false;
  bool broken_pipe = false;
  std::string line;
};
StreamVerdict judge_streams(const char* program, int out_error, int err_error);

// Writes the whole text to `fd`; returns 0 or the error number of the
// failure.
int write_all(int fd, std::string_view text);

// The end of a companion's main: writes the verdict's line to standard
// error, ends the program by SIGPIPE where the verdict says so, and returns
// the exit status: `status`, or 1 where writing failed and it was 0.
int finish_streams(const char* program, int status, int out_error,
                   int err_error);

}  // namespace recio
