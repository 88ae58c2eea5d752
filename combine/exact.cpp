// The double-precision solver shared by every case and unit of a study:
// the frame's stiffness factorised once (LU with partial pivoting), each
// load set then solved by two substitutions.
#include "combine/exact.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace combine {

ExactSolver::ExactSolver(const audit::Frame& frame) {
  audit::Frame bare = frame;
  bare.joint_loads.clear();
  bare.member_loads.clear();
  equations_ = audit::assemble(bare);
  auto& a = equations_.k;
  const int n = equations_.count;
  pivot_.assign(static_cast<std::size_t>(n), 0);
  double largest = 0;
  for (const auto& row : a)
    for (double v : row) largest = std::max(largest, std::fabs(v));
  // LU with partial pivoting, L below the diagonal (unit diagonal), U on
  // and above it; row r of the factors holds original row pivot_[r].
  for (int r = 0; r < n; ++r) pivot_[static_cast<std::size_t>(r)] = r;
  for (int c = 0; c < n; ++c) {
    int p = c;
    for (int r = c + 1; r < n; ++r)
      if (std::fabs(a[r][c]) > std::fabs(a[p][c])) p = r;
    if (!(std::fabs(a[p][c]) > 1e-13 * largest)) return;
    std::swap(a[p], a[c]);
    std::swap(pivot_[static_cast<std::size_t>(p)],
              pivot_[static_cast<std::size_t>(c)]);
    for (int r = c + 1; r < n; ++r) {
      const double f = a[r][c] / a[c][c];
      a[r][c] = f;
      if (f == 0) continue;
      for (int j = c + 1; j < n; ++j) a[r][j] -= f * a[c][j];
    }
  }
  ok_ = true;
}

audit::Solution ExactSolver::solve(const audit::Frame& loaded) const {
  if (!ok_) return {};
  // The load vector as the checker's assembly forms it, in its order: the
  // joint loads, then each member's fixed-end forces taken off.
  const std::vector<std::array<int, 3>>& eq = equations_.eq;
  std::vector<double> p(static_cast<std::size_t>(equations_.count), 0.0);
  for (const audit::JointLoad& l : loaded.joint_loads) {
    const double load[3] = {l.fx, l.fy, l.m};
    for (std::size_t d = 0; d < 3; ++d)
      if (const int q = eq.at(static_cast<std::size_t>(l.joint - 1))[d])
        p[static_cast<std::size_t>(q - 1)] += load[d];
  }
  const std::vector<audit::Six> fef = audit::global_fixed_end_forces(loaded);
  for (std::size_t m = 0; m < loaded.members.size(); ++m) {
    const audit::Member& mem = loaded.members[m];
    for (std::size_t r = 0; r < 6; ++r) {
      const int joint = r < 3 ? mem.i : mem.j;
      if (const int q = eq[static_cast<std::size_t>(joint - 1)][r % 3])
        p[static_cast<std::size_t>(q - 1)] -= fef[m][r];
    }
  }
  const auto& a = equations_.k;
  const int n = equations_.count;
  std::vector<double> x(static_cast<std::size_t>(n));
  for (int r = 0; r < n; ++r) {
    double s = p[static_cast<std::size_t>(pivot_[static_cast<std::size_t>(r)])];
    for (int j = 0; j < r; ++j) s -= a[r][j] * x[static_cast<std::size_t>(j)];
    x[static_cast<std::size_t>(r)] = s;
  }
  for (int r = n - 1; r >= 0; --r) {
    double s = x[static_cast<std::size_t>(r)];
    for (int j = r + 1; j < n; ++j) s -= a[r][j] * x[static_cast<std::size_t>(j)];
    x[static_cast<std::size_t>(r)] = s / a[r][r];
  }
  return audit::solution_from(loaded, equations_, x);
}

}  // namespace combine
