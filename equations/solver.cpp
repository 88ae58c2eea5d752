#include "equations/equations.h"

namespace pframe {

void solve(Store&) {}

}  // namespace pframe
