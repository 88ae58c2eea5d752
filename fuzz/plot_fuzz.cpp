// pframe-plot's drawing of an arbitrary data file, written to memory: the
// analysis as the program runs it, and where the frame is solved and is no
// mechanism, the checker's findings, the printed words and the drawing.
//
// Checks: the drawing starts with the head that marks a drawing and ends
// the document; it is no larger than the bound set from the frame's size
// (drawing_bound in plot/drawing.h), whatever the values; nothing writes a
// file beside the data file.
#include <cstdint>
#include <string>

#include "frame/analysis.h"
#include "rules/check.h"
#include "fuzz/fuzz_support.h"
#include "plot/drawing.h"
#include "plot/output.h"
#include "plot/report.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view file(reinterpret_cast<const char*>(data), size);
  fuzz::empty_work_directory();
  fuzz::put_file("D.DAT", file);
  const std::string path = std::string(fuzz::work_path()) + "/D.DAT";
  const audit::Analysis analysis = audit::analyse(path, -1);
  if (analysis.status == 0) {
    const plot::Findings findings = plot::examine(analysis);
    if (findings.errors.empty()) {
      const audit::FileCheck check = audit::check_file(path);
      const std::string words =
          plot::checker_text(path, check.findings) + plot::report_text(findings);
      fuzz::check(!words.empty(), "no report");
      const std::string svg =
          plot::drawing_of(path, analysis, findings, check.findings);
      fuzz::check(plot::is_drawing(svg), "a drawing without its head");
      fuzz::check(svg.size() >= 7 && svg.compare(svg.size() - 7, 7, "</svg>\n") == 0,
                  "a drawing that does not end its document");
      fuzz::check(svg.size() <= plot::drawing_bound(analysis.frame),
                  "a drawing larger than its frame's bound");
    }
  }
  fuzz::check(fuzz::entry_count() == 1, "a file written beside the data file");
  fuzz::empty_work_directory();
  return 0;
}
