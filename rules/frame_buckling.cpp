// A load case near the load that buckles its frame: the elastic critical
// load factor of the case's first-order axial forces, in double precision.
#include <optional>
#include <string>
#include <utility>

#include "frame/stability.h"
#include "rules/frame_rules.h"

namespace audit {

std::optional<Finding> buckling_finding(const Frame& frame,
                                        const std::vector<Six>& reference_printed,
                                        const std::vector<Location>& member_ends) {
  const CriticalLoad k = critical_load(frame, axial_forces(frame, reference_printed));
  const std::string warning = stability_warning(k);
  if (warning.empty()) return std::nullopt;
  // At the member that buckles most, the one a designer stiffens first.
  const int member = k.within_member > 0       ? k.within_member
                     : !k.members.empty() ? k.members.front().member
                                          : 0;
  std::string message = warning;
  if (member > 0)
    message += "; member " + std::to_string(member) +
               (k.within_member > 0 ? " buckles between its joints"
                                    : " buckles most");
  return Finding{&rule(RuleId::kNearBuckling), 0,
                 member > 0 ? place(member_ends, member) : Location{}, message};
}

namespace frame_rules {

void near_buckling(const FrameCase& c, std::vector<Finding>& out) {
  const Solution& exact = c.exact();
  if (!exact.solved) return;
  if (std::optional<Finding> f =
          buckling_finding(c.frame, exact.printed, c.places.member_ends))
    out.push_back(std::move(*f));
}

}  // namespace frame_rules

}  // namespace audit
