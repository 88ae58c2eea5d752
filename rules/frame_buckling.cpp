// A load case near the load that buckles its frame: the elastic critical
// load factor of the case's first-order axial forces, in double precision.
#include <string>

#include "frame/stability.h"
#include "rules/frame_rules.h"

namespace audit::frame_rules {

void near_buckling(const FrameCase& c, std::vector<Finding>& out) {
  const Solution& exact = c.exact();
  if (!exact.solved) return;
  const CriticalLoad k = critical_load(c.frame, axial_forces(c.frame, exact.printed));
  const std::string warning = stability_warning(k);
  if (warning.empty()) return;
  // At the member that buckles most, the one a designer stiffens first.
  const int member = k.within_member > 0       ? k.within_member
                     : !k.members.empty() ? k.members.front().member
                                          : 0;
  std::string message = warning;
  if (member > 0)
    message += "; member " + std::to_string(member) +
               (k.within_member > 0 ? " buckles between its joints"
                                    : " buckles most");
  out.push_back({&rule(RuleId::kNearBuckling), 0,
                 member > 0 ? place(c.places.member_ends, member) : Location{},
                 message});
}

}  // namespace audit::frame_rules
