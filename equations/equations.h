// The global equations: skyline profile, assembly, load vector, solution.
// Each phase works on the store in place.
#pragma once

#include <cstdint>

#include "model/store.h"

namespace pframe {

// Column heights and diagonal addresses in A, MAX, "A(" and "MAX=" on the
// console; clears K(1..A(N)). A skyline beyond MAXK entries is refused.
void profile(Store& s);

// Every member's global stiffness, listed and added into K; then K listed.
void assemble(Store& s);

// assemble in its two parts: the members, then the listing of K's first
// `count` entries from `entries` (K itself, or a copy of it).
void assemble_members(Store& s);
void list_stiffness(const float* entries, std::int32_t count);

// P from the joint loads and the fixed-end forces of the member loads.
void load_vector(Store& s);

// The joint loads added into P, which holds zeros in 1..N: the reference,
// one check at a time, and the fast form the run uses, which returns false,
// with P back at its zeros, when the reference must redo the loads to fault
// where it faults.
void add_joint_loads(Store& s);
bool add_joint_loads_fast(Store& s);

// One fixed-end row p's share of P, with T and LV set for its member: the
// reference, one term and one check at a time, and the fast form the run
// uses, which returns false, having changed nothing of P, when the
// reference must redo the row to fault where it faults.
void add_row(Store& s, int p);
bool add_row_fast(Store& s, int p);

// K factorised in place; P becomes the displacements.
void solve(Store& s);

}  // namespace pframe
