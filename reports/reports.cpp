#include "reports/reports.h"

namespace pframe {

void report_displacements(Store&) {}
void report_forces(Store&) {}
void end_forces(Store&, int) {}

}  // namespace pframe
