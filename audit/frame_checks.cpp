#include "audit/frame_checks.h"

namespace audit {

std::vector<Finding> frame_findings(const Analysis&, const Places&) {
  return {};
}

}  // namespace audit
