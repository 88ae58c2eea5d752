// Where a drawing goes. The companion never replaces a file it did not make:
// an existing output is replaced only when it starts with the head that every
// drawing carries (drawing_head() in plot/svg.h). A file is written beside
// its final place and renamed onto it, so that an interrupted or failed write
// leaves the previous drawing (or nothing) and never half a file.
//
// Nor is a file lost to a race: the output is checked when it is opened, and
// again when the drawing moves into place. Where there was no file, the
// drawing moves only if none has appeared since (a rename that refuses to
// replace, or a link); where there was an earlier drawing, its head is read
// again immediately before the rename.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

namespace plot {

class Output {
 public:
  enum class Verdict {
    kReady,    // open: write() may follow
    kRefused,  // a file that is not an earlier drawing, or a folder
    kFailed,   // the place cannot be written (a folder that refuses, say)
  };

  // Decides and opens the output `path` ("-" is standard output) for a
  // drawing of `data_file`. Touches no existing file: a regular file gets a
  // hidden companion beside it, a device or a pipe is opened as it is.
  // `message` says why when the verdict is not kReady.
  Verdict open(const std::string& path, const std::string& data_file,
               std::string& message);

  bool to_standard_output() const { return kind_ == Kind::kStandardOutput; }

  // Writes the whole text and, for a file, renames it into place. On failure
  // nothing is left beside the output and `message` says why; a file that
  // took the output's place since open() is kept as it is.
  bool write(const std::string& text, std::string& message);

  // For the tests: called once the drawing is written beside the output,
  // before the output is checked again and the drawing moved into place, so
  // that a test can put a file there in between. The program sets none.
  void pause_before_move(std::function<void()> pause) { pause_ = std::move(pause); }

  // Removes the companion file of a write that did not finish.
  ~Output();

  Output() = default;
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

 private:
  enum class Kind { kNone, kStandardOutput, kDirect, kFile };
  Kind kind_ = Kind::kNone;
  int fd_ = -1;
  std::string shown_;   // the name as given, for messages
  std::string target_;  // the file renamed onto (a link's target)
  std::string temporary_;
  bool replaces_ = false;  // an earlier drawing stood at target_ at open()
  std::function<void()> pause_;
  void discard();
  // Moves the written drawing onto target_; false with `error` set, or with
  // `taken` where the output is no longer pframe-plot's to replace.
  bool move_into_place(int& error, std::string& taken);
};

// Whether `text` (the first bytes of a file) is a drawing of pframe-plot.
bool is_drawing(const std::string& text);

}  // namespace plot
