// pframe data files written from a frame and its loads: the private file of
// one unit of a patterned case, and the file of a combination that --data
// writes for pframe itself to run.
//
// Every REAL is written in its shortest text that pframe's reader turns
// back into the same single-precision value (recio/real_text.h), so the
// file holds exactly the values given. Lines end
// with CR LF; each group starts on a line of its own.
#pragma once

#include <string>
#include <vector>

#include "frame/frame_model.h"
#include "frame/mechanics.h"

namespace combine {

// The loads of one data file, values as the REALs pframe will read.
struct Loads {
  std::vector<audit::JointLoad> joint_loads;
  std::vector<audit::MemberLoad> member_loads;  // in record order
};

// What does not fit pframe's store, in words ("101 member-load records, at
// most 100"); empty where everything fits.
std::string beyond_store(const audit::Frame& frame, const Loads& loads);

// The data file of `frame`'s joints and members (its own loads are not
// used) with `loads`; `comment` follows the counts on the first line (a word
// first, so that the reader and the checker take it for a comment). PI is
// counted from the member-load records as they stand.
std::string data_file_text(const audit::Frame& frame, const Loads& loads,
                           const std::string& comment);

// The same, with groups 2 to 5 given as frame_groups_text(frame) gives
// them: the text of the joints and members, the same in every file of one
// frame, written once for all of them.
std::string frame_groups_text(const audit::Frame& frame);
std::string data_file_text(const audit::Frame& frame, const std::string& groups,
                           const Loads& loads, const std::string& comment);

// Whether `value` (a double) is a REAL: finite and within the single range
// once rounded. `real` receives it rounded to nearest.
bool to_real(double value, float& real);

}  // namespace combine
