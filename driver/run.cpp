/*
 * Runs one analysis: the store is cleared, then recio::run is handed run_driver, which asks for
 * two file names, opens both files and calls the phases. Phases hand results on through the store
 * S, so their order matters. The locate call before each sets the place a report shows.
 */
#include <cstring>

#include "driver/phases.h"
#include "equations/equations.h"
#include "recio/recio.h"
#include "reports/reports.h"

namespace pframe {

namespace {

void prompt(const char* text) {
  recio::print_begin(UNIT_CONSOLE);
  recio::print_text(text, std::strlen(text));
  recio::print_end();
}

void title_block(Store& s) {
  recio::locate(PHASE_TITLE, 0);
  recio::write_begin(UNIT_RESULT, "(1X,'Program name: PFRAME---2004.4.2')");
  recio::write_end();
  recio::write_begin(UNIT_RESULT, "(1X,'Data file name: ',A)");
  recio::write_text(s.DFILE, sizeof s.DFILE);
  recio::write_end();
  recio::write_begin(UNIT_RESULT, "(1X,'Result file name: ',A)");
  recio::write_text(s.RFILE, sizeof s.RFILE);
  recio::write_end();
}

}  // namespace

void run_driver() {
  Store& s = S;
  recio::locate(PHASE_DIALOGUE, 0);
  prompt("Please input data file name:");
  recio::read_line(UNIT_CONSOLE, s.DFILE, sizeof s.DFILE);
  recio::open(UNIT_DATA, s.DFILE, sizeof s.DFILE, 0, recio::kStatusOld,
              recio::kAccessSequential, recio::kFormFormatted);
  prompt("Please input result file name:");
  recio::read_line(UNIT_CONSOLE, s.RFILE, sizeof s.RFILE);
  recio::open(UNIT_RESULT, s.RFILE, sizeof s.RFILE, 0, recio::kStatusNew,
              recio::kAccessSequential, recio::kFormFormatted);

  title_block(s);

  recio::locate(PHASE_INPUT, 0);
  input_phase(s);
  recio::locate(PHASE_NUMBERING, 0);
  number_equations(s);
  recio::locate(PHASE_PROFILE, 0);
  // Needs R already holding equation numbers and A(1..N) zeroed by the numbering, since column
  // heights grow from there.
  profile(s);
  recio::locate(PHASE_ASSEMBLY, 0);
  assemble(s);
  recio::locate(PHASE_LOADS, 0);
  load_vector(s);
  recio::locate(PHASE_SOLVER, 0);
  // Overwrites K with its factors and P with the displacements, so stiffness and loads are gone
  // afterwards.
  solve(s);
  recio::locate(PHASE_DISPLACEMENTS, 0);
  report_displacements(s);
  recio::locate(PHASE_FORCES, 0);
  report_forces(s);

  recio::locate(PHASE_END, 0);
  recio::close(UNIT_DATA, 1);
}

int pframe_main(const recio::Environment& environment) {
  // Repeated calls in one process, as the fuzz check makes, would otherwise start from the
  // previous model's values.
  clear_store();
  return recio::run(environment, run_driver);
}

}  // namespace pframe
