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
  // With CheckOptions::leave_buckling, the near-buckling rule where it is
  // still to be applied (add_buckling).
  BucklingLeft buckling;
};

struct CheckOptions {
  // The near-buckling rule left for add_buckling, which a caller of many
  // checks may apply on threads of its own, where the checks run in
  // processes side by side: the findings are the same.
  bool leave_buckling = false;
};

FileCheck check_file(const std::string& path, const CheckOptions& options = {});

// Applies the near-buckling rule that check_file left, its finding among the
// others in their order, as check_file would have placed it.
void add_buckling(FileCheck& check);

// Findings of a severity.
int count(const FileCheck& check, Severity severity);

}  // namespace audit
