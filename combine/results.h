// Everything the report shows, worked out once from a loaded study: each
// combination's tables and trust, each envelope, and the data files that
// --data may write.
#pragma once

#include <memory>
#include "files/units.h"

#include <functional>
#include <string>
#include <vector>

#include "combine/envelope.h"
#include "combine/stability.h"
#include "combine/superpose.h"
#include "files/name_map.h"
#include "files/units.h"

namespace combine {

// A combination as a pframe data file of its factored loads, or why there
// is none.
struct DataExport {
  int combination = 0;  // into Results::combinations
  std::string file;     // NAME.DAT
  bool written = false; // the text below is the file
  std::string why;      // where not written
  std::string text;
};

struct Results {
  const Study* study = nullptr;
  std::vector<Combination> combinations;
  std::vector<Tables> tables;
  std::vector<Trust> trust;
  std::vector<Envelope> envelopes;  // as the file names them, else one of all
  std::vector<DataExport> exports;  // one per combination
  std::string data_folder;  // where --data writes them; empty: it does not
  std::vector<Stability> stability;  // one per combination
  // With --second-order, one per combination; empty without.
  std::vector<SecondOrderAnswer> second_order;
  // With --second-order, the envelopes of the combinations answered to
  // second order, each named as its first-order envelope with " second
  // order": results of a study whose cases are those answers, one a
  // combination, each taken once. Null without, or where none is answered.
  std::shared_ptr<const Study> second_study;
  std::shared_ptr<const struct Results> second;
  // The model's names of joints and members (--map), labelled beside their
  // numbers; empty without a map.
  audit::NameMap names;
  audit::Units units;       // as declared; undeclared: the data files' own
};

// The name of the envelope of every combination, where the file names none.
inline constexpr const char* kEveryCombination = "ALL";

// The combinations and the members of each envelope are worked out on up
// to `threads` threads; the results do not depend on their number.
// `data_texts`: each DataExport's text is made (for --data); without it
// only whether it would be written, and why not.
// `beside`: work that needs the finished envelopes and the names but no
// critical load factor (the text report's pieces), done on the threads that
// the last factors leave idle: start(results) once every envelope is
// finished, giving how many pieces; then piece(results, k) for each, on any
// thread, beside the factors still being found (it reads only the study,
// the combinations, the envelopes and the names).
struct Beside {
  std::function<std::size_t(const Results&)> start;
  std::function<void(const Results&, std::size_t)> piece;
};
Results compute(const Study& study, int threads = 1, bool data_texts = true,
                audit::NameMap names = {}, const Beside* beside = nullptr);

// Each combination's second-order answer, into results.second_order, and
// the envelopes of those answered, into results.second. Along a member the
// envelopes' values stand in equilibrium with the second-order end forces
// and the member's loads, on the member's axis: the moments of the axial
// force on the member's own bow between its ends are left out there.
void add_second_order(Results& results, int threads = 1);

// The findings that the results give: a combination that keeps fewer than
// three significant digits, at its line of the combination file.
std::vector<FileFinding> result_findings(const Results& results);

// NAME.DAT for a combination, or why pframe could not take the name: from
// its command line (`pframe NAME.DAT NAME.OUT`, 80 characters at most),
// each name of at most kLongestDataFile characters.
inline constexpr std::size_t kLongestDataFile = 39;
bool data_file_name(const std::string& combination, std::string& file,
                    std::string& why);

}  // namespace combine
