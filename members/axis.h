// The steps that give a member's length, shared by the geometry and the
// member loads (which need the length but not the direction).
#pragma once

#include <cstdint>

#include "model/store.h"

namespace pframe {

// DX, DY and XL of member M, each rounded when stored; the sum of squares is
// rounded before the root.
void member_axis(const std::int32_t& M, const MNTab& MN, const JointReals& X,
                 const JointReals& Y, float& DX, float& DY, float& XL);

}  // namespace pframe
