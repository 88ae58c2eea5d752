#include "combine/exact.h"

#include <algorithm>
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
  // The load vector as the checker forms it; its stiffness is dropped.
  const std::vector<double> p = audit::assemble(loaded).p;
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
