// A REAL as text that pframe reads back: the companions write REALs into
// data files, reports and tables that are read again, by pframe or by a
// person who types them in, and each must come back as the very REAL it
// was. The shortest text that names a float (by correct rounding) is not
// always that: pframe's reader forms a double first and rounds it to single
// after, and that second rounding can land on the neighbour. So the text is
// read back through pframe's own reader and lengthened until it comes back.
#pragma once

#include <string>
#include <string_view>

namespace recio {

// The text of finite `value` that pframe's free-format reader turns back
// into `value` itself, its sign too: "3.7", "-0", "1e+10", "7.0385307e-26".
// The C++ library's shortest text (std::to_chars: the fewest characters
// that name the float) where it reads back, which it does for all but one
// of the 2^31 positive floats and its negative; else the value rounded
// correctly to one significant digit more than that text has, and more,
// until it reads back. Nine digits always do. For a value that is not
// finite, "inf", "-inf" or "nan", which no reader takes.
std::string real_text(float value);

// Whether pframe's reader makes exactly `value` of `text` (-0 and 0 differ).
bool reads_back(std::string_view text, float value);

}  // namespace recio
