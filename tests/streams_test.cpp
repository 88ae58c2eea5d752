// The console that cannot be written: on a full device, closed, or a pipe
// whose reader has gone. The program runs as a child process with its
// streams set up so; the golden portal run is the reference for everything
// that must not change (its result file, its console where that is caught).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>

#include "child_process.h"
#include "driver/phases.h"
#include "harness.h"
#include "recio/recio.h"

namespace pframe_test {
namespace {

using child_process::Options;
using child_process::Stream;

// A fresh folder holding the golden portal's data file.
struct Folder {
  std::string path;
  Folder() {
    char pattern[] = "/tmp/pframe-streams-XXXXXX";
    path = ::mkdtemp(pattern);
    const std::string data = load_golden("portal").before.at("PORTAL.DAT");
    std::FILE* f = std::fopen((path + "/PORTAL.DAT").c_str(), "wb");
    std::fwrite(data.data(), 1, data.size(), f);
    std::fclose(f);
  }
  ~Folder() {
    if (std::system(("rm -rf '" + path + "'").c_str()) != 0) {
    }
  }
  std::string file(const std::string& name) const {
    return read_file(path + "/" + name);
  }
  bool has(const std::string& name) const {
    struct stat st;
    return ::stat((path + "/" + name).c_str(), &st) == 0;
  }
};

const char kFullLine[] =
    "pframe: cannot write the standard output: No space left on device\n";
const char kClosedLine[] =
    "pframe: cannot write the standard output: Bad file descriptor\n";
const char kGoneLine[] =
    "pframe: cannot write the standard output: Broken pipe\n";

struct Case {
  const char* what;
  std::string typed;
  Options streams;
  int status;       // -1: killed by SIGPIPE
  std::string err;  // all of standard error ("*": not caught)
  // PORTAL.OUT is the golden one; else it is not made at all.
  bool result_written;
  // Standard output, where it is caught, is the golden console.
  bool golden_console;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class UnwritableConsole : public ::testing::TestWithParam<Case> {};

TEST_P(UnwritableConsole, FailsAndSaysSoAndChangesNothingElse) {
  const Case& c = GetParam();
  const Golden g = load_golden("portal");
  Folder folder;
  const child_process::Result r =
      child_process::run(PFRAME_BINARY, {}, folder.path, c.typed, c.streams);
  if (c.status < 0) {
    EXPECT_FALSE(r.exited);
    EXPECT_EQ(r.signal, SIGPIPE);
  } else {
    EXPECT_TRUE(r.exited) << "signal " << r.signal;
    EXPECT_EQ(r.status, c.status);
  }
  if (c.err != "*") {
    EXPECT_EQ(r.err, c.err);
  }
  if (c.golden_console) {
    EXPECT_EQ(r.out, g.console);
  }
  // The data file is never written, whatever descriptor it was given.
  EXPECT_EQ(folder.file("PORTAL.DAT"), g.before.at("PORTAL.DAT"));
  if (c.result_written)
    EXPECT_EQ(folder.file("PORTAL.OUT"), g.after.at("PORTAL.OUT"));
  else
    EXPECT_FALSE(folder.has("PORTAL.OUT"));
}

const std::string kTyped = "PORTAL.DAT\r\nPORTAL.OUT\r\n";
const std::string kTypedErr = "PORTAL.DAT\r\nERR\r\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, UnwritableConsole,
    ::testing::Values(
        Case{"the screen on a full device", kTyped, {Stream::kFull}, 1,
             kFullLine, true, false},
        Case{"the results shown on a screen on a full device",
             "PORTAL.DAT\r\nCON\r\n", {Stream::kFull}, 1, kFullLine, false,
             false},
        // The second prompt is written out before standard input is read
        // again: with the screen closed, the data file opened first would
        // have its number and receive the prompt and the report.
        Case{"the screen closed, and standard input ends at the second prompt",
             "PORTAL.DAT\r\n", {Stream::kClosed}, 1, kClosedLine, false, false},
        Case{"the screen closed", kTyped, {Stream::kClosed}, 1, kClosedLine,
             true, false},
        // The results go to the ERR device, which cannot be written: there
        // is nowhere to say so, and the status says failure.
        Case{"the ERR device on a full device", kTypedErr,
             {Stream::kCaught, Stream::kFull}, 1, "*", false, true},
        Case{"the ERR device closed", kTypedErr,
             {Stream::kCaught, Stream::kClosed}, 1, "*", false, true},
        // A reader that went away ends the program as SIGPIPE ends one that
        // does not catch it: silently; the result file is complete.
        Case{"the screen's reader gone", kTyped, {Stream::kReaderGone}, -1, "",
             true, false},
        Case{"the ERR device's reader gone", kTypedErr,
             {Stream::kCaught, Stream::kReaderGone}, -1, "", false, true},
        // Where SIGPIPE was inherited ignored, the closed pipe is a failed
        // write like any other, as programs that ignore it report it.
        Case{"the screen's reader gone, SIGPIPE ignored", kTyped,
             {Stream::kReaderGone, Stream::kCaught, true}, 1, kGoneLine, true,
             false},
        // The reference: both streams written, status 0.
        Case{"every stream written", kTyped, {}, 0, "", true, true}));

// The same in-process, the screen on a full device: the line on standard
// error, the status 1, the result file complete.
TEST(UnwritableConsole, InProcessRunSaysSoOnItsErrorStream) {
  const Golden g = load_golden("portal");
  Folder folder;
  recio::Environment environment;
  const int typed = ::memfd_create("typed", 0);
  ASSERT_EQ(::write(typed, g.typed.data(), g.typed.size()),
            static_cast<ssize_t>(g.typed.size()));
  ::lseek(typed, 0, SEEK_SET);
  const int errors = ::memfd_create("errors", 0);
  environment.input_fd = typed;
  environment.output_fd = ::open("/dev/full", O_WRONLY);
  environment.error_fd = errors;
  environment.directory_fd = ::open(folder.path.c_str(), O_RDONLY | O_DIRECTORY);
  EXPECT_EQ(pframe::pframe_main(environment), 1);
  EXPECT_EQ(child_process::read_back(errors), kFullLine);
  EXPECT_EQ(folder.file("PORTAL.OUT"), g.after.at("PORTAL.OUT"));
  for (int fd : {typed, errors, environment.output_fd, environment.directory_fd})
    ::close(fd);
}

}  // namespace
}  // namespace pframe_test
