// The kinds of member load, written once. A member-load record holds its
// member, its type code and two values; the kind decides what the two values
// mean and how many values its extra group in the data file holds. What a
// kind is (where it acts, along which axis, what its extra group holds, which
// diagram it makes jump) is a column of the table below, read wherever the
// fact is needed. What each folder does per kind (fixed-end forces, forces
// along the member, drawing) stays in a switch over LoadKind without a
// default, so that a kind added here and missed there fails to compile.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace pframe {

enum class LoadKind : std::int32_t {
  kPointForce = 1,    // transverse force q at distance a from end i
  kCouple = 2,        // couple q at distance a
  kUniform = 3,       // transverse load q per length from end i over a
  kRising = 4,        // transverse load rising from 0 at end i to q at a
  kAxialPoint = 5,    // axial force q at distance a
  kAxialUniform = 6,  // axial load q per length from end i over a
  kImposed = 7,       // given end displacements, six in an extra group
  kThermal = 8,       // temperatures T1, T2, T0 in an extra group; a is the
                      // expansion coefficient, q the depth of the section
};

// Where a load of the kind stands on its member, which says what its a is:
// the place it acts at (from end i), the length it runs over from end i, or
// no place at all (its a is a material value, or unused).
enum class Reach : std::int8_t { kAt, kOver, kNowhere };

// What its q is: a force or a couple at a, a force per length, along local y
// (transverse) or local x (axial); or no load at all (the depth of a
// section, or unused).
enum class Acts : std::int8_t { kTransverse, kAxial, kCouple, kNoForce };

// What its extra group in the data file holds.
enum class Extra : std::int8_t { kNone, kEndDisplacements, kTemperatures };

// The diagram that jumps where the load acts: N, Q or M, or none (a load
// spread over a stretch bends the diagram, it makes none jump).
enum class Jump : std::int8_t { kNone, kN, kQ, kM };

struct LoadKindRow {
  LoadKind kind;
  const char* name;  // an engineer's words for it
  Reach reach;
  Acts acts;
  Jump jumps;
  Extra extra;
  int extra_values;  // values of its extra group in the data file
};

// One row a kind, in the order of their type codes.
inline constexpr std::array<LoadKindRow, 8> kLoadKinds = {{
    {LoadKind::kPointForce, "point force", Reach::kAt, Acts::kTransverse, Jump::kQ,
     Extra::kNone, 0},
    {LoadKind::kCouple, "couple", Reach::kAt, Acts::kCouple, Jump::kM, Extra::kNone, 0},
    {LoadKind::kUniform, "uniform load", Reach::kOver, Acts::kTransverse, Jump::kNone,
     Extra::kNone, 0},
    {LoadKind::kRising, "linearly rising load", Reach::kOver, Acts::kTransverse,
     Jump::kNone, Extra::kNone, 0},
    {LoadKind::kAxialPoint, "axial point force", Reach::kAt, Acts::kAxial, Jump::kN,
     Extra::kNone, 0},
    {LoadKind::kAxialUniform, "uniform axial load", Reach::kOver, Acts::kAxial,
     Jump::kNone, Extra::kNone, 0},
    {LoadKind::kImposed, "imposed end displacements", Reach::kNowhere, Acts::kNoForce,
     Jump::kNone, Extra::kEndDisplacements, 6},
    {LoadKind::kThermal, "temperature change", Reach::kNowhere, Acts::kNoForce,
     Jump::kNone, Extra::kTemperatures, 3},
}};

// The row of a kind is found by its type code.
static_assert([] {
  for (std::size_t i = 0; i < kLoadKinds.size(); ++i)
    if (static_cast<std::size_t>(kLoadKinds[i].kind) != i + 1) return false;
  return true;
}());

// A kind's columns agree: a place is where a force stands, an extra group
// is what a load without a place reads, and only a load at a place jumps.
static_assert([] {
  for (const LoadKindRow& row : kLoadKinds) {
    if ((row.reach == Reach::kNowhere) != (row.acts == Acts::kNoForce)) return false;
    if ((row.reach == Reach::kNowhere) != (row.extra != Extra::kNone)) return false;
    if ((row.extra == Extra::kNone) != (row.extra_values == 0)) return false;
    if ((row.jumps != Jump::kNone) != (row.reach == Reach::kAt)) return false;
  }
  return true;
}());

inline constexpr std::int32_t kFirstLoadType = 1;
inline constexpr std::int32_t kLastLoadType = static_cast<std::int32_t>(kLoadKinds.size());

// Whether a type code is one of the kinds.
constexpr bool known_load_type(std::int32_t type) {
  return type >= kFirstLoadType && type <= kLastLoadType;
}

// The kind a type code acts as: a code outside the kinds acts as a
// transverse point force, the analysis program's rule.
constexpr LoadKind acting_kind(std::int32_t type) {
  return known_load_type(type) ? static_cast<LoadKind>(type) : LoadKind::kPointForce;
}

constexpr const LoadKindRow& load_kind(LoadKind kind) {
  return kLoadKinds[static_cast<std::size_t>(kind) - 1];
}

constexpr std::int32_t type_number(LoadKind kind) { return static_cast<std::int32_t>(kind); }

// The type codes of the kinds whose row passes `in`, as a reader takes
// them: "1 to 6" for a run of three or more, "7 and 8", "1, 3 and 4"; ""
// where none does.
template <typename Test>
std::string load_types(Test in) {
  std::string out;
  std::size_t k = 0, listed = 0, count = 0;
  for (const LoadKindRow& row : kLoadKinds) count += in(row) ? 1 : 0;
  while (k < kLoadKinds.size()) {
    if (!in(kLoadKinds[k])) {
      ++k;
      continue;
    }
    std::size_t end = k;
    while (end + 1 < kLoadKinds.size() && in(kLoadKinds[end + 1])) ++end;
    const std::size_t run = end - k + 1;
    const auto code = [](std::size_t at) { return std::to_string(at + 1); };
    const auto joined = [&](std::size_t taken) {
      // Before the last of all: " and "; before others: ", ".
      return out.empty() ? "" : taken == count ? " and " : ", ";
    };
    if (run >= 3) {
      out += joined(listed + run) + code(k) + " to " + code(end);
      listed += run;
    } else {
      for (std::size_t at = k; at <= end; ++at) out += joined(++listed) + code(at);
    }
    k = end + 1;
  }
  return out;
}

}  // namespace pframe
