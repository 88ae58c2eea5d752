// Equation numbering: the restraint codes in R become equation numbers,
// joint by joint and within a joint x, y, rotation, which fixes the profile
// of the global stiffness.
#include <cstdint>
#include <string>

#include "driver/phases.h"
#include "model/refusals.h"

namespace pframe {

void number_equations(Store& s) {
  s.N = 0;
  s.MAX = 0;
  for (int i = 1; i <= s.MJ; ++i) {
    recio::locate(PHASE_NUMBERING, i);
    for (int j = 1; j <= 3; ++j) {
      const std::int32_t c = s.R(j, i);
      if (c == 0) continue;
      if (c == 1 && equations_full(s.N))
        recio::reject(kTooManyEquations,
                      std::to_string(s.N + 1) + " equations, at most " +
                          std::to_string(MAXEQ),
                      UNIT_DATA);
      // The input admits only earlier joints for c > 1, so joint c already
      // holds its equation number (or 0 for a held direction).
      s.R(j, i) = equation_of(c, s.N, c > 1 ? s.R(j, c) : 0);
      recio::write_begin(UNIT_CONSOLE, "(1X,'R(',I3,',',I3,')=',I3)");
      recio::write_integer(i);
      recio::write_integer(j);
      recio::write_integer(s.R(j, i));
      recio::write_end();
    }
  }
  recio::write_begin(UNIT_CONSOLE, "(1X,'N=',I3)");
  recio::write_integer(s.N);
  recio::write_end();
  for (int q = 1; q <= s.N; ++q) s.A(q) = 0;
}

}  // namespace pframe
