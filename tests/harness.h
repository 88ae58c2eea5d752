// Running whole runs of the program from a test: a fresh working directory
// with the given files, the given typed lines and command-line words; the
// console bytes, exit status and every file of the directory afterwards.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "recio/recio.h"

namespace pframe_test {

using Files = std::map<std::string, std::string>;

struct Outcome {
  int status = -1;
  std::string console;  // every byte written to standard output
  std::string errors;   // every byte written to standard error
  Files files;          // every file in the working directory after the run
};

// Called with the working directory before the run, to lay out what a
// plain file cannot express (links, folders, modes).
using Prepare = std::function<void(const std::string& dir)>;

// In-process run.
Outcome run_frame(const Files& before, const std::string& typed,
                  const std::vector<std::string>& words = {},
                  const Prepare& prepare = {});

// A piece of work run alone as one run of the record layer (no dialogue):
// faults end in their report on the captured console, and files it opens
// are made in a fresh working directory holding `before`.
Outcome run_body(const std::function<void()>& body, const Files& before = {},
                 const std::string& typed = "");

// The same with no working directory and the console in memory, for tests
// that make thousands of runs: the status and the console (`files` empty).
Outcome run_in_memory(recio::RunBody body);

// The built program as a child process, in a fresh directory (real exit status).
Outcome run_binary(const Files& before, const std::string& typed,
                   const std::vector<std::string>& words = {});

// "a\nb\n" -> "a\r\nb\r\n": expectations written readably.
std::string crlf(std::string_view text);

// The five fields of a "PC =" line locate the failing operation in this
// program only: each such line becomes "PC = *" for comparisons.
std::string without_locator(const std::string& console);

// Whole file contents ("" when missing; check existence separately).
std::string read_file(const std::string& path);

// A checked whole run under tests/golden/<name>.
struct Golden {
  Files before, after;
  std::vector<std::string> words;
  std::string typed, console;
  int status = -1;
};
Golden load_golden(const std::string& name);

// Path of a file under tests/.
std::string test_data(const std::string& relative);

// How a fast form's run of a case ended beside its checked form's: alike
// and finished, alike in a fault (what a fault leaves is not used), or
// otherwise (the status or the console differ; the failure says which).
enum class Ending { kFinished, kFaulted, kOtherwise };

template <class Result>
Ending ending_of(const Result& got, const Result& want, int n, int& finished, int& faulted) {
  if (got.status != want.status || got.console != want.console) {
    ADD_FAILURE() << "case " << n << ": status " << got.status << " against " << want.status
                  << (got.console == want.console ? "" : ", and the console differs");
    return Ending::kOtherwise;
  }
  (want.status == 0 ? finished : faulted) += 1;
  return want.status == 0 ? Ending::kFinished : Ending::kFaulted;
}

}  // namespace pframe_test
