// Values as the companions write them: exact decimal digits, rounded once.
#include "drawing/values.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <unordered_map>

#include "reports/fields.h"

namespace audit {

namespace {

std::string exact_fixed(double value, int decimals) {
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
  std::string out = kept.substr(0, whole);
  if (decimals) out.append(1, '.').append(kept, whole);
  const bool zero = kept.find_first_not_of('0') == std::string::npos;
  if (value < 0 && !zero) out.insert(out.begin(), '-');
  return out;
}

}  // namespace

std::string fixed(double value, int decimals) {
  // A drawing labels the same end forces over and over (every panel, every
  // trial spot of a label), and the exact digits cost a multi-precision
  // conversion each: each value's text is made once. The bits and the places
  // are the key, so -0.0 and 0.0 stay apart as they print apart. A thread's
  // own table, cleared when full, so that a long run of many frames holds
  // no more than a few thousand texts.
  constexpr std::size_t kMostKept = 1 << 14;
  constexpr int kTables = 8;  // places 0 to 7; more are made each time
  thread_local std::unordered_map<std::uint64_t, std::string> made[kTables];
  if (decimals < 0 || decimals >= kTables) return exact_fixed(value, decimals);
  auto& table = made[decimals];
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const auto found = table.find(bits);
  if (found != table.end()) return found->second;
  if (table.size() >= kMostKept) table.clear();
  return table.emplace(bits, exact_fixed(value, decimals)).first->second;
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
