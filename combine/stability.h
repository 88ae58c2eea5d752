// Each combination's elastic critical load factor, its buckling mode and,
// on request, its second-order answer, all in double precision. A
// combination's axial forces are the factored sums of its cases' (each
// case's double-precision solution); a patterned case's units are taken
// present where their axial forces do work in the mode that the others
// give, which is the choice of units that brings the frame nearest to
// buckling, to first order in the mode.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "combine/superpose.h"
#include "files/name_map.h"
#include "frame/second_order.h"
#include "frame/stability.h"

namespace combine {

struct Stability {
  audit::CriticalLoad critical;
  UnitChoice units;  // a patterned combination's units present in it
};

// The axial forces of every case and unit (of their double-precision
// solution where they have one), by response: the same in every
// combination, so worked out once for them all. `threads` as parallel_for.
using CaseForces =
    std::unordered_map<const Response*, std::vector<audit::AxialForce>>;
CaseForces case_forces(const Study& study, int threads);

Stability stability_of(const Combination& c, const Study& study);
Stability stability_of(const Combination& c, const Study& study,
                       const CaseForces& forces);

// The second-order answer of a combination without a patterned case, in
// pframe's tables (largest and smallest the same), or why there is none.
struct SecondOrderAnswer {
  audit::Frame loaded;  // the frame under the combination's factored loads
  audit::SecondOrder result;
  std::string why;  // empty where the tables hold the answer
  Tables tables;
};
SecondOrderAnswer second_order_of(const Combination& c, const Study& study);

// The factor's line of a combination's text block, and its further lines
// (the amplification, the members that buckle most, the units present).
// `names`: the model's, beside the members' numbers where there are names.
std::vector<std::string> stability_lines(const Combination& c,
                                         const Stability& s,
                                         const audit::NameMap& names = {});

}  // namespace combine
