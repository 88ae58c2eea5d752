// Formatted output statements (placeholder until the format interpreter lands).
#include <cstdlib>

#include "recio/internal.h"
#include "recio/recio.h"

namespace recio {

void write_begin(int, const char*) { std::abort(); }
void write_integer(std::int32_t) { std::abort(); }
void write_real(float) { std::abort(); }
void write_text(const char*, std::size_t) { std::abort(); }
void write_end() { std::abort(); }

}  // namespace recio
