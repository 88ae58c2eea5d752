// The checker on an arbitrary data file, beside a whole run of pframe on the
// same file with a fixed dialogue (the data file D.DAT, the result R.OUT).
//
// Checks: every finding comes from a rule of the table and points inside the
// file (a line at most one past the last); wherever pframe ends with a
// report, the checker has an error with that report's code, and where pframe
// ends normally the analysis the checker ran did too; the checker writes no
// file; the places the reader gives hold the texts it gives, in the lines
// the checker quotes from.
#include <cstdint>
#include <string>

#include "rules/check.h"
#include "driver/phases.h"
#include "fuzz/fuzz_support.h"

namespace {

const char kTyped[] = "D.DAT\r\nR.OUT\r\n";

// pframe's own run: its status and the code of its report (0: none).
int pframe_run(std::string_view file, int& code) {
  fuzz::empty_work_directory();
  fuzz::put_file("D.DAT", file);
  static const int typed = fuzz::memory_file("typed");
  static const int console = fuzz::memory_file("console");
  static const int reports = fuzz::memory_file("reports");
  fuzz::refill(typed, kTyped);
  const int status = pframe::pframe_main(
      fuzz::environment_on(typed, console, console, reports));
  const std::string report = fuzz::contents(reports);
  fuzz::check_ending(status, report);
  code = fuzz::report_code(report);
  return status;
}

struct Places final : recio::ReadObserver {
  const audit::Lines* lines = nullptr;
  void item(const recio::ReadItem& it) override {
    if (it.kind != recio::ReadKind::kValue) return;
    fuzz::check(
        it.record >= 1 && it.record <= static_cast<int>(lines->text.size()),
        "a value on a line the file does not have");
    const std::string_view line =
        lines->text[static_cast<std::size_t>(it.record - 1)];
    fuzz::check(
        it.column >= 1 && static_cast<std::size_t>(it.column) <= line.size(),
        "a value beyond its line");
    // A text that ran over a record end (in apostrophes or parentheses)
    // holds bytes of two lines.
    const std::string_view here =
        line.substr(static_cast<std::size_t>(it.column - 1));
    fuzz::check(here.substr(0, it.text.size()) == it.text ||
                    it.text.size() > here.size(),
                "a value's text is not at its place");
  }
  void skipped(const recio::ReadSkip&) override {}
  void failed(const recio::ReadItem&, int) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view file(reinterpret_cast<const char*>(data), size);
  int code = 0;
  const int status = pframe_run(file, code);

  fuzz::empty_work_directory();
  fuzz::put_file("D.DAT", file);
  const std::string path = std::string(fuzz::work_path()) + "/D.DAT";
  const audit::FileCheck check = audit::check_file(path);
  fuzz::check(fuzz::entry_count() == 1, "the checker made a file");
  fuzz::check(check.opened, "the checker could not open the data file");
  fuzz::check(check.analysis.status == status,
              "the checker's analysis ended otherwise than pframe");
  const audit::Lines lines = audit::split_records(file);
  bool error_with_code = false;
  for (const audit::Finding& f : check.findings) {
    fuzz::check(f.rule != nullptr, "a finding without a rule");
    fuzz::check(f.where.line >= 0 &&
                    f.where.line <= static_cast<int>(lines.text.size()) + 1,
                "a finding beyond the end of the file");
    fuzz::check(!f.message.empty(), "a finding without a message");
    error_with_code =
        error_with_code ||
        (f.rule->severity == audit::Severity::kError && f.code == code);
  }
  if (status == 1)
    fuzz::check(error_with_code,
                "pframe's report is not one of the checker's errors");

  Places places;
  places.lines = &lines;
  audit::analyse(path, -1, &places);
  fuzz::empty_work_directory();
  return 0;
}
