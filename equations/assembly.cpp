#include "equations/equations.h"

namespace pframe {

void assemble(Store&) {}

}  // namespace pframe
