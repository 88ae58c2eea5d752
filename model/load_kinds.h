// The kinds of member load, written once. A member-load record holds its
// member, its type code and two values; the kind decides what the two values
// mean and how many values its extra group in the data file holds. Each
// folder keeps its own work per kind (fixed-end forces, forces along the
// member, drawing) in a switch over LoadKind without a default, so that a
// kind added here and missed there fails to compile.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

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

struct LoadKindRow {
  LoadKind kind;
  const char* name;  // an engineer's words for it
  int extra_values;  // values of its extra group in the data file
};

// One row a kind, in the order of their type codes.
inline constexpr std::array<LoadKindRow, 8> kLoadKinds = {{
    {LoadKind::kPointForce, "point force", 0},
    {LoadKind::kCouple, "couple", 0},
    {LoadKind::kUniform, "uniform load", 0},
    {LoadKind::kRising, "linearly rising load", 0},
    {LoadKind::kAxialPoint, "axial point force", 0},
    {LoadKind::kAxialUniform, "uniform axial load", 0},
    {LoadKind::kImposed, "imposed end displacements", 6},
    {LoadKind::kThermal, "temperature change", 3},
}};

// The row of a kind is found by its type code.
static_assert([] {
  for (std::size_t i = 0; i < kLoadKinds.size(); ++i)
    if (static_cast<std::size_t>(kLoadKinds[i].kind) != i + 1) return false;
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

}  // namespace pframe
