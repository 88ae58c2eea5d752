// The results of the loading's jobs as bytes: a job may run in a worker
// process (parallel.h), and what it found comes back through a pipe. A
// case's check and a unit's run, each encoded by the job and decoded by the
// loader; a decoding that fails is a result that did not come back whole,
// and the loader does the job again itself.
#pragma once

#include <optional>
#include <string>

#include "frame/analysis.h"
#include "rules/check.h"

namespace combine {

// A case's check: what the loading needs of audit::check_file (whether the
// file opened, its findings, its analysis with its frame and tables, and the
// near-buckling rule where it was left for the loader).
std::string encode_check(const audit::FileCheck& check);
bool decode_check(const std::string& bytes, audit::FileCheck& check);

// The near-buckling finding that a case's check left (audit::add_buckling's),
// or none.
std::string encode_buckling(const std::optional<audit::Finding>& finding);
bool decode_buckling(const std::string& bytes, std::optional<audit::Finding>& finding);

// A unit's run: its status, the report's code and text, its tables.
std::string encode_run(const audit::Analysis& run);
bool decode_run(const std::string& bytes, audit::Analysis& run);

}  // namespace combine
