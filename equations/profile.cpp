// The skyline profile: column heights from the members' location vectors,
// turned into the diagonal addresses A; K is cleared over the profile.
#include <cstdint>
#include <string>

#include "equations/equations.h"
#include "equations/skyline.h"
#include "members/members.h"
#include "model/refusals.h"
#include "recio/recio.h"

namespace pframe {

void profile(Store& s) {
  // Height pass: a column's height only grows, to reach the smallest
  // equation that shares a member with it.
  for (int m = 1; m <= s.MI; ++m) {
    recio::locate(PHASE_PROFILE, m);
    LOCVEC(m, s.MN, s.R, s.LV);
    for (int i = 1; i <= 6; ++i) {
      const std::int32_t l1 = s.LV(i);
      if (l1 == 0) continue;
      for (int j = 1; j <= 6; ++j) {
        const std::int32_t l2 = s.LV(j);
        if (l2 == 0 || l2 > l1) continue;
        if (s.A(l1) < l1 - l2 + 1) s.A(l1) = l1 - l2 + 1;
      }
    }
  }

  // Column 1 has only its diagonal, even when no member touches it.
  recio::locate(PHASE_PROFILE, 0);
  s.A(1) = 1;
  for (int c = 2; c <= s.N; ++c) {
    if (s.MAX < s.A(c)) s.MAX = s.A(c);
    s.A(c) = s.A(c - 1) + s.A(c);
  }
  // Each height is at most N <= MAXEQ, so the sum cannot overflow.
  const std::int32_t entries = skyline::length(s);
  if (skyline_too_large(entries))
    recio::reject(kSkylineTooLarge,
                  "skyline of " + std::to_string(entries) +
                      " entries, at most " + std::to_string(MAXK),
                  UNIT_DATA);

  recio::write_begin(UNIT_CONSOLE, "(1X,4('A(',I3,')=',I3,2X))");
  for (int c = 1; c <= s.N; ++c) {
    recio::write_integer(c);
    recio::write_integer(s.A(c));
  }
  recio::write_end();
  recio::write_begin(UNIT_CONSOLE, "(4X,'MAX=',I3)");
  recio::write_integer(s.MAX);
  recio::write_end();

  for (int q = 1; q <= entries; ++q) s.K(q) = 0.0f;
}

}  // namespace pframe
