// Where a companion writes a file of its own. It never replaces a file it
// did not make (one whose first bytes lack the companion's mark) nor any
// file the run reads, by any name or link. A regular file is written beside
// its place under a short hidden name and moved onto it when complete, so
// that an interrupted or failed write leaves the earlier file (or nothing)
// and never half a file; a device or a pipe is written directly; "-" is the
// standard output.
//
// Nor is a file lost to a race: what stands at the output is checked when
// it is decided, and again when the file moves into place. Where nothing
// stood there, the file moves only if nothing has appeared since (a rename
// that refuses to replace, or a link); where an earlier file of the
// companion's stood there, its mark is read again immediately before the
// rename.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace audit {

// A companion's files and the words of its refusals.
struct Owner {
  // The hidden file's name beside the output, six random characters after
  // it: short, so that any output name the system allows leaves room.
  std::string hidden_prefix;  // ".pframe-plot-"
  // Whether `head`, the first bytes of a regular file, is one it made.
  std::function<bool(std::string_view head)> made;
  // After "will not write PATH: ": a file it did not make stands there.
  std::string not_made;
  // The same, found at the move: the earlier file was replaced meanwhile,
  // or a file appeared where there was none.
  std::string changed;
  std::string appeared;
};

// A file the run reads, and its words in a refusal ("it is " + named).
struct Input {
  std::string path;
  std::string named;
};

class OutputFile {
 public:
  enum class Verdict {
    kReady,    // open() or write() may follow
    kRefused,  // a file it did not make, an input, a folder
    kFailed,   // the place cannot be written (a path through a file, say)
  };

  OutputFile(Owner owner, std::string path, std::vector<Input> inputs)
      : owner_(std::move(owner)), shown_(std::move(path)), inputs_(std::move(inputs)) {}

  // Decides whether the output may be written: creates and touches nothing.
  // `message` says why when the verdict is not kReady.
  Verdict decide(std::string& message);

  // Decides again (what stands there may have changed) and opens: a regular
  // file gets its hidden file beside it, a device or a pipe is opened as it
  // is; no existing file is touched.
  Verdict open(std::string& message);

  bool to_standard_output() const { return shown_ == "-"; }

  // After open(): writes the whole text and, for a file, moves it into
  // place. On failure nothing is left beside the output and `message` says
  // why; a file that took the output's place since open() is kept as it is.
  bool write(const std::string& text, std::string& message);

  // For the tests: called once the file is written beside the output,
  // before the output is checked again and the file moved into place, so
  // that a test can put a file there in between. The programs set none.
  void pause_before_move(std::function<void()> pause) { pause_ = std::move(pause); }

  // Removes the hidden file of a write that did not finish.
  ~OutputFile();

  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

 private:
  enum class Kind { kNone, kStandardOutput, kDirect, kFile };
  const Owner owner_;
  std::string shown_;  // the name as given, for messages
  std::vector<Input> inputs_;
  Kind kind_ = Kind::kNone;
  int fd_ = -1;
  std::string target_;  // the file moved onto (a link's target)
  std::string temporary_;
  bool replaces_ = false;  // an earlier file of ours stood at target_
  bool direct_ = false;    // a device or a pipe stood there
  mode_t mode_ = 0;
  std::function<void()> pause_;
  void discard();
  // Moves the written file onto target_; false with `error` set, or with
  // `taken` where the output is no longer the companion's to replace.
  bool move_into_place(int& error, std::string& taken);
};

// Why a named pipe that nobody reads is not written: the analysis
// program's own words and code for such a result file.
inline constexpr const char* kNobodyReads =
    "Unknown device error (code 1045): a named pipe that nobody reads";

// The folder part of a path: "." for a bare name, "/" at the root.
std::string folder_of(const std::string& path);

}  // namespace audit
