// The JSON object of a finding: see finding_json.h.
#include "rules/finding_json.h"

#include "files/text.h"

namespace audit {

// The finding's rule must be set, since its severity is read every time. A nonzero code is written
// as a bare number, otherwise the rule's name as a string.
std::string finding_json(const std::string& path, const Finding& f) {
  return "{\"file\":" + json_string(path) +
         ",\"line\":" + std::to_string(f.where.line) +
         ",\"column\":" + std::to_string(f.where.column) +
         ",\"severity\":\"" + severity_word(f.rule->severity) +
         "\",\"code\":" +
         (f.code != 0 ? std::to_string(f.code) : json_string(f.rule->name)) +
         ",\"message\":" + json_string(f.message) + "}";
}

}  // namespace audit
