#include "audit/analysis.h"

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>

#include "driver/phases.h"
#include "driver/store.h"
#include "equations/equations.h"
#include "equations/skyline.h"
#include "recio/recio.h"
#include "recio/wide.h"
#include "reports/reports.h"

namespace audit {

namespace {

using pframe::S;

// The run bodies take no arguments: they work on these.
const std::string* data_name = nullptr;
Analysis* result = nullptr;
recio::ReadObserver* watcher = nullptr;

void open_units() {
  using namespace pframe;
  recio::open(UNIT_DATA, data_name->c_str(), data_name->size(), 0,
              recio::kStatusOld, recio::kAccessSequential,
              recio::kFormFormatted);
  // The results go to the ERR device, which this run has on /dev/null: a
  // sink of its own that no data file can be, not even /dev/null itself.
  recio::open(UNIT_RESULT, "ERR", 3, 0, recio::kStatusNew,
              recio::kAccessSequential, recio::kFormFormatted);
}

// Truncated toward zero as the analysis program takes a number from a REAL;
// `fallback` where that would be beyond the INTEGER range (the analysis
// program ends its run there).
int truncated(float value, int fallback) {
  const double t = std::trunc(static_cast<double>(value));
  if (!(t > -2147483649.0 && t < 2147483648.0)) return fallback;
  return static_cast<int>(t);
}

// The model as the input phase left it, before numbering replaces the codes.
void capture_model(Frame& frame) {
  for (int j = 1; j <= S.MJ; ++j)
    frame.joints.push_back({S.X(j), S.Y(j), {S.R(1, j), S.R(2, j), S.R(3, j)}});
  for (int m = 1; m <= S.MI; ++m)
    frame.members.push_back({S.MN(1, m), S.MN(2, m), S.EA(m), S.EI(m)});
  for (int r = 1; r <= S.PJ; ++r) {
    const int j = truncated(S.P1(1, r), 0);
    if (j >= 1 && j <= S.MJ)
      frame.joint_loads.push_back({j, S.P1(2, r), S.P1(3, r), S.P1(4, r)});
  }
  for (int r = 1; r <= S.PN; ++r) {
    MemberLoad l;
    l.member = truncated(S.P2(1, r), 0);
    if (l.member < 1 || l.member > S.MI) continue;
    l.type = truncated(S.P2(2, r), 0);
    if (l.type < 1 || l.type > 8) l.type = kPointForce;
    l.a = S.P2(3, r);
    l.q = S.P2(4, r);
    frame.member_loads.push_back(l);
  }
}

// The extra groups of imposed displacements and temperatures, one group per
// member-load record of type 7 or 8 in record order, read as the member loads
// read them: each record's type is taken from its REAL as they take it, so a
// type beyond the INTEGER range ends this pass where it ends theirs.
void read_extra_data(Frame& frame) {
  std::size_t next = 0;  // frame.member_loads follows the records in order
  for (int r = 1; r <= S.PN; ++r) {
    recio::locate(pframe::PHASE_LOADS, r);
    const int type = recio::to_integer(recio::Wide(S.P2(2, r)));
    MemberLoad* load = next < frame.member_loads.size()
                           ? &frame.member_loads[next++]
                           : nullptr;
    if (type != kImposed && type != kThermal) continue;
    float v[6] = {};
    const int count = type == kImposed ? 6 : 3;
    recio::read_begin(pframe::UNIT_DATA);
    for (int k = 0; k < count; ++k) recio::read_real(v[k]);
    recio::read_end();
    if (load == nullptr) continue;
    if (type == kImposed)
      for (int k = 0; k < 6; ++k) load->imposed[k] = v[k];
    else
      load->t1 = v[0], load->t2 = v[1], load->t0 = v[2];
  }
}

// The analysis program's own phases, in its order.
void solve_body() {
  using namespace pframe;
  Analysis& a = *result;
  clear_store();
  recio::locate(PHASE_DIALOGUE, 0);
  open_units();
  recio::locate(PHASE_INPUT, 0);
  input_phase(S);
  recio::locate(PHASE_NUMBERING, 0);
  number_equations(S);
  recio::locate(PHASE_PROFILE, 0);
  profile(S);
  recio::locate(PHASE_ASSEMBLY, 0);
  assemble(S);
  recio::locate(PHASE_LOADS, 0);
  load_vector(S);
  recio::locate(PHASE_SOLVER, 0);
  solve(S);

  recio::locate(PHASE_DISPLACEMENTS, 0);
  for (int j = 1; j <= S.MJ; ++j) {
    std::array<double, 3> d{};
    for (int k = 1; k <= 3; ++k)
      if (const int L = S.R(k, j)) d[k - 1] = S.P(L);
    a.displacement.push_back(d);
  }
  recio::locate(PHASE_FORCES, 0);
  for (int m = 1; m <= S.MI; ++m) {
    recio::locate(PHASE_FORCES, m);
    end_forces(S, m);
    Six f;
    for (int k = 1; k <= 6; ++k) f[k - 1] = S.FM(k);
    a.printed.push_back(f);
  }
  recio::locate(PHASE_END, 0);
  recio::close(UNIT_DATA, 1);
}

// Only the reading: groups 1 to 7 with their refusals, then the extra
// groups, with nothing computed in between that could end the pass first.
void read_body() {
  using namespace pframe;
  Analysis& a = *result;
  clear_store();
  recio::locate(PHASE_DIALOGUE, 0);
  open_units();
  recio::observe_reads(UNIT_DATA, watcher);
  recio::locate(PHASE_INPUT, 0);
  input_phase(S);
  capture_model(a.frame);
  read_extra_data(a.frame);
  recio::observe_reads(UNIT_DATA, nullptr);
  recio::close(UNIT_DATA, 1);
}

// The fields of a report as the record layer lays it out: "? Error: " and
// the message, "  Error Code" and a 5-character field, then maybe
// "PC =" and 5-character hexadecimal fields.
void read_report(const std::string& report, Analysis& a) {
  const std::size_t message = report.find("? Error: ");
  if (message == std::string::npos) return;
  const std::size_t line_end = report.find("\r\n", message);
  a.message = report.substr(message + 9, line_end - message - 9);
  const std::size_t code = report.find("  Error Code", message);
  if (code != std::string::npos)
    a.code = std::atoi(report.substr(code + 12, 5).c_str());
  const std::size_t pc = report.find("PC =", message);
  if (pc != std::string::npos && report.size() >= pc + 15) {
    a.fault_phase = static_cast<int>(
        std::strtol(report.substr(pc + 4, 5).c_str(), nullptr, 16));
    a.fault_index = static_cast<int>(
        std::strtol(report.substr(pc + 10, 5).c_str(), nullptr, 16));
  }
}

// One run of the record layer with a quiet console; its report, if any, is
// returned.
int quiet_run(void (*body)(), std::string& report) {
  const int quiet_in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  const int quiet_out = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  int catcher[2] = {-1, -1};
  // A report is at most a few hundred bytes: the pipe holds it whole.
  if (::pipe2(catcher, O_CLOEXEC) != 0) catcher[0] = catcher[1] = -1;
  recio::Environment environment;
  environment.input_fd = quiet_in;
  environment.output_fd = quiet_out;
  environment.error_fd = quiet_out;
  environment.report_fd = catcher[1] >= 0 ? catcher[1] : quiet_out;
  const int status = recio::run(environment, body);
  report.clear();
  if (catcher[1] >= 0) {
    ::close(catcher[1]);
    char buffer[512];
    for (ssize_t n; (n = ::read(catcher[0], buffer, sizeof buffer)) > 0;)
      report.append(buffer, static_cast<std::size_t>(n));
    ::close(catcher[0]);
  }
  ::close(quiet_in);
  ::close(quiet_out);
  return status;
}

}  // namespace

Analysis analyse(const std::string& data_file, int report_fd,
                 recio::ReadObserver* observer) {
  Analysis a;
  data_name = &data_file;
  result = &a;
  std::string report;
  a.status = quiet_run(solve_body, report);
  if (report_fd >= 0) {
    for (std::size_t at = 0; at < report.size();) {
      const ssize_t n =
          ::write(report_fd, report.data() + at, report.size() - at);
      if (n <= 0) break;
      at += static_cast<std::size_t>(n);
    }
  }
  if (a.status != 0) {
    a.displacement.clear();
    a.printed.clear();
    read_report(report, a);
    // The store stays as the fault left it: columns before the one being
    // reduced are final, so their diagonals are the pivots.
    if (a.fault_phase == pframe::PHASE_SOLVER)
      for (int l = 1; l <= a.fault_index && l <= S.N && a.zero_pivot == 0; ++l)
        if (pframe::skyline::height(S, l) == 0 || S.K(S.A(l)) == 0.0f)
          a.zero_pivot = l;
  }

  watcher = observer;
  std::string ignored;
  a.complete = quiet_run(read_body, ignored) == 0;
  watcher = nullptr;
  recio::observe_reads(pframe::UNIT_DATA, nullptr);
  if (!a.complete) a.frame = Frame{};
  data_name = nullptr;
  result = nullptr;
  return a;
}

}  // namespace audit
