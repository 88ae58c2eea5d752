// A sound pframe data file as a model file: each joint and member named by
// its number (J3, M2), one section a pair of EA and EI over a material of E 1
// (so that E A and E I are EA and EI exactly), a hinge wherever a joint
// stands on another and shares its x and y, the loads in the model's words
// with every value as read, and `numbering listed`, so that the model
// writes the frame back joint for joint where the file keeps each hinge's
// joints together.
#pragma once

#include <string>

#include "frame/mechanics.h"

namespace modeller {

// The model text, or false with `why` where the frame has what a model
// cannot say (codes that tie joints other than as a hinge, a hinge's joint
// that two members share). `source` names the file in the comment.
bool model_from_frame(const audit::Frame& frame, const std::string& source, std::string& text,
                      std::string& why);

}  // namespace modeller
