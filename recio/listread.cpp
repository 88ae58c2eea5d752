// Free-format input statements (placeholder until the reader lands).
#include <cstdlib>

#include "recio/internal.h"
#include "recio/recio.h"

namespace recio {

void read_begin(int) { std::abort(); }
void read_integer(std::int32_t&) { std::abort(); }
void read_real(float&) { std::abort(); }
void read_end() { std::abort(); }

}  // namespace recio
