#include "driver/phases.h"

namespace pframe {

void input_phase(Store&) {}

}  // namespace pframe
