// pframe-combine as a function of its words, so that a test drives the
// whole program in-process: what it writes to standard output and standard
// error, and its exit status. Files (-o, --csv, --svg, --data) are written
// for real.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace combine {

// words: the command line after the program name. Returns the exit status:
// 0 done; 1 a finding of error, a case pframe cannot solve, an output that
// cannot be written; 2 a bad command line, a file it will not replace.
// `pause_before_move`, for the tests: called with a file's path once it is
// written beside its place, before it is moved there (the program sets
// none).
int run(const std::vector<std::string>& words, std::string& out,
        std::string& err,
        const std::function<void(const std::string& path)>& pause_before_move = {});

std::string help_text();

// For the command line's own process, set before run(): what a run made (the
// cases, the combinations' tables, the report) is not let go piece by piece
// at its end but left to the process's exit, which takes the whole of it at
// once; for a large plan the frees are some milliseconds. A test that drives
// run() in-process leaves it unset, so that each run cleans up after itself.
void keep_until_exit();

}  // namespace combine
