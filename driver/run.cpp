// The run driver: the one place that knows the order of the phases.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <pthread.h>
#include <sched.h>

#include "driver/phases.h"
#include "equations/equations.h"
#include "equations/factorise.h"
#include "equations/skyline.h"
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

// The factorisation of a large frame runs on a second thread while this
// one writes what comes between the assembly and the solution: the listing
// of K (from a copy, as the factors overwrite K) and the load phase, which
// touch nothing the factorisation reads or writes. The solution takes the
// columns the second thread finished and does the rest as the run always
// has, so that a fault of the factorisation is met here, in its place; a
// fault before then ends the run with the second thread joined and K put
// back as the assembly left it. The second thread writes nothing but K.
//
// A thread costs some 40 us of this thread's time to start, and this
// thread waits at the solution for what the second has not done: it is
// used only where the factorisation is worth more than the start and the
// writing between the two covers it. The estimates, in ns, are measured
// here: a term of the factorisation 1.29 and a row 9.9; a field of K's
// listing or of the joint loads' 12, a fixed-end row 60.
constexpr double kThreadStart = 40000, kTerm = 1.29, kRow = 9.9, kField = 12, kFixedEndRow = 60;

Overlap overlap = Overlap::kByTheFrame;

float listed[MAXK];  // K as the assembly left it, while the factors are made

// The second thread's stack: the factorisation needs little of it, and a
// stack of its own in the program's data costs no mapping of 8 MiB.
alignas(4096) unsigned char worker_stack[1 << 16];

class Factoriser {
 public:
  Factoriser() = default;
  Factoriser(const Factoriser&) = delete;
  Factoriser& operator=(const Factoriser&) = delete;
  ~Factoriser() {
    if (!running_) return;
    pthread_join(worker_, nullptr);
    std::memcpy(store_->K.v, listed, sizeof(float) * static_cast<std::size_t>(entries_));
  }

  // K copied, then its factorisation started on a processor other than
  // this thread's: false when it stays here.
  bool start(Store& s) {
    if (s.N < 1 || s.N > MAXEQ || overlap == Overlap::kNever) return false;
    if (overlap == Overlap::kByTheFrame && !pays(s)) return false;
    cpu_set_t others;
    const int here = sched_getcpu();
    if (here < 0 || sched_getaffinity(0, sizeof others, &others) != 0 ||
        !CPU_ISSET(here, &others) || CPU_COUNT(&others) < 2)
      return false;
    CPU_CLR(here, &others);
    entries_ = skyline::length(s);
    if (entries_ < 1 || entries_ > MAXK) return false;
    std::memcpy(listed, s.K.v, sizeof(float) * static_cast<std::size_t>(entries_));
    store_ = &s;
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return false;
    const bool made =
        pthread_attr_setstack(&attributes, worker_stack, sizeof worker_stack) == 0 &&
        pthread_attr_setaffinity_np(&attributes, sizeof others, &others) == 0 &&
        pthread_create(&worker_, &attributes, work, this) == 0;
    pthread_attr_destroy(&attributes);
    running_ = made;
    return made;
  }

  // The first column left to this thread.
  int take() {
    pthread_join(worker_, nullptr);
    running_ = false;
    return first_;
  }

 private:
  // The factorisation's time against the start and the writing it hides
  // behind. Row j of column i takes a term for each row l above it that
  // both columns hold.
  static bool pays(const Store& s) {
    double terms = 0;
    for (int i = 1; i <= s.N; ++i) {
      const std::int32_t ti = skyline::top(s, i);
      for (int j = ti; j <= i; ++j) terms += std::max(0, j - std::max(ti, skyline::top(s, j)));
    }
    const double entries = skyline::length(s);
    const double factorise = kTerm * terms + kRow * entries;
    const double hidden = kField * (entries + 4.0 * s.PJ) + kFixedEndRow * s.PI;
    return factorise > kThreadStart && hidden >= factorise;
  }

  static void* work(void* self) {
    Factoriser& f = *static_cast<Factoriser*>(self);
    f.first_ = solver::factorise_ahead(*f.store_);
    return nullptr;
  }

  pthread_t worker_{};
  bool running_ = false;
  Store* store_ = nullptr;
  std::int32_t entries_ = 0;
  int first_ = 0;
};

}  // namespace

void run_phases(Store& s, Phase first, Phase last) {
  Factoriser factoriser;
  bool ahead = false;
  for (int phase = first; phase <= last; ++phase) {
    recio::locate(phase, 0);
    if (phase == PHASE_ASSEMBLY && last >= PHASE_SOLVER) {
      assemble_members(s);
      ahead = factoriser.start(s);
      list_stiffness(ahead ? listed : s.K.v, skyline::length(s));
    } else if (phase == PHASE_SOLVER && ahead) {
      solver::factorise_from(s, factoriser.take());
      solver::substitute(s);
    } else {
      kSteps[phase](s);
    }
  }
}

void set_overlap(Overlap how) { overlap = how; }

void run_driver() { run_phases(S, PHASE_DIALOGUE, PHASE_END); }

int pframe_main(const recio::Environment& environment) {
  // Only what a run reads before it writes: the tables are cleared over
  // their counts by the input, the equations by the phases that lay them out.
  clear_run(S);
  return recio::run(environment, run_driver);
}

}  // namespace pframe
