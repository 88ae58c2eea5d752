// The manifest beside the CSV tables: what each table is and which run
// wrote it, with the SHA-256 of the bytes written. A table carries no mark
// of its own (its first line is its header, for a spreadsheet), so the
// manifest is how the program knows a table it may replace: one whose
// bytes are still those it recorded. A table edited since is the user's
// and is never replaced.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "combine/report.h"

namespace combine {

inline constexpr const char* kManifestFile = "manifest.json";

// The manifest of `tables`, written by a run of `plan_path` (its bytes
// `plan_bytes`) whose cases' data files are `case_files`.
std::string manifest_text(const std::string& plan_path, const std::string& plan_bytes,
                          const std::vector<std::string>& case_files,
                          const std::vector<CsvTable>& tables);

// The SHA-256 of each table the manifest at `path` records, by file name;
// empty where there is no manifest of pframe-combine there.
std::map<std::string, std::string> recorded_tables(const std::string& path);

// What a table holds, in words.
std::string table_words(const std::string& file);

}  // namespace combine
