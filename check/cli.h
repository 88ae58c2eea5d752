// pframe-check as a function of its words, so that a test drives the whole
// program in-process: what it writes to standard output and to standard
// error, and its exit status.
#pragma once

#include <string>
#include <vector>

#include "rules/check.h"

namespace check {

// words: the command line after the program name. Returns the exit status:
// 0 no file has an error, 1 one has, 2 a usage error.
int run(const std::vector<std::string>& words, std::string& out,
        std::string& err);

// The printers: they only lay findings out.
std::string text_lines(const audit::FileCheck& check);
std::string json_lines(const audit::FileCheck& check);
// "FILE: 2 errors, 1 warning"
std::string summary_line(const audit::FileCheck& check);

std::string help_text();

}  // namespace check
