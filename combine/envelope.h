// The envelope of a set of combinations: along every member the largest and
// the smallest N, Q and M, each with the combination (and the units of its
// patterned cases) that governs; at every held direction of every joint the
// largest and smallest reaction; at every joint the largest and smallest
// displacement in each direction.
//
// The sections of a member are its ends, both sides of every place where a
// load acts, starts or ends, 20 equal steps, and the places of the
// envelope's own extremes, found exactly: between two places where loads
// act, a combination's value is a polynomial plus the units' polynomials
// where they raise it (lower it, for the smallest), so its extreme is at an
// end, where a unit's value changes sign, or where the derivative of the
// sum of the units present vanishes.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "combine/superpose.h"

namespace combine {

// The steps a member is sampled at, besides the places where loads act.
inline constexpr int kEqualSteps = 20;

struct Pick {
  double value = 0;
  int combination = -1;  // into the envelope's combinations
  UnitChoice units;
};

struct SectionRow {
  double x = 0;
  Side side = Side::kAfter;
  bool jump = false;     // a value differs on the two sides of x: two rows
  std::array<Pick, 3> largest, smallest;  // by Quantity
};

struct Extreme {
  Pick pick;
  double x = 0;
  Side side = Side::kAfter;
};

struct MemberEnvelope {
  int member = 0;  // 1-based
  double length = 0;
  std::vector<SectionRow> rows;  // by x, then the side before the side after
  std::array<Extreme, 3> largest, smallest;  // over the member, by Quantity
};

struct JointEnvelope {
  int joint = 0;      // 1-based
  int direction = 0;  // 0 x, 1 y, 2 rotation
  Pick largest, smallest;
};

struct Envelope {
  std::string name;
  std::vector<int> combinations;  // into the study's combinations
  std::vector<MemberEnvelope> members;
  std::vector<JointEnvelope> reactions;      // held directions only
  std::vector<JointEnvelope> displacements;  // every joint and direction
};

// `combinations` as resolve() gives them, `choose` the indices of those the
// envelope takes; the members worked out on up to `threads` threads.
Envelope envelope_of(const std::string& name, const std::vector<int>& choose,
                     const std::vector<Combination>& combinations,
                     const Study& study, int threads = 1);

// The same in parts, for a caller that works out the members among other
// work on its threads: member(m) for every member, each on any thread, then
// finish() once. The arguments must outlive it.
class EnvelopeWork {
 public:
  EnvelopeWork(const std::string& name, const std::vector<int>& choose,
               const std::vector<Combination>& combinations, const Study& study);
  ~EnvelopeWork();
  EnvelopeWork(EnvelopeWork&&) noexcept;
  std::size_t members() const;
  void member(std::size_t m);
  Envelope finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The largest (or smallest) value of one combination's `quantity` along a
// member, found exactly, and where: for tests and for the envelope.
Extreme extreme_along(const Combination& combination, const Study& study,
                      int member, Quantity quantity, bool largest);

// For a drawing: the envelope's largest and smallest `quantity` along one of
// its members, at the sections of its rows, both sides of every place where
// a load acts and `steps` equal steps, by x (the side before first).
struct CurveSample {
  double x = 0, largest = 0, smallest = 0;
};
std::vector<CurveSample> envelope_curve(const Envelope& envelope,
                                       const std::vector<Combination>& combinations,
                                       const Study& study, const MemberEnvelope& me,
                                       Quantity quantity, int steps);

// A combination's value at a section, the largest or the smallest.
double value_at(const Combination& combination, const Study& study,
                int member, Quantity quantity, double x, Side side,
                bool largest);

}  // namespace combine
