#include "equations/equations.h"

namespace pframe {

void profile(Store&) {}

}  // namespace pframe
