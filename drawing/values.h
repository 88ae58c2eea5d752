// Values as the companions write them, in their drawings and reports: the
// forces in the digits of the analysis program's end-force table, so that a
// value drawn reads as the value printed, and the data's own values short.
#pragma once

#include <string>

namespace audit {

// Fixed-point text of a value rounded half away from zero, as the analysis
// program's tables round; no sign on a value that rounds to zero.
std::string fixed(double value, int decimals);

// A force, moment or reaction in the field of the end-force table
// (pframe::kEndForceField), without its padding.
std::string force_text(double value);

// A short text for a value given in the data file (6 significant digits).
std::string short_number(double value);

}  // namespace audit

namespace audit {

// How both drawings write a value of a diagram: a moment as its magnitude,
// the side its diagram is drawn on (the tension side) giving its sense; an
// axial or a shear force signed. Each in the end-force table's digits.
std::string diagram_value(double value, bool moment);

// The one line under a diagram that says so.
std::string diagram_rule(bool moment);

}  // namespace audit
