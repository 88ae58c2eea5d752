// A finding as JSON: the one form of the object that pframe-check writes a
// line each of and pframe-combine keeps in its document, so that a program
// reading either reads the same fields the same way. Beside finding_line
// (findings.h), the finding as a line of text; apart from it because the
// findings link nothing but recio, and a JSON string is the companions'
// files' (files/text.h).
#pragma once

#include <string>

#include "rules/findings.h"

namespace audit {

// {"file":PATH,"line":N,"column":N,"severity":"error","code":CODE,
// "message":TEXT}, no blanks and no line end: CODE is the analysis
// program's number, else the rule's name as a string; a line or column of
// 0 means the file (or the line) as a whole.
std::string finding_json(const std::string& path, const Finding& finding);

}  // namespace audit
