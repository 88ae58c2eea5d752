#include "equations/equations.h"

namespace pframe {

void load_vector(Store&) {}

}  // namespace pframe
