// The run driver and the phases that belong to it.
#pragma once

#include "driver/store.h"
#include "recio/recio.h"

namespace pframe {

// Groups 1 to 7 of the data file into the store, each echoed to the result
// file; data outside the model is refused where it is read.
void input_phase(Store& s);

// Restraint codes in R become equation numbers; N, MAX = 0, A(1..N) = 0.
void number_equations(Store& s);

// The whole run: dialogue, opening, title block, phases, close of the data
// file.
void run_driver();

// One program run with the given console, files and command-line words.
// Returns the exit status.
int pframe_main(const recio::Environment& environment);

}  // namespace pframe
