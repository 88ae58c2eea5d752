// How far the frame's loads are from making it buckle, in double precision:
// the members' stiffness under axial force by the exact stability functions,
// the frame's tangent stiffness on a skyline, its elastic critical load
// factor and buckling mode, and what the factor means for the analysis.
//
// The factor is the smallest positive lambda for which the frame under
// lambda times its loads, with the first-order axial forces scaled by
// lambda, has a stiffness that is no longer positive definite. It is found
// by bisection on the number of the frame's buckling loads below lambda: the
// negative pivots of the LDL' factors of the tangent stiffness, plus, member
// by member, the buckling loads of the member with both ends clamped that
// lie below (they are the poles of its stability functions, which the
// factors cannot see). No dense matrix is formed.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "frame/mechanics.h"

namespace audit {

// ---------------------------------------------------------------------------
// One member under axial force.

// A stretch of a member with its own axial force (tension positive). A
// member without axial loads (kinds 5 and 6) is one stretch; one with them is
// cut at every place where such a load acts, starts or stops, and a stretch
// of a distributed axial load further into kAxialPieces equal pieces, each
// taking the force at its middle (the mean over it, N being linear there).
struct AxialPiece {
  double length = 0;
  double n = 0;
};
using AxialForce = std::vector<AxialPiece>;  // from end i to end j
// The force taken constant over each piece puts the factor of a cantilever
// under its own weight 0.64 % low with 8 pieces, 0.16 % with 16 and 0.07 %
// with 24 (the error falls with the square of the pieces); each piece costs
// one condensation of three motions at every factorisation.
inline constexpr int kAxialPieces = 24;

// The axial force along a member whose local end forces at end i are
// `end_i` (f1, f2, f3, as section() takes them).
AxialForce axial_force(const Beam& beam, const std::array<double, 3>& end_i);

// Every member's axial force under a solution's end forces (printed
// convention).
std::vector<AxialForce> axial_forces(const Frame& frame,
                                     const std::vector<Six>& printed);

// sum + factor * term, member by member, on the cuts of both (a sum of
// cases is cut wherever any of them is); an empty sum takes the term's cuts.
void add_forces(std::vector<AxialForce>& sum,
                const std::vector<AxialForce>& term, double factor);

// The work of the axial forces in a mode: per member, -N times the integral
// of v'^2 of the cubic through the mode's end motions (positive where the
// member is compressed and bends in the mode).
std::vector<double> mode_work(const Frame& frame,
                              const std::vector<AxialForce>& forces,
                              const std::vector<std::array<double, 3>>& mode);

// The stiffness of a prismatic member under a constant axial force n
// (tension positive), in local axes: the exact stability functions, by
// their power series where |n| L^2/EI < 2 (they cancel there) and by their
// closed forms beyond. `clamped_below` is set to the number of buckling
// loads of the member with both ends clamped that lie below the
// compression -n (none in tension).
Matrix6 tangent_stiffness(double length, double ea, double ei, double n,
                          int& clamped_below);

// The same for a member of `length` cut into pieces, each with its own
// force times `scale`, the inner joints condensed out; the pieces' lengths
// are taken as shares of their sum. `clamped_below` adds the negative pivots
// of the condensation to the pieces' own counts.
Matrix6 tangent_stiffness(const AxialForce& pieces, double length, double ea,
                          double ei, double scale, int& clamped_below);

// No axial force in any member, and the first-order axial forces of the
// frame's own loads (solved on the skyline); none where the frame moves
// freely.
std::vector<AxialForce> no_axial_forces(const Frame& frame);
std::vector<AxialForce> first_order_forces(const Frame& frame);

// The fixed-end forces (local, both ends held) of a beam's loads with the
// member under its axial force times `scale`: the member cut where its
// loads act and where its force changes, each stretch into equal pieces, at
// least kBowPieces in all, each piece with its own stability functions and
// its own loads' first-order fixed-end forces, the inner joints condensed
// out; so a transverse load's bow between the ends is amplified by the
// axial force (P-delta). A temperature's fixed-end forces are those of
// first order (they bow nothing), an imposed displacement's the tangent
// stiffness times it. At scale 0 the first-order ones, exactly.
inline constexpr int kBowPieces = 16;
Six tangent_fixed_end_forces(const Beam& beam, const AxialForce& force,
                             double scale);

// ---------------------------------------------------------------------------
// The frame's tangent stiffness on a skyline.

class TangentSystem {
 public:
  explicit TangentSystem(const Frame& frame);

  int equations() const { return n_; }
  const std::vector<std::array<int, 3>>& numbering() const { return eq_; }

  // Assembles the stiffness with every member's axial force `forces` times
  // `scale` and factorises it as L D L'. Returns the number of buckling
  // loads below: the negative pivots and the members' clamped counts. The
  // factors stay for solve().
  int factorise(const std::vector<AxialForce>& forces, double scale);

  // The joint loads less the fixed-end forces of the member loads, by
  // equation: of first order, or with the members under their axial
  // forces times `scale` (tangent_fixed_end_forces).
  std::vector<double> load_vector() const;
  std::vector<double> load_vector(const std::vector<AxialForce>& forces,
                                  double scale) const;

  // x with K x = b by the last factors.
  std::vector<double> solve(std::vector<double> b) const;

  // Joint displacements (global, per joint) from the unknowns.
  std::vector<std::array<double, 3>> displacements(
      const std::vector<double>& x) const;

