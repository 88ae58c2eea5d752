// The units a user declares once (a force and a length: "kN m"), and the
// unit of each kind of value in them: kN, m, kN·m, kN/m, kN·m², rad. The
// programs convert nothing; the words only label. Undeclared, every value
// is in the data file's own units, and a heading says so.
#pragma once

#include <string>

namespace audit {

enum class Dimension {
  kForce,      // N, Q, RX, RY, EA, a point load
  kLength,     // x, coordinates, NX, NY
  kMoment,     // M, RM, a couple
  kPerLength,  // a distributed load
  kStiffness,  // EI: force × length²
  kRotation,   // NF
  kNone,       // a factor, a count
};

struct Units {
  std::string force, length;  // both empty: undeclared
  bool declared() const { return !force.empty(); }
  // The unit of `d` ("kN·m"); "" where undeclared or for kNone.
  std::string of(Dimension d) const;
  // " (kN·m)" after a heading; "" where undeclared.
  std::string after(Dimension d) const;
  // The sentence a report opens with: "Units: force kN, length m." or that
  // the units are the data file's own.
  std::string sentence() const;
};

// The units as a JSON value: null where undeclared, else an object of the
// force, the length, the moment, the distributed load and the rotation.
std::string units_json(const Units& units);

// Reads "FORCE LENGTH": two words of printable characters. False, with
// `why`, otherwise.
bool parse_units(const std::string& text, Units& units, std::string& why);

}  // namespace audit
