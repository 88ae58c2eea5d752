#include "reports/reports.h"

namespace pframe {

void report_displacements(Store&) {}
void report_forces(Store&) {}

}  // namespace pframe