  // Member m's end forces (printed convention) under joint displacements d,
  // with its stiffness and its fixed-end forces under axial force `force`
  // times `scale`.
  Six end_forces(int m, const AxialForce& force, double scale,
                 const std::vector<std::array<double, 3>>& d) const;

  // Of the last factorisation: its negative pivots alone, and its smallest
  // pivot relative to the diagonal entry it came from (a frame that moves
  // freely leaves one at the rounding of zero).
  int negative_pivots() const { return negative_; }
  int clamped_below() const { return clamped_; }  // the members' counts
  double log_determinant() const { return log_determinant_; }  // log |det|
  double smallest_relative_pivot() const { return smallest_; }

  // Skyline entries, for the benchmark's account.
  std::size_t entries() const { return value_.size(); }

 private:
  const Frame* frame_;
  int n_ = 0;
  std::vector<std::array<int, 3>> eq_;
  std::vector<std::array<int, 6>> location_;  // per member, 0 = held
  std::vector<Axis> axis_;
  std::vector<Six> fef_;                      // local, first order
  std::vector<Beam> beam_;
  std::vector<std::size_t> column_;           // start of each column
  std::vector<int> first_;                    // first row of each column
  std::vector<double> value_;                 // columns, top to diagonal
  std::vector<double> pivot_;                 // D
  int negative_ = 0, clamped_ = 0;
  double smallest_ = 0, log_determinant_ = 0;
  double at(int r, int c) const;  // r <= c, both 0-based and in the profile
};

// ---------------------------------------------------------------------------
// The elastic critical load factor.

enum class Buckling {
  kFound,          // factor > 0
  kNoCompression,  // no member is compressed: the loads cannot buckle it
  kReversed,       // only the loads reversed buckle it: factor < 0
  kNoBuckling,     // compressed bars that do not bend, and no factor buckles it
  kNotSolved,      // the frame moves freely, or a member has no length
};

struct BuckledMember {
  int member = 0;        // 1-based
  double share = 0;      // of the work of the axial forces in the mode
  double force = 0;      // compression at the critical load (mean)
  double effective = 0;  // effective length over the length: pi
                         // sqrt(EI/(force L^2)); 0 where not compressed
};

struct CriticalLoad {
  Buckling status = Buckling::kNotSolved;
  double factor = 0;
  int factorisations = 0;
  // The member that buckles between its joints, which stay still (its
  // clamped buckling load comes first); 0 where the mode moves joints.
  int within_member = 0;
  // The mode at the joints, global x, y, rotation, scaled so that its
  // largest translation is 1 (where no joint translates, its largest
  // rotation times the frame's size).
  std::vector<std::array<double, 3>> mode;
  // The members whose axial forces do most of the work in the mode, largest
  // share first, each with at least kNamedShare of it (at most kNamed).
  std::vector<BuckledMember> members;
};
inline constexpr double kNamedShare = 0.05;
inline constexpr std::size_t kNamed = 5;

// The relative width that the bisection leaves the factor in.
inline constexpr double kFactorTolerance = 1e-9;

// Under the first-order axial forces of the frame's own loads (the
// double-precision reference solution).
CriticalLoad critical_load(const Frame& frame);
// Under given axial forces, one per member (a combination's sums).
CriticalLoad critical_load(const Frame& frame,
                           const std::vector<AxialForce>& forces);

// The status in a word, for JSON and CSV: found, no-compression, reversed,
// no-buckling, not-solved.
const char* status_name(Buckling status);

// The mode along member m (1-based) at points + 1 equal steps, in its local
// axes: the cubic through its end motions across it, the straight line
// along it; for the member that buckles between still joints, its own bow
// (1 - cos 2 pi x/L)/2.
std::vector<ShapePoint> mode_shape(const Frame& frame,
                                   const CriticalLoad& critical, int m,
                                   int points = 24);

// The factor's words: "alpha_cr = 4.21" and the like, or the status.
std::string describe(const CriticalLoad& critical);

// ---------------------------------------------------------------------------
// What the factor means for a first-order analysis. One row a band, the
// first whose `from` the factor reaches.

enum class Consequence { kFirstOrder, kAmplify, kSecondOrder };
struct ConsequenceRow {
  Consequence kind;
  double from;       // the band holds factors from this one up
  const char* name;  // for JSON and CSV
  const char* text;
};
inline constexpr std::array<ConsequenceRow, 3> kConsequences = {{
    {Consequence::kFirstOrder, 10, "first-order",
     "a first-order analysis suffices"},
    {Consequence::kAmplify, 3, "amplify",
     "amplify the sway effects by 1/(1 - 1/alpha_cr)"},
    {Consequence::kSecondOrder, 0, "second-order",
     "a second-order analysis is needed"},
}};
// Below this factor a first-order analysis is worth a warning.
inline constexpr double kWarnBelow = 10;
inline constexpr const char* kUnderstates =
    "a first-order analysis understates the sway moments by about "
    "1/(1 - 1/alpha_cr)";

// The warning of a factor below kWarnBelow ("" for none): the factor, and
// what a first-order analysis misses by it (or that the loads are past it).
std::string stability_warning(const CriticalLoad& critical);

// A factor as the reports write it: four significant digits.
std::string factor_text(double factor);

// The row of a factor found (status kFound); a frame that cannot buckle
// under its loads needs no more than a first-order analysis.
const ConsequenceRow& consequence(const CriticalLoad& critical);
// 1/(1 - 1/factor), the amplification of the sway effects; 0 for a factor
// of 1 or below (no amplification holds there).
double amplification(double factor);

}  // namespace audit
