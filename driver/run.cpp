// The run driver: the one place that knows the order of the phases.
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

void dialogue(Store& s) {
  prompt("Please input data file name:");
  recio::read_line(UNIT_CONSOLE, s.DFILE, sizeof s.DFILE);
  recio::open(UNIT_DATA, s.DFILE, sizeof s.DFILE, 0, recio::kStatusOld, recio::kAccessSequential,
              recio::kFormFormatted);
  prompt("Please input result file name:");
  recio::read_line(UNIT_CONSOLE, s.RFILE, sizeof s.RFILE);
  recio::open(UNIT_RESULT, s.RFILE, sizeof s.RFILE, 0, recio::kStatusNew, recio::kAccessSequential,
              recio::kFormFormatted);
}

void title_block(Store& s) {
  recio::write_begin(UNIT_RESULT, "(1X,'Program name: PFRAME---2004.4.2')");
  recio::write_end();
  recio::write_begin(UNIT_RESULT, "(1X,'Data file name: ',A)");
  recio::write_text(s.DFILE, sizeof s.DFILE);
  recio::write_end();
  recio::write_begin(UNIT_RESULT, "(1X,'Result file name: ',A)");
  recio::write_text(s.RFILE, sizeof s.RFILE);
  recio::write_end();
}

void end_phase(Store&) { recio::close(UNIT_DATA, 1); }

// Every phase, by its number: the order of a run.
using PhaseStep = void (*)(Store&);
constexpr PhaseStep kSteps[] = {
    nullptr,  dialogue,    title_block, input_phase,          number_equations, profile,
    assemble, load_vector, solve,       report_displacements, report_forces,    end_phase,
};
static_assert(sizeof kSteps / sizeof kSteps[0] == PHASE_END + 1);

}  // namespace

void run_phases(Store& s, Phase first, Phase last) {
  for (int phase = first; phase <= last; ++phase) {
    recio::locate(phase, 0);
    kSteps[phase](s);
  }
}

void run_driver() { run_phases(S, PHASE_DIALOGUE, PHASE_END); }

int pframe_main(const recio::Environment& environment) {
  // Only what a run reads before it writes: the tables are cleared over
  // their counts by the input, the equations by the phases that lay them out.
  clear_run(S);
  return recio::run(environment, run_driver);
}

}  // namespace pframe
