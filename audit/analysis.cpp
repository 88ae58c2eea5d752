#include "audit/analysis.h"

#include <fcntl.h>
#include <unistd.h>

#include <cmath>

#include "driver/phases.h"
#include "driver/store.h"
#include "equations/equations.h"
#include "recio/recio.h"
#include "reports/reports.h"

namespace audit {

namespace {

using pframe::S;

// The run body takes no arguments: it works on these.
const std::string* data_name = nullptr;
Analysis* result = nullptr;

void open_data() {
  recio::open(pframe::UNIT_DATA, data_name->c_str(), data_name->size(), 0,
              recio::kStatusOld, recio::kAccessSequential,
              recio::kFormFormatted);
}

int truncated(float value) { return static_cast<int>(std::trunc(value)); }

// The model as the input phase left it, before numbering replaces the codes.
void capture_model(Frame& frame) {
  for (int j = 1; j <= S.MJ; ++j)
    frame.joints.push_back({S.X(j), S.Y(j), {S.R(1, j), S.R(2, j), S.R(3, j)}});
  for (int m = 1; m <= S.MI; ++m)
    frame.members.push_back({S.MN(1, m), S.MN(2, m), S.EA(m), S.EI(m)});
  for (int r = 1; r <= S.PJ; ++r) {
    const int j = truncated(S.P1(1, r));
    if (j >= 1 && j <= S.MJ)
      frame.joint_loads.push_back({j, S.P1(2, r), S.P1(3, r), S.P1(4, r)});
  }
  for (int r = 1; r <= S.PN; ++r) {
    MemberLoad l;
    l.member = truncated(S.P2(1, r));
    if (l.member < 1 || l.member > S.MI) continue;
    l.type = truncated(S.P2(2, r));
    if (l.type < 1 || l.type > 8) l.type = kPointForce;
    l.a = S.P2(3, r);
    l.q = S.P2(4, r);
    frame.member_loads.push_back(l);
  }
}

// The extra groups of imposed displacements and temperatures are read while
// the load vector is formed and kept nowhere: read the data file once more,
// through the same reader, up to them.
void capture_extra_data(Frame& frame) {
  bool any = false;
  for (const MemberLoad& l : frame.member_loads)
    any = any || l.type == kImposed || l.type == kThermal;
  if (!any) return;
  open_data();
  pframe::clear_store();
  pframe::input_phase(S);
  for (MemberLoad& l : frame.member_loads) {
    if (l.type != kImposed && l.type != kThermal) continue;
    float v[6] = {};
    const int count = l.type == kImposed ? 6 : 3;
    recio::read_begin(pframe::UNIT_DATA);
    for (int k = 0; k < count; ++k) recio::read_real(v[k]);
    recio::read_end();
    if (l.type == kImposed)
      for (int k = 0; k < 6; ++k) l.imposed[k] = v[k];
    else
      l.t1 = v[0], l.t2 = v[1], l.t0 = v[2];
  }
}

void body() {
  using namespace pframe;
  Analysis& a = *result;
  clear_store();
  recio::locate(PHASE_DIALOGUE, 0);
  open_data();
  recio::open(UNIT_RESULT, "/dev/null", 9, 0, recio::kStatusNew,
              recio::kAccessSequential, recio::kFormFormatted);
  recio::locate(PHASE_INPUT, 0);
  input_phase(S);
  capture_model(a.frame);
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
  capture_extra_data(a.frame);
  recio::close(UNIT_DATA, 1);
}

}  // namespace

Analysis analyse(const std::string& data_file, int report_fd) {
  Analysis a;
  const int quiet_in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  const int quiet_out = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  recio::Environment environment;
  environment.input_fd = quiet_in;
  environment.output_fd = quiet_out;
  environment.error_fd = quiet_out;
  environment.report_fd = report_fd;
  data_name = &data_file;
  result = &a;
  a.status = recio::run(environment, body);
  data_name = nullptr;
  result = nullptr;
  ::close(quiet_in);
  ::close(quiet_out);
  if (a.status != 0) a = Analysis{a.status, false, {}, {}, {}};
  return a;
}

}  // namespace audit
