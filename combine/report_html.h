// pframe-combine's calculation report as one HTML page: the title block
// (the combination file and each case's data file with their SHA-256, the
// version, the date, the units), the model as entered in words, each
// case's loads in words, the findings, the cases and the combinations with
// their factors, each combination's tables, the envelopes with the
// governing combination, the frame-wide maxima, and the envelope diagrams
// inline.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "combine/marks.h"
#include "combine/results.h"

namespace combine {

std::string report_html(const Results& results, const std::string& plan_bytes,
                        const std::vector<FileFinding>& findings);

}  // namespace combine
