// Every value is the REAL the tables print, in the shortest text that
// reads back as it (recio/real_text); the measures of equilibrium and
// precision are doubles.
#include "plot/json.h"

#include <charconv>
#include <cmath>

#include "files/text.h"
#include "recio/real_text.h"
#include "rules/finding_json.h"

namespace plot {

namespace {

using audit::json_string;

const char* const kDisplacementName[3] = {"NX", "NY", "NF"};
const char* const kForceName[6] = {"NI", "QI", "MI", "NJ", "QJ", "MJ"};
const char* const kReactionName[3] = {"RX", "RY", "RM"};

// Narrows to single precision first, so the text has the digits of the printed REAL and not those
// of the double that carries it. JSON has no word for infinity or NaN, so such a value goes out as
// null.
std::string real(double value) {
  const float f = static_cast<float>(value);
  if (!std::isfinite(f)) return "null";
  return recio::real_text(f);
}

// Keeps the full double. to_chars without a precision gives the shortest text that reads back as
// the same value, 24 characters at the longest, so the buffer cannot run out. It writes no
// terminating zero, hence the length taken from r.ptr.
std::string number(double value) {
  if (!std::isfinite(value)) return "null";
  char buffer[40];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, r.ptr);
}

// Gives the place of the largest difference only when `where` is positive, since joints and
// members count from 1. The remainder by 3 or 6 keeps the component inside its table of names.
std::string deviation(const Deviation& d, bool displacements) {
  std::string out =
      "{\"relative\": " + number(d.relative) + ", \"digits\": " + std::to_string(d.digits);
  if (d.where > 0)
    out += std::string(displacements ? ", \"joint\": " : ", \"member\": ") +
           std::to_string(d.where) + ", \"component\": \"" +
           (displacements ? kDisplacementName[d.component % 3] : kForceName[d.component % 6]) +
           "\"";
  return out + "}";
}

}  // namespace

std::string report_json(const std::string& data, const Analysis& a, const Findings& f,
                        const std::vector<Finding>& checker, const audit::Units& units,
                        const audit::NameMap& names) {
  // Brings its own leading comma, so an unnamed joint or member adds nothing and the object stays
  // well formed.
  const auto name = [](const std::string& n) {
    return n.empty() ? std::string() : ", \"name\": " + json_string(n);
  };
  // -1 marks a frame without a double-precision solution; it turns into null under trusted_digits
  // below.
  const int digits = f.resolved ? f.precision.digits() : -1;
  // The mark has to stay the very first text: documents() in plot/output.cpp knows an earlier
  // report by these bytes and replaces only such a file. It also opens the outermost brace, which
  // the last line closes.
  std::string out =
      std::string(kJsonMark) + ", \"schema\": 1" +
      ", \"version\": \"" PFRAME_VERSION "\", \"file\": " + json_string(data) +
      ", \"units\": " + audit::units_json(units) + ",\n \"name\": " + json_string(data) +
      ", \"terms\": [{\"factor\": 1, \"case\": " + json_string(data) +
      "}], \"patterned\": false, \"trusted_digits\": " +
      (digits >= 0 ? std::to_string(digits) : "null") + ",\n \"values\": {\"displacements\": [";
  // The separator goes before each entry except the first, so no comma trails and an empty list
  // gives []. Index j holds joint j + 1.
  for (std::size_t j = 0; j < a.displacement.size(); ++j) {
    out += std::string(j ? ",\n    " : "\n    ") + "{\"joint\": " + std::to_string(j + 1) +
           name(names.joint(static_cast<int>(j) + 1));
    for (std::size_t d = 0; d < 3; ++d)
      out += std::string(", \"") + kDisplacementName[d] + "\": " + real(a.displacement[j][d]);
    out += "}";
  }
  out += "],\n  \"end_forces\": [";
  for (std::size_t m = 0; m < a.printed.size(); ++m) {
    out += std::string(m ? ",\n    " : "\n    ") + "{\"member\": " + std::to_string(m + 1) +
           name(names.member(static_cast<int>(m) + 1));
    for (std::size_t k = 0; k < 6; ++k)
      out += std::string(", \"") + kForceName[k] + "\": " + real(a.printed[m][k]);
    out += "}";
  }
  out += "],\n  \"reactions\": [";
  // Unlike the two lists above, the joint number comes from the reaction itself, not from its
  // place in the list.
  for (std::size_t h = 0; h < f.reactions.size(); ++h) {
    const Reaction& r = f.reactions[h];
    out += std::string(h ? ",\n    " : "\n    ") + "{\"joint\": " + std::to_string(r.joint) +
           name(names.joint(r.joint));
    // A direction that is not held gives null, which keeps it apart from a support whose reaction
    // happens to be 0.
    for (std::size_t d = 0; d < 3; ++d)
      out +=
          std::string(", \"") + kReactionName[d] + "\": " + (r.held[d] ? real(r.value[d]) : "null");
    out += "}";
  }
  out += "]},\n \"equilibrium\": {\"sum\": {\"X\": " + number(f.balance.sum[0]) +
         ", \"Y\": " + number(f.balance.sum[1]) + ", \"M\": " + number(f.balance.sum[2]) +
         "}, \"against\": {\"X\": " + number(f.balance.scale[0]) +
         ", \"Y\": " + number(f.balance.scale[1]) + ", \"M\": " + number(f.balance.scale[2]) +
         "}, \"tolerance\": " + number(kBalanceTolerance) +
         ", \"in_equilibrium\": " + (f.balance.ok(kBalanceTolerance) ? "true" : "false") +
         "},\n \"precision\": ";
  if (!f.resolved)
    out += "null";
  else
    out += "{\"displacements\": " + deviation(f.precision.displacements, true) +
           ", \"end_forces\": " + deviation(f.precision.end_forces, false) +
           ", \"trusted_digits\": " + std::to_string(digits) + "}";
  out += ",\n \"findings\": [";
  for (std::size_t k = 0; k < checker.size(); ++k)
    out += std::string(k ? ",\n  " : "\n  ") + audit::finding_json(data, checker[k]);
  return out + "]}\n";
}

}  // namespace plot
