// The two result tables, each record to the console first, then to the
// result file.
#pragma once

#include "model/store.h"

namespace pframe {

// Joint displacements NX, NY, NF. Uses D(1..3) as work space.
void report_displacements(Store& s);

// Member end forces NI, QI, MI, NJ, QJ, MJ. Uses D, DL, FM, KM, T, LV.
void report_forces(Store& s);

// The end forces of member m alone, left in FM(1..6) with the report's sign
// convention (what one line of the table prints). Uses D, DL, KM, T, LV.
void end_forces(Store& s, int m);

// DL = T D, then FM = KM DL, each entry summed term by term from 0.0 and
// stored after each term: the reference, one check a store, and the fast
// form the run uses, the six sums of each side by side, which returns
// false, having changed nothing, when the reference must redo them to fault
// where it faults.
void end_products(Store& s);
bool end_products_fast(Store& s);

}  // namespace pframe
