// The analysis program's own run of a data file, silent: once through the
// solution for what its tables print, and once through the reading alone,
// watched, for the model as read even where a later phase faults. The fault
// comes back as the struct the record layer built.
#include "frame/analysis.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "driver/phases.h"
#include "model/store.h"
#include "equations/equations.h"
#include "equations/skyline.h"
#include "recio/recio.h"
#include "recio/wide.h"
#include "reports/reports.h"

namespace audit {

namespace {

using pframe::S;

std::function<void(const std::string&)>& between_readings() {
  static std::function<void(const std::string&)> pause;
  return pause;
}

FileIdentity identity(const struct stat& st) {
  FileIdentity id;
  if (!S_ISREG(st.st_mode)) return id;
  id.known = true;
  id.device = st.st_dev;
  id.inode = st.st_ino;
  id.size = st.st_size;
  id.modified = st.st_mtim;
  id.changed = st.st_ctim;
  return id;
}

void open_units(const std::string& data_name) {
  using namespace pframe;
  recio::open(UNIT_DATA, data_name.c_str(), data_name.size(), 0,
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
    l.kind = pframe::acting_kind(truncated(S.P2(2, r), 0));
    l.a = S.P2(3, r);
    l.q = S.P2(4, r);
    frame.member_loads.push_back(l);
  }
}

// The most values any kind's extra group holds.
constexpr int kMostExtraValues = [] {
  int most = 0;
  for (const pframe::LoadKindRow& row : pframe::kLoadKinds)
    most = std::max(most, row.extra_values);
  return most;
}();

// The extra groups of imposed displacements and temperatures, one group per
// member-load record of such a kind in record order, read as the member
// loads read them: each record's type is taken from its REAL as they take
// it, so a type beyond the INTEGER range ends this pass where it ends theirs.
void read_extra_data(Frame& frame) {
  std::size_t next = 0;  // frame.member_loads follows the records in order
  for (int r = 1; r <= S.PN; ++r) {
    recio::locate(pframe::PHASE_LOADS, r);
    const pframe::LoadKind kind =
        pframe::acting_kind(recio::to_integer(recio::Wide(S.P2(2, r))));
    MemberLoad* load = next < frame.member_loads.size()
                           ? &frame.member_loads[next++]
                           : nullptr;
    const int count = pframe::load_kind(kind).extra_values;
    if (count == 0) continue;
    float v[kMostExtraValues] = {};
    recio::read_begin(pframe::UNIT_DATA);
    for (int k = 0; k < count; ++k) recio::read_real(v[k]);
    recio::read_end();
    if (load == nullptr) continue;
    load->set_extra(v);
  }
}

// The analysis program's own phases through the solution, then what its
// tables print, taken as they take it.
void solve_body(const std::string& data_name, Analysis& a) {
  using namespace pframe;
  // As the program's own run: what a run reads before it writes, the rest
  // cleared over the counts as the input and the phases lay it out (the
  // whole store is 238 KiB, a unit's run writes a few pages of it).
  clear_run(S);
  recio::locate(PHASE_DIALOGUE, 0);
  open_units(data_name);
  run_phases(S, PHASE_INPUT, PHASE_SOLVER);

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
  run_phases(S, PHASE_END, PHASE_END);
}

// Only the reading: groups 1 to 7 with their refusals, then the extra
// groups, with nothing computed in between that could end the pass first.
void read_body(const std::string& data_name, recio::ReadObserver* watcher,
               Analysis& a) {
  using namespace pframe;
  clear_run(S);
  recio::locate(PHASE_DIALOGUE, 0);
  open_units(data_name);
  recio::observe_reads(UNIT_DATA, watcher);
  run_phases(S, PHASE_INPUT, PHASE_INPUT);
  capture_model(a.frame);
  read_extra_data(a.frame);
  recio::observe_reads(UNIT_DATA, nullptr);
  run_phases(S, PHASE_END, PHASE_END);
}

// One run of the record layer with a quiet console; the fault it reported,
// if any, in `fault`, and its report laid out in `report`.
int quiet_run(recio::RunBody body, recio::Fault& fault, std::string& report) {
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
  const int status = recio::run(environment, body, &fault);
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

void MemberLoad::set_extra(const float* values) {
  switch (pframe::load_kind(kind).extra) {
    case pframe::Extra::kEndDisplacements:
      for (std::size_t k = 0; k < imposed.size(); ++k) imposed[k] = values[k];
      break;
    case pframe::Extra::kTemperatures:
      t1 = values[0], t2 = values[1], t0 = values[2];
      break;
    case pframe::Extra::kNone:
      break;
  }
}

bool FileIdentity::operator==(const FileIdentity& o) const {
  const auto same = [](const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
  };
  return known == o.known && device == o.device && inode == o.inode &&
         size == o.size && same(modified, o.modified) && same(changed, o.changed);
}

FileIdentity identity_of(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? identity(st) : FileIdentity{};
}

FileIdentity identity_of(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 ? identity(st) : FileIdentity{};
}

void pause_between_readings(std::function<void(const std::string&)> pause) {
  between_readings() = std::move(pause);
}

std::string own_words(const Analysis& a) {
  std::string m = a.message;
  const std::size_t in_file = m.rfind(" in file ");
  if (in_file != std::string::npos) m.erase(in_file);
  return m;
}

Analysis analyse(const std::string& data_file, int report_fd,
                 recio::ReadObserver* observer) {
  Analysis a;
  // The analysis program reads the file by its name, once for each pass:
  // what stands there is noted before the first and compared after the
  // second, and a file replaced or written in between is told.
  a.read = identity_of(data_file);
  std::string report;
  recio::Fault fault{};
  a.status = quiet_run([&] { solve_body(data_file, a); }, fault, report);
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
    a.code = fault.code;
    a.message = std::string(fault.text());
    if (fault.locator) {
      a.fault_phase = fault.phase();
      a.fault_index = fault.index();
    }
    // The store stays as the fault left it: columns before the one being
    // reduced are final, so their diagonals are the pivots.
    if (a.fault_phase == pframe::PHASE_SOLVER)
      for (int l = 1; l <= a.fault_index && l <= S.N && a.zero_pivot == 0; ++l)
        if (pframe::skyline::height(S, l) == 0 || S.K(S.A(l)) == 0.0f)
          a.zero_pivot = l;
  }

  if (between_readings()) between_readings()(data_file);
  recio::Fault ignored{};
  std::string ignored_report;
  a.complete = quiet_run([&] { read_body(data_file, observer, a); }, ignored,
                         ignored_report) == 0;
  recio::observe_reads(pframe::UNIT_DATA, nullptr);
  if (!a.complete) a.frame = Frame{};
  a.changed = a.read.known && !(identity_of(data_file) == a.read);
  return a;
}

}  // namespace audit
