/*
 * Builds the labels that go beside values from the two words parse_units accepts. Units::of joins
 * those words into each compound unit, and the heading, the report sentence and the JSON take
 * their compounds from it, so a change there reaches them all.
 */
#include "files/units.h"

#include <sstream>

#include "files/text.h"

namespace audit {

std::string Units::of(Dimension d) const {
  // Tested before the kind, so undeclared units give "" even for a rotation, whose "rad" needs
  // neither word.
  if (!declared()) return "";
  switch (d) {
    case Dimension::kForce:
      return force;
    case Dimension::kLength:
      return length;
    case Dimension::kMoment:
      return force + "·" + length;
    case Dimension::kPerLength:
      return force + "/" + length;
    case Dimension::kStiffness:
      return force + "·" + length + "²";
    case Dimension::kRotation:
      return "rad";
    case Dimension::kNone:
      return "";
  }
  return "";
}

std::string Units::after(Dimension d) const {
  const std::string u = of(d);
  return u.empty() ? "" : " (" + u + ")";
}

std::string Units::sentence() const {
  if (!declared())
    return "Units: those of the data files (none declared): forces and lengths "
           "as entered, rotations in rad.";
  return "Units: force " + force + ", length " + length + "; moments " + of(Dimension::kMoment) +
         ", distributed loads " + of(Dimension::kPerLength) + ", rotations rad.";
}

std::string units_json(const Units& u) {
  if (!u.declared()) return "null";
  return "{\"force\": " + json_string(u.force) + ", \"length\": " + json_string(u.length) +
         ", \"moment\": " + json_string(u.of(Dimension::kMoment)) +
         ", \"distributed\": " + json_string(u.of(Dimension::kPerLength)) +
         ", \"rotation\": \"rad\"}";
}

bool parse_units(const std::string& text, Units& units, std::string& why) {
  std::istringstream in(text);
  // A word that is not there stays empty; `more` is read only to catch a third one, so "kN" and
  // "kN m s" are both refused.
  std::string force, length, more;
  in >> force >> length >> more;
  const auto plain = [](const std::string& w) {
    // Unsigned, so that the bytes of a UTF-8 "µm" (0xC2 0xB5) pass; as signed chars they would be
    // negative and fall below 0x21.
    for (unsigned char c : w)
      if (c < 0x21 || c == 0x7f || c == '"' || c == '<' || c == '>' || c == '&' || c == ',')
        return false;
    return !w.empty();
  };
  if (force.empty() || length.empty() || !more.empty()) {
    why = "units need two words, a force and a length (\"kN m\")";
    return false;
  }
  if (!plain(force) || !plain(length)) {
    why = "a unit is a word of printable characters, without \" < > & or a comma";
    return false;
  }
  // Set only after both checks, so a refusal leaves the caller's units as they were.
  units.force = force;
  units.length = length;
  return true;
}

}  // namespace audit
