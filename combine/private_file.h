// The private data file of a unit's run: pframe's reader takes a file's
// name, and a unit's loads are no file of the user's. In memory where the
// system has such files, else an unlinked file of the temporary folder;
// never in the user's folders, and gone when the process ends.
#pragma once

#include <string>

namespace combine {

// The name, for pframe's reader, of this process's private file, which now
// holds `text` (and nothing of what it held before); empty where no such
// file can be had. A worker that a fork made has a file of its own, never
// the one it inherited.
std::string hold_privately(const std::string& text);

}  // namespace combine
