// Where a drawing goes: audit's writer of a companion's file, with the
// drawing's mark. An existing output is replaced only when it starts with
// the head that every drawing carries (drawing_head() in plot/svg.h), and
// never when it is the data file; a file that appears there while the
// drawing is made is kept.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "files/output_file.h"

namespace plot {

class Output {
 public:
  using Verdict = audit::OutputFile::Verdict;

  // Decides and opens the output `path` ("-" is standard output) for a
  // drawing of `data_file`. Touches no existing file. `message` says why
  // when the verdict is not kReady.
  Verdict open(const std::string& path, const std::string& data_file,
               std::string& message);

  // A JSON document or an HTML report rather than a drawing: known by its
  // own first bytes.
  void document() { document_ = true; }

  bool to_standard_output() const { return file_ && file_->to_standard_output(); }

  // Writes the whole drawing and, for a file, moves it into place. On
  // failure nothing is left beside the output and `message` says why.
  bool write(const std::string& text, std::string& message);

  // For the tests: see audit::OutputFile::pause_before_move.
  void pause_before_move(std::function<void()> pause) { pause_ = std::move(pause); }

 private:
  std::unique_ptr<audit::OutputFile> file_;
  std::function<void()> pause_;
  bool document_ = false;
};

// Whether `text` (the first bytes of a file) is a drawing of pframe-plot.
bool is_drawing(const std::string& text);

}  // namespace plot
