// One frame in every case: a combination adds the cases' values joint by
// joint and member by member, which means something only where every case
// holds the same joints, members, supports, sections and places. The first
// value in which a case's frame differs is told at its place in both files.
#pragma once

#include <optional>
#include <string>

#include "combine/study.h"
#include "frame/frame_model.h"

namespace combine {

// The finding on case `b` (its data file read as `b_frame`) where its frame
// is not case `a`'s (`a_frame`): MI, MJ and groups 2 to 5 compared value by
// value in the order the file gives them, REALs as read (3 and 3.0 are one
// value). None where they are the same frame.
std::optional<FileFinding> frame_difference(const Case& a,
                                            const audit::Frame& a_frame,
                                            const Case& b,
                                            const audit::Frame& b_frame);

}  // namespace combine
