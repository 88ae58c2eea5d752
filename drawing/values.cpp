// Values as the companions write them: exact decimal digits, rounded once.
#include "drawing/values.h"

#include <cmath>
#include <cstdio>

#include "reports/fields.h"

namespace audit {

std::string fixed(double value, int decimals) {
  // The exact decimal digits of the binary value, then one rounding, to the
  // places asked for but to no more than the 7 significant digits that
  // pframe shows of a REAL: its tables print 20000.001953125 as 20000.000.
  constexpr std::size_t kShownDigits = 7;
  char digits[400];
  std::snprintf(digits, sizeof digits, "%.80f", std::fabs(value));
  const std::string s = digits;
  const std::size_t point = s.find('.');
  const std::string all = s.substr(0, point) + s.substr(point + 1);
  std::size_t whole = point;
  std::size_t keep = whole + decimals;
  const std::size_t first = all.find_first_not_of('0');
  if (first != std::string::npos && first + kShownDigits < keep)
    keep = first + kShownDigits;
  std::string kept = all.substr(0, keep);
  if (all[keep] >= '5') {  // half away from zero
    int k = static_cast<int>(kept.size()) - 1;
    while (k >= 0 && kept[k] == '9') kept[k--] = '0';
    if (k >= 0) {
      ++kept[k];
    } else {
      kept.insert(kept.begin(), '1');
      ++whole;
    }
  }
  kept.resize(whole + decimals, '0');
  std::string out =
      kept.substr(0, whole) + (decimals ? "." + kept.substr(whole) : "");
  const bool zero = kept.find_first_not_of('0') == std::string::npos;
  return (value < 0 && !zero ? "-" : "") + out;
}

std::string force_text(double value) {
  return fixed(value, pframe::kEndForceField.digits);
}

std::string short_number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

}  // namespace audit

namespace audit {

std::string diagram_value(double value, bool moment) {
  return force_text(moment ? std::fabs(value) : value);
}

std::string diagram_rule(bool moment) {
  return moment ? "Drawn on the tension side of each member; values are magnitudes"
                : "Positive values drawn on the left of each member, looking from end i "
                  "to end j";
}

}  // namespace audit
