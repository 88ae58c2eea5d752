// The elastic critical load factor of a model under its own loads and under
// each of 20 combinations of its loads split into 9 cases (every ninth load
// record a case, as pframe-combine's benchmark splits them), the axial
// forces of a combination being the factored sums of its cases'. Prints
// each factor, the members that buckle most, the factorisations it took and
// the median time of its search (the axial forces given; the cases' solutions
// are not timed), against the aim of 20 ms.
//
//   pframe-stability-bench [MODEL.DAT] [RUNS]
//
// Built with the project, never timed by the test suite: the figures are
// for a quiet machine, and this one is shared.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "frame/analysis.h"
#include "frame/stability.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start)
      .count();
}

void report(const char* name, const audit::Frame& frame,
            const std::vector<audit::AxialForce>& forces, int runs) {
  std::vector<double> times;
  audit::CriticalLoad c;
  for (int r = 0; r < runs; ++r) {
    const auto t = Clock::now();
    c = audit::critical_load(frame, forces);
    times.push_back(ms_since(t));
  }
  std::sort(times.begin(), times.end());
  std::printf("%-6s %-40s %3d factorisations %7.2f ms", name,
              audit::describe(c).c_str(), c.factorisations,
              times[times.size() / 2]);
  for (const auto& m : c.members)
    std::printf("  m%d %.0f%% N %.0f", m.member, 100 * m.share, m.force);
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  const std::string model = argc > 1 && *argv[1]
                                ? argv[1]
                                : PFRAME_BENCH_MODEL "/FRAME99.DAT";
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 11;
  const audit::Analysis a = audit::analyse(model, 2);
  if (!a.complete) return 1;
  const audit::Frame& frame = a.frame;
  audit::TangentSystem system(frame);
  std::printf("%s: %zu members, %d equations, %zu skyline entries, median of "
              "%d runs\n",
              model.c_str(), frame.members.size(), system.equations(),
              system.entries(), runs);
  report("own", frame, audit::first_order_forces(frame), runs);

  constexpr int kCases = 9;
  std::vector<std::vector<audit::AxialForce>> cases;
  for (int c = 0; c < kCases; ++c) {
    audit::Frame part = frame;
    part.joint_loads.clear();
    part.member_loads.clear();
    for (std::size_t r = 0; r < frame.joint_loads.size(); ++r)
      if (static_cast<int>(r % kCases) == c)
        part.joint_loads.push_back(frame.joint_loads[r]);
    for (std::size_t r = 0; r < frame.member_loads.size(); ++r)
      if (static_cast<int>(r % kCases) == c)
        part.member_loads.push_back(frame.member_loads[r]);
    cases.push_back(audit::first_order_forces(part));
  }
  for (int k = 0; k < 20; ++k) {
    const int b = k % kCases, d = (k + 3) % kCases;
    std::vector<audit::AxialForce> forces;
    audit::add_forces(forces, cases[b], 1.35);
    audit::add_forces(forces, cases[d], -0.9);
    if (k % 2 == 0)
      for (int c = 0; c < kCases; ++c)
        if (c != b && c != d) audit::add_forces(forces, cases[c], 1.0);
    const std::string name = "K" + std::to_string(k);
    report(name.c_str(), frame, forces, runs);
  }
  return 0;
}
