// The run driver and the phases of a run, which it alone puts in order.
#pragma once

#include "model/store.h"
#include "recio/recio.h"

namespace pframe {

// Groups 1 to 7 of the data file into the store, each echoed to the result
// file; data outside the model is refused where it is read.
void input_phase(Store& s);

// Restraint codes in R become equation numbers; N, MAX = 0, A(1..N) = 0.
void number_equations(Store& s);

// Runs the phases first..last of a run on `s`, in their fixed order, each
// located for the report:
//   PHASE_DIALOGUE       the two prompts and names; units 20 and 21 opened
//   PHASE_TITLE          the title block of the result file
//   PHASE_INPUT          ... PHASE_FORCES: input, numbering, profile,
//                        assembly, load vector, solution, the two tables
//   PHASE_END            unit 20 closed
// A program that opens the units itself starts at PHASE_INPUT; one that
// needs only the model or the solution stops at PHASE_INPUT or PHASE_SOLVER.
void run_phases(Store& s, Phase first, Phase last);

// Whether run_phases factorises a frame on a second thread while it writes
// the listing of K and the load phase: where the frame makes it pay (the
// default), never, or wherever the platform gives it a second processor
// (for the tests that hold the ways to the same bytes). Set between runs.
enum class Overlap { kByTheFrame, kNever, kAlways };
void set_overlap(Overlap how);

// The whole run of the program: every phase, on the one store.
void run_driver();

// One program run with the given console, files and command-line words.
// Returns the exit status.
int pframe_main(const recio::Environment& environment);

}  // namespace pframe
