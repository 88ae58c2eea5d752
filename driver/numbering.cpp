#include "driver/phases.h"

namespace pframe {

void number_equations(Store&) {}

}  // namespace pframe
