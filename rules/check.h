// The checker's whole work on one data file: the analysis program's own
// reading and run of it, watched, and every finding placed at its byte.
// Prints nothing and writes no file, so that every companion can call it.
#pragma once

#include <string>
#include <vector>

#include "frame/analysis.h"
#include "rules/findings.h"
#include "rules/frame_checks.h"
#include "rules/input_checks.h"

namespace audit {

struct FileCheck {
  std::string path;
  bool opened = false;  // false: one cannot-open finding, nothing else
  Analysis analysis;
  Places places;
  std::vector<Finding> findings;  // sorted by place
};

FileCheck check_file(const std::string& path);

// Findings of a severity.
int count(const FileCheck& check, Severity severity);

}  // namespace audit
