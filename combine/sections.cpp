// N, Q and M along a member in polynomial pieces, from its printed end
// forces and its loads, and the places where a sum of them has its
// extremes (see sections.h for the signs).
#include "combine/sections.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "model/load_kinds.h"

namespace combine {

namespace {

using audit::LoadKind;
using audit::MemberLoad;

// The two roots of a x^2 + b x + c in the form that loses nothing to
// cancellation; none where the discriminant is negative.
void quadratic_roots(double a, double b, double c, std::vector<double>& out) {
  if (a == 0) {
    if (b != 0) out.push_back(-c / b);
    return;
  }
  const double disc = b * b - 4 * a * c;
  if (disc < 0) return;
  const double s = std::sqrt(disc);
  const double q = -0.5 * (b + (b < 0 ? -s : s));
  if (q == 0) {  // b = 0 and c = 0: a double root at 0
    out.push_back(0);
    return;
  }
  out.push_back(q / a);
  out.push_back(c / q);
}

// The root of p in (lo, hi), where p(lo) and p(hi) differ in sign and p is
// monotonic between: halved until no double lies between the bounds.
double bisect(const Poly& p, double lo, double hi) {
  const bool rising = p.at(lo) < 0;
  for (;;) {
    const double mid = lo + (hi - lo) / 2;
    if (!(mid > lo && mid < hi)) break;
    const double v = p.at(mid);
    if (v == 0) return mid;
    if ((v < 0) == rising)
      lo = mid;
    else
      hi = mid;
  }
  return std::fabs(p.at(lo)) <= std::fabs(p.at(hi)) ? lo : hi;
}

// Whether a point action at a acts at section x on `side`: it acts beyond
// its place, and at its place on the side after it.
bool past(double a, double x, Side side) {
  return a < x || (a == x && side == Side::kAfter);
}

}  // namespace

const char* quantity_name(Quantity q) {
  switch (q) {
    case Quantity::kN:
      return "N";
    case Quantity::kQ:
      return "Q";
    case Quantity::kM:
      return "M";
  }
  return "?";
}

std::vector<double> roots_inside(const Poly& p, double lo, double hi) {
  std::vector<double> found;
  const int degree = p.degree();
  if (degree == 0 || !(lo < hi)) return found;
  if (degree <= 2) {
    quadratic_roots(p.c[2], p.c[1], p.c[0], found);
  } else {
    // Between the critical points the cubic is monotonic: one root at most
    // in each piece, where its ends differ in sign.
    std::vector<double> cuts{lo};
    std::vector<double> critical;
    const Poly d = p.derivative();
    quadratic_roots(d.c[2], d.c[1], d.c[0], critical);
    std::sort(critical.begin(), critical.end());
    for (double c : critical)
      if (c > lo && c < hi) cuts.push_back(c);
    cuts.push_back(hi);
    for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
      const double a = cuts[k], b = cuts[k + 1];
      const double pa = p.at(a), pb = p.at(b);
      if (k > 0 && pa == 0) found.push_back(a);
      if ((pa < 0 && pb > 0) || (pa > 0 && pb < 0)) found.push_back(bisect(p, a, b));
    }
  }
  std::vector<double> inside;
  for (double r : found)
    if (r > lo && r < hi) inside.push_back(r);
  std::sort(inside.begin(), inside.end());
  inside.erase(std::unique(inside.begin(), inside.end()), inside.end());
  return inside;
}

MemberForces::MemberForces(double length, const audit::Six& printed,
                           std::vector<MemberLoad> loads)
    : length_(length), printed_(printed), loads_(std::move(loads)) {}

Poly MemberForces::piece(Quantity quantity, double x, Side side) const {
  // Equilibrium of the part from end i to the section: the end forces, then
  // each load on that part. NI, QI, MI are the printed values at end i.
  const double NI = printed_[0], QI = printed_[1], MI = printed_[2];
  Poly n, q, m;
  n.c[0] = NI;
  q.c[0] = QI;
  m.c[0] = MI;
  m.c[1] = QI;
  for (const MemberLoad& l : loads_) {
    const double a = l.a, w = l.q;
    const bool beyond = past(a, x, side);
    switch (l.kind) {
      case LoadKind::kPointForce:
        if (beyond) {
          q.c[0] += w;
          m.c[1] += w;
          m.c[0] -= w * a;
        }
        break;
      case LoadKind::kCouple:
        // An anticlockwise couple lowers M beyond it.
        if (beyond) m.c[0] -= w;
        break;
      case LoadKind::kUniform:
        if (!(a > 0)) break;  // no stretch
        if (!beyond) {
          q.c[1] += w;
          m.c[2] += w / 2;
        } else {
          q.c[0] += w * a;
          m.c[1] += w * a;
          m.c[0] -= w * a * a / 2;
        }
        break;
      case LoadKind::kRising:
        if (!(a > 0)) break;
        if (!beyond) {  // w t / a at t: Q gains w x^2 / 2a, M w x^3 / 6a
          q.c[2] += w / (2 * a);
          m.c[3] += w / (6 * a);
        } else {
          q.c[0] += w * a / 2;
          m.c[1] += w * a / 2;
          m.c[0] -= w * a * a / 3;
        }
        break;
      case LoadKind::kAxialPoint:
        // A force towards end j relieves the tension beyond it.
        if (beyond) n.c[0] -= w;
        break;
      case LoadKind::kAxialUniform:
        if (!(a > 0)) break;
        if (!beyond)
          n.c[1] -= w;
        else
          n.c[0] -= w * a;
        break;
      case LoadKind::kImposed:
      case LoadKind::kThermal:
        break;  // they act through the end forces alone
    }
  }
  switch (quantity) {
    case Quantity::kN:
      return n;
    case Quantity::kQ:
      return q;
    case Quantity::kM:
      m.add(moment_, 1);
      return m;
  }
  return {};
}

double MemberForces::value(Quantity quantity, double x, Side side) const {
  if (x == 0 && side == Side::kBefore) {
    const std::size_t k = static_cast<std::size_t>(index_of(quantity));
    return printed_[k];
  }
  if (x == length_ && side == Side::kAfter) {
    switch (quantity) {
      case Quantity::kN:
        return printed_[3];
      case Quantity::kQ:
        return printed_[4];
      case Quantity::kM:
        return -printed_[5];
    }
  }
  return piece(quantity, x, side).at(x);
}

void add_breaks(double length, const std::vector<MemberLoad>& loads,
                std::vector<double>& breaks) {
  for (const MemberLoad& l : loads)
    if (pframe::load_kind(l.kind).reach != pframe::Reach::kNowhere && l.a > 0 &&
        l.a < length)
      breaks.push_back(l.a);
}

bool acts_at(const std::vector<MemberLoad>& loads, double x) {
  for (const MemberLoad& l : loads)
    if (pframe::load_kind(l.kind).jumps != pframe::Jump::kNone && l.a == x) return true;
  return false;
}

}  // namespace combine
