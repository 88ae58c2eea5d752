// The axial force N, the shear Q and the bending moment M along one member
// under one load set (a case, or one unit of a patterned case), in
// polynomial pieces: between two places where a load acts, starts or ends,
// N and Q are polynomials of degree 2 at most and M of degree 3, so each
// extreme of a sum of them can be found exactly.
//
// Signs: x runs from end i (0) to end j (L); N is positive in tension; Q is
// the sum of the forces along local y on the part from end i to the section,
// so that dM/dx = Q, Q(0) = QI and Q(L) = QJ of the printed table; M is
// positive where the member's right side, looking from end i to end j, is in
// tension, the sense of the printed MI: M(0) = MI and M(L) = -MJ.
#pragma once

#include <array>
#include <vector>

#include "frame/frame_model.h"
#include "frame/mechanics.h"

namespace combine {

enum class Quantity { kN, kQ, kM };
inline constexpr std::array<Quantity, 3> kQuantities = {
    Quantity::kN, Quantity::kQ, Quantity::kM};
inline int index_of(Quantity q) { return static_cast<int>(q); }
const char* quantity_name(Quantity q);  // "N", "Q", "M"

// Where a section is taken at a place where a value may jump (a point
// force, a couple, an axial point force): just before it, coming from end i,
// or just after it.
enum class Side { kBefore, kAfter };

// c[0] + c[1] x + c[2] x^2 + c[3] x^3.
struct Poly {
  std::array<double, 4> c{};
  double at(double x) const { return c[0] + x * (c[1] + x * (c[2] + x * c[3])); }
  Poly derivative() const { return {{c[1], 2 * c[2], 3 * c[3], 0}}; }
  void add(const Poly& p, double factor) {
    for (std::size_t k = 0; k < 4; ++k) c[k] += factor * p.c[k];
  }
  int degree() const {
    for (int k = 3; k > 0; --k)
      if (c[static_cast<std::size_t>(k)] != 0) return k;
    return 0;
  }
};

// The real roots of p strictly between lo and hi, ascending, each to the
// precision of a double (a root where p touches zero without crossing is one
// too). None for a polynomial that is 0 throughout.
std::vector<double> roots_inside(const Poly& p, double lo, double hi);

class MemberForces {
 public:
  // `printed`: the member's line of the end-force table (NI .. MJ);
  // `loads`: the member's loads in this load set.
  MemberForces(double length, const audit::Six& printed,
               std::vector<audit::MemberLoad> loads);

  // The polynomial that gives `quantity` on `side` of x: on the stretch
  // after x up to the next place where a load acts, or before it back to
  // the previous one.
  Poly piece(Quantity quantity, double x, Side side) const;

  // The value at a section. At the ends the printed values themselves:
  // before 0 NI, QI, MI; after L NJ, QJ and -MJ.
  double value(Quantity quantity, double x, Side side) const;

  double length() const { return length_; }
  const std::vector<audit::MemberLoad>& loads() const { return loads_; }

  // A second-order answer's moment of the axial force on the member's
  // deflection from end i, added to M along it (the ends keep their printed
  // values, which hold it already).
  void add_to_moment(const Poly& p) { moment_.add(p, 1); }

 private:
  double length_;
  audit::Six printed_;
  std::vector<audit::MemberLoad> loads_;
  Poly moment_;
};

// Adds to `breaks` the places inside (0, L) where one of `loads` acts,
// starts or ends (the position of a point action, the end of a distributed
// load); a temperature or an imposed displacement has none.
void add_breaks(double length, const std::vector<audit::MemberLoad>& loads,
                std::vector<double>& breaks);

// Whether a load acts at a point (its value jumps there), exactly at x.
bool acts_at(const std::vector<audit::MemberLoad>& loads, double x);

}  // namespace combine
