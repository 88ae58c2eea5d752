// pframe-model as a function of its words, so that a test drives the whole
// program in-process: what it writes to standard output and to standard
// error, and its exit status.
#pragma once

#include <string>
#include <vector>

namespace modeller {

// words: the command line after the program name. Returns the exit status:
// 0 written (and every data file clean under the checker), 1 a finding of
// error in the model or in a file written, or a file that cannot be
// written, 2 a usage error or an output it will not replace (nothing
// written).
int run(const std::vector<std::string>& words, std::string& out, std::string& err);

std::string help_text();

}  // namespace modeller
