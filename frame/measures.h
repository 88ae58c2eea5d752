// The measures that the findings about the frame and the drawing companion
// share, so that both say the same things about the same frame: the scales
// that results are compared with, the rounding of a place, and how many
// digits of the printed results the reference solution confirms.
#pragma once

#include <array>
#include <vector>

#include "frame/frame_model.h"
#include "frame/mechanics.h"
#include "reports/fields.h"

namespace audit {

// Single precision holds a coordinate of the frame's size to about this share
// of it (2^-24, half the spacing of floats just below a power of two): a
// movement below it cannot even be told from the rounding of where the joint
// is.
inline constexpr double kRoundingOfPlace = 0x1p-24;

// No structural material strains by 5 % with heat: steel at 1000 K of fire
// reaches 1.4 %, concrete 1 %, timber along the grain far less, and the
// widest plastics (1E-04 a kelvin) 1 % at 100 K. A temperature load beyond
// it has its coefficient and depth swapped, or is no temperature; the end
// forces it makes are no reason to change the force unit.
inline constexpr double kThermalStrainAbove = 0.05;
// The strain of a temperature load: its coefficient times its largest
// temperature (0 for a load of another kind).
double thermal_strain(const MemberLoad& load);

// What a difference in a result of each kind is measured against.
//   force:       the largest force of any kind: joint loads, member-load
//                resultants and fixed-end forces (the loads of an imposed
//                displacement or a temperature are its fixed-end forces),
//                reactions, N and Q; and never below the largest moment
//                over the frame's size (a frame under a temperature
//                gradient has no force but rounding);
//   moment:      the larger of the largest moment (of the same sources) and
//                the force scale times the frame's size;
//   translation: the largest translation, and never below the rounding of
//                a place (kRoundingOfPlace times the frame's size);
//   rotation:    the larger of the largest rotation and the translation
//                scale over the frame's size.
struct Scales {
  double force = 0, moment = 0, translation = 0, rotation = 0;
};
// From the frame's loads and one solution of it (use the double-precision
// one: the scale must not grow with the noise it measures).
Scales scales(const Frame& frame, const Solution& solution);

// The rounding of a place: kRoundingOfPlace times the frame's size. A
// translation within it is no movement.
double place_rounding(const Frame& frame);

// Nothing moves beyond the rounding of a place: every translation, and every
// rotation times the frame's size, within place_rounding.
bool nothing_moves(const Frame& frame,
                   const std::vector<std::array<double, 3>>& displacement);

// ---------------------------------------------------------------------------
// Precision of the printed results.

// The largest difference of one group of results, beyond what the printed
// field can show, relative to its scale; where it is and how many significant
// digits that leaves: d digits are trusted while the difference stays within
// half a unit of the d-th digit of the scale (5 x 10^-d of it), so 1.000
// printed .999 keeps 3 and printed .982 keeps 2.
struct Deviation {
  double relative = 0;  // 0: every difference within the printed resolution
  int digits = 7;       // trustworthy significant digits, 0 to 7
  int where = 0;        // joint or member, 1-based; 0 when relative is 0
  int component = 0;    // 0..2 (NX, NY, NF) or 0..5 (NI .. MJ)
};
struct PrecisionCheck {
  Deviation displacements, end_forces;
  int digits() const {
    return displacements.digits < end_forces.digits ? displacements.digits
                                                    : end_forces.digits;
  }
  bool ok() const { return digits() >= kTrustedDigits; }
  // Fewer digits than these is worth a warning: the tables print four
  // significant digits at best, and a third of them wrong is a result that
  // no longer reads as the same number.
  static constexpr int kTrustedDigits = 3;
};
// `displacement` and `printed` as the analysis program printed them, against
// `exact` (the double-precision solution of the same frame).
PrecisionCheck precision(const Frame& frame, const Solution& exact,
                         const std::vector<std::array<double, 3>>& displacement,
                         const std::vector<Six>& printed);

// One unit of the last digit that the tables show of a value, by the fields
// they are written with: the displacements' significant digits, the end
// forces' decimals.
double displacement_resolution(double value);
inline constexpr double kForceResolution = [] {
  double unit = 1;
  for (int d = 0; d < pframe::kEndForceField.digits; ++d) unit /= 10;
  return unit;
}();

}  // namespace audit
