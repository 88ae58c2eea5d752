// Units, files and the console (placeholder).
#include <cstdlib>

#include "recio/internal.h"
#include "recio/recio.h"
#include "recio/wide.h"

namespace recio {

int run(const Environment&, void (*body)()) { body(); return 0; }
void print_begin(int) { std::abort(); }
void print_text(const char*, std::size_t) { std::abort(); }
void print_end() { std::abort(); }
void read_line(int, char*, std::size_t) { std::abort(); }
void open(int, const char*, std::size_t, int, int, int, int) { std::abort(); }
void close(int, int) { std::abort(); }
void fail_io(int, int, int) { std::abort(); }
void fail_io(int) { std::abort(); }
void reject(int, const std::string&, int) { std::abort(); }
void fail_arith(int) { std::abort(); }
void locate(int, int) {}
void note_arith_site(int) {}

namespace detail {
void put_record(int, const char*, std::size_t) { std::abort(); }
int next_char(int) { std::abort(); }
void note_item() {}
void note_statement(int, int) {}
}  // namespace detail

}  // namespace recio
