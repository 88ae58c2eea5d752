// A whole run on an arbitrary data file, with a fixed dialogue: the input is
// the data file D.DAT, the typed names are D.DAT and R.OUT.
//
// Checks: status 0 with no report or status 1 with exactly one; the result
// file begins with the title block (written before anything is read); the
// data file is left as it was; the run makes no file but the result file;
// a second run on the same file gives the same bytes (nothing of one run
// survives into the next).
#include <cstdint>
#include <string>

#include "driver/phases.h"
#include "fuzz/fuzz_support.h"

namespace {

const char kTyped[] = "D.DAT\r\nR.OUT\r\n";
const char kTitle[] =
    " Program name: PFRAME---2004.4.2\r\n"
    " Data file name: D.DAT       \r\n"
    " Result file name: R.OUT       \r\n";

struct Outcome {
  int status;
  std::string console, reports, result;
  bool operator==(const Outcome&) const = default;
};

Outcome run_once(std::string_view file) {
  fuzz::empty_work_directory();
  fuzz::put_file("D.DAT", file);
  static const int typed = fuzz::memory_file("typed");
  static const int console = fuzz::memory_file("console");
  static const int reports = fuzz::memory_file("reports");
  fuzz::refill(typed, kTyped);
  const recio::Environment environment =
      fuzz::environment_on(typed, console, console, reports);
  Outcome out;
  out.status = pframe::pframe_main(environment);
  out.console = fuzz::contents(console);
  out.reports = fuzz::contents(reports);

  fuzz::check_ending(out.status, out.reports);
  bool exists = false;
  out.result = fuzz::get_file("R.OUT", exists);
  fuzz::check(exists && out.result.compare(0, sizeof kTitle - 1, kTitle) == 0,
              "the result file does not begin with the title block");
  fuzz::check(fuzz::get_file("D.DAT", exists) == file, "the data file changed");
  fuzz::check(fuzz::entry_count() == 2, "the run made a file besides the result file");
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view file(reinterpret_cast<const char*>(data), size);
  const Outcome first = run_once(file);
  fuzz::check(run_once(file) == first, "a second run on the same data differs");
  fuzz::empty_work_directory();
  return 0;
}
