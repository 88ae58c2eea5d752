// Where pframe-combine writes: the report, the CSV tables, the drawing and
// the data files. It never replaces a file it did not make (one without a
// mark of marks.h) nor any file it reads (the combination file, a case's
// data file, by any name or link). A file is written beside its place and
// renamed onto it when complete, so an interrupted or failed write leaves
// the previous file (or nothing) and never half a file. A device or a pipe
// is written directly; "-" is the standard output.
#pragma once

#include <string>
#include <vector>

namespace combine {

class Output {
 public:
  enum class Verdict {
    kReady,    // write() may follow
    kRefused,  // a file it did not make, an input, a folder
    kFailed,   // the place cannot be written (a path through a file, say)
  };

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
  // changed since): `refused` tells a refusal from a failure.
  bool write(const std::string& text, std::string& message, bool& refused);

 private:
  std::string path_;
  std::vector<std::string> inputs_;
};

// A folder that --csv or --data writes into: an existing folder, or one
// that can be made in an existing folder (made by make_folder). A file in
// its place is refused.
Output::Verdict settle_folder(const std::string& path, std::string& message);
bool make_folder(const std::string& path, std::string& message);

}  // namespace combine
