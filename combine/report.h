// The report of a run, in three forms: text (the combinations' tables in
// pframe's own layout, then the envelopes), one JSON document, and CSV
// tables. They only lay the results out.
//
// Every form starts with its mark, by which the program knows a file it may
// replace (see marks.h).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "combine/results.h"

namespace combine {

// The pieces of the text are laid out on up to `threads` threads.
// The text report's pieces that need no critical load factor, made while
// the last factors are found (compute's `beside`): the envelopes' member
// tables and the first batch's patterned lists of units. The report reads
// them where `made` is true, and makes them itself where not.
struct TextPieces {
  bool made = false;
  std::vector<std::vector<std::string>> envelope_tables;  // [envelope][member]
  std::vector<std::array<std::string, 2>> unit_lines;     // [combination]
  int threads = 1;
};
// `pieces` must outlive the compute that it is handed to.
Beside text_pieces_beside(TextPieces& pieces);

std::string report_text(const Results& results, int threads = 1,
                        TextPieces* made = nullptr);

// `findings`: every finding of the run (warnings, since a run with errors
// has no results), kept in the document.
std::string report_json(const Results& results,
                        const std::vector<FileFinding>& findings);

struct CsvTable {
  std::string file;  // NAME.csv
  std::string text;
};
std::vector<CsvTable> report_csv(const Results& results);

// The names of the CSV tables, known before the results are.
const std::vector<std::string>& csv_files();

// pframe's two tables, as its result file has them (each record on a line
// of its own, LF ended): joint displacements NX, NY, NF and member end
// forces NI .. MJ, each value the REAL nearest to `pick` of its range.
std::string displacement_table(const Tables& tables, bool largest);
std::string force_table(const Tables& tables, bool largest);

}  // namespace combine
