// Where pframe-combine writes: the report, the CSV tables, the drawing and
// the data files, each by audit's writer of a companion's file. It never
// replaces a file it did not make (one without a mark of marks.h) nor any
// file it reads (the combination file, a case's data file, by any name or
// link), and keeps a file that appears in an output's place while it is
// written.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "files/output_file.h"

namespace combine {

class Output {
 public:
  using Verdict = audit::OutputFile::Verdict;

  // Decides whether `path` may be written, before anything is: creates and
  // touches nothing. `inputs` are the files the run reads.
  Verdict settle(const std::string& path, const std::vector<std::string>& inputs,
                 std::string& message);

  // The same, decided only when it is written: a file in a folder that the
  // run makes.
  void defer(const std::string& path, const std::vector<std::string>& inputs) {
    path_ = path;
    inputs_ = inputs;
  }

  bool to_standard_output() const { return path_ == "-"; }
  const std::string& path() const { return path_; }

  // Writes the whole text. Decides again first (what stands there may have
  // changed since): `refused` tells a refusal from a failure. A file that
  // appears in its place while it is written is kept: a failure.
  bool write(const std::string& text, std::string& message, bool& refused);

  // For the tests: see audit::OutputFile::pause_before_move.
  void pause_before_move(std::function<void()> pause) { pause_ = std::move(pause); }

  // A file of its own known otherwise than by its mark (a CSV table, which
  // has none: its first line is its header): `made` tells, `not_made` is the
  // refusal's words after "will not write PATH: ".
  void recognise(std::function<bool(std::string_view head)> made,
                 std::string not_made) {
    made_ = std::move(made);
    not_made_ = std::move(not_made);
  }

 private:
  std::function<bool(std::string_view head)> made_;
  std::string not_made_;
  audit::Owner owner() const;
  std::string path_;
  std::vector<std::string> inputs_;
  std::function<void()> pause_;
};

// A folder that --csv or --data writes into: an existing folder, or one
// that can be made in an existing folder (made by make_folder). A file in
// its place is refused.
Output::Verdict settle_folder(const std::string& path, std::string& message);
bool make_folder(const std::string& path, std::string& message);

}  // namespace combine
