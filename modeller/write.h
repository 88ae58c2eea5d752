// The texts pframe-model writes: a pframe data file per case, the
// combination file of pframe-combine, and the map from names to pframe's
// numbers. Each carries the mark that lets a later run replace it.
#pragma once

#include <string>
#include <string_view>

#include "modeller/build.h"
#include "modeller/model.h"

namespace modeller {

// The words every file written starts its first line's comment with.
inline constexpr std::string_view kMark = "written by pframe-model";

// Whether `head`, a file's first bytes, is one that pframe-model wrote:
// its first line carries the mark.
bool made_by_us(std::string_view head);

// The shortest text that pframe's reader makes the same REAL of.
std::string real_text(float value);

// Files of a model read from `source` (its name as given).
struct FileNames {
  std::string base;                // the model's name without its ending
  std::vector<std::string> cases;  // BASE-CASE.dat, by case
  std::string combination, map;    // BASE.combo, BASE.map
};
FileNames file_names(const Model& model, const std::string& source);

// Case `k`: groups 1 to 8, CR LF line ends; the case's name, title and the
// units after the counts, where pframe skips them.
std::string data_file_text(const Model& model, const Built& built, std::size_t k,
                           const std::string& source);

// The cases (a patterned case with a unit for each loaded member, named by
// the member), the combinations and the envelopes.
std::string combination_text(const Model& model, const Built& built, const FileNames& names,
                             const std::string& source);

// One line a name:
//   joint NAME NUMBER...    its joint, then those its hinged member ends have
//   member NAME NUMBER...   its pieces from end i
//   case NAME FILE
// after the units and the profile.
std::string map_text(const Model& model, const Built& built, const FileNames& names,
                     const std::string& source);

}  // namespace modeller
