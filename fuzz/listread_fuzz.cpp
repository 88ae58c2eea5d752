// The free-format reader on arbitrary bytes, through the public statements on
// a data file, INTEGER and REAL items mixed.
//
// Input: byte 0 gives the items per statement (1 to 8), byte 1 a mask of
// their types (bit i set: item i is INTEGER), the rest is the data file. Statements are
// read until a fault ends the run, which it must: the file is finite and each
// statement moves on by at least one record.
//
// Checks: the run ends with status 1 and one report whose code is one of the
// reader's; a REAL read is finite; the number of statements stays within the
// records of the file.
#include <cmath>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "recio/recio.h"

namespace {

int items_per_statement = 1;
unsigned integer_mask = 0;
long statement_limit = 0;
long statements = 0;

void body() {
  recio::open(20, "D.DAT", 5, 0, recio::kStatusOld, recio::kAccessSequential,
              recio::kFormFormatted);
  for (;;) {
    ++statements;
    fuzz::check(statements <= statement_limit, "a statement that does not move on");
    recio::read_begin(20);
    for (int i = 0; i < items_per_statement; ++i) {
      if (integer_mask & (1u << i)) {
        std::int32_t value = 0;
        recio::read_integer(value);
      } else {
        float value = 0;
        recio::read_real(value);
        fuzz::check(std::isfinite(value), "a REAL read that is not finite");
      }
    }
    recio::read_end();
  }
}

bool reader_code(int code) {
  switch (code) {
    case 1236: case 1274: case 1281: case 1282: case 1283: case 1298: return true;
    default: return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  items_per_statement = 1 + data[0] % 8;
  integer_mask = data[1];
  const std::string_view file(reinterpret_cast<const char*>(data + 2), size - 2);
  // Each statement ends at a record end (CR LF or a lone LF) or at the end
  // of the file.
  statement_limit = fuzz::count(file, "\n") + 2;
  statements = 0;

  static const int console = fuzz::memory_file("console");
  static const int reports = fuzz::memory_file("reports");
  fuzz::put_file("D.DAT", file);

  const recio::Environment environment =
      fuzz::environment_on(-1, console, console, reports);
  const int status = recio::run(environment, body);

  const std::string out = fuzz::contents(reports);
  fuzz::check_ending(status, out);
  fuzz::check(status == 1, "the reading loop ended without a fault");
  fuzz::check(reader_code(fuzz::report_code(out)), "a report code the reader does not raise");
  return 0;
}
