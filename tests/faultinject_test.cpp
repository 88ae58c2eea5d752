// Fault injection: a run cut short or refused anywhere ends in one report,
// exit status 1, and a result file that keeps exactly what was written before
// the fault; no run crashes or waits for ever.
//
// Expected reports come from the table of error codes (class text, code,
// Status); the records that must survive come from the golden runs. The
// dialogue's own refusals (names, devices, missing files, a read-only result
// file) are in dialogue_test.cpp and are not repeated here.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>

#include "driver/phases.h"
#include "harness.h"

namespace pframe_test {
namespace {

int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos;
       at = text.find(what, at + what.size()))
    ++n;
  return n;
}

// The code of the report ("  Error Code" and a 5-character field), 0 if none.
int report_code(const std::string& console) {
  const std::string label = "\r\n  Error Code";
  const std::size_t at = console.find(label);
  return at == std::string::npos ? 0 : std::atoi(console.substr(at + label.size(), 5).c_str());
}

// The three lines of the report before its "PC =" line.
std::string report(const std::string& message, int code, int error_class) {
  char fields[64];
  std::snprintf(fields, sizeof fields, "  Error Code%5d, Status  %04X", code, error_class);
  return crlf("\n? Error: " + message + "\n" + fields + "\n");
}

// The whole portal run, checked against the golden run by e2e_test.cpp.
struct Portal {
  Golden golden = load_golden("portal");
  std::string data = golden.before.at("PORTAL.DAT");
  std::string result = golden.after.at("PORTAL.OUT");
  // The title block: the first three records.
  std::string title = result.substr(0, [&] {
    std::size_t at = 0;
    for (int i = 0; i < 3; ++i) at = result.find("\r\n", at) + 2;
    return at;
  }());
};

// ---------------------------------------------------------------------------
// Every prefix of the portal data file.
//
// A cut inside a group leaves a statement without its values (end of file,
// 1298) or a value cut to something that is no number (1236, 1274); a cut
// that leaves a shorter valid last value reads on, and may end normally, in a
// refusal of the data (13xx) or in an arithmetic fault (21xx). In every case:
// status 0 or 1, at most one report, the title block first.
//
// A clean cut, right after a blank or a line end, shortens no value: the
// values read are the golden run's, the statement that meets the end of the
// file echoes nothing, so the result file is the golden one up to some
// record end, and the run ends with 1298 (or normally, had the cut only
// dropped values that are never read).

const std::set<int> kReaderCodes = {1236, 1274, 1281, 1282, 1283, 1298};

bool acceptable_code(int code) {
  return kReaderCodes.count(code) || (code >= 1301 && code <= 1307) || code == 2100 ||
         code == 2101 || code == 2104 || code == 2136;
}

TEST(FaultInjection, EveryPrefixOfThePortalDataEndsCleanly) {
  const Portal portal;
  // A run that never ends fails here instead of stalling the suite.
  alarm(300);
  std::map<int, int> tally;  // report code (0: none) -> cuts
  for (std::size_t cut = 0; cut < portal.data.size(); ++cut) {
    SCOPED_TRACE("cut after " + std::to_string(cut) + " bytes");
    const Outcome out =
        run_frame({{"PORTAL.DAT", portal.data.substr(0, cut)}}, portal.golden.typed);
    const int code = report_code(out.console);
    ++tally[code];
    ASSERT_TRUE(out.status == 0 || out.status == 1) << out.status;
    EXPECT_EQ(count(out.console, "? Error: "), out.status);
    if (out.status == 1) {
      EXPECT_TRUE(acceptable_code(code)) << code;
    }
    ASSERT_EQ(out.files.count("PORTAL.OUT"), 1u);
    const std::string& result = out.files.at("PORTAL.OUT");
    EXPECT_EQ(result.substr(0, portal.title.size()), portal.title);
    const bool clean = cut == 0 || portal.data[cut - 1] == ' ' || portal.data[cut - 1] == '\n';
    if (clean) {
      EXPECT_TRUE(code == 1298 || (code == 0 && result == portal.result)) << code;
      EXPECT_EQ(result, portal.result.substr(0, result.size()));
      EXPECT_EQ(result.substr(result.size() - 2), "\r\n");
    }
    // The data file is only ever read.
    EXPECT_EQ(out.files.at("PORTAL.DAT"), portal.data.substr(0, cut));
  }
  alarm(0);
  std::string summary;
  for (const auto& [code, cuts] : tally)
    summary += " " + (code == 0 ? std::string("normal") : std::to_string(code)) + ":" +
               std::to_string(cuts);
  RecordProperty("outcomes", summary);
  std::printf("cuts by outcome:%s\n", summary.c_str());
  // The end of the file is met in every group.
  EXPECT_GT(tally[1298], 0);
}

// ---------------------------------------------------------------------------
// The environment failing around a run: one row per case.

struct Case {
  const char* what;
  Files before;
  std::string typed;
  std::vector<std::string> words;
  Prepare prepare;
  // The console after the prompts and whatever the run showed, from the
  // report's first line to the end of its code line.
  std::string report;
  int status;
  // Files after the run; a name mapped to "*" must exist, whatever it holds.
  Files after;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class EnvironmentFault : public ::testing::TestWithParam<Case> {};

TEST_P(EnvironmentFault, EndsWithItsReport) {
  const Case& c = GetParam();
  const Outcome out = run_frame(c.before, c.typed, c.words, c.prepare);
  EXPECT_EQ(out.status, c.status);
  if (c.report.empty()) {
    EXPECT_EQ(count(out.console, "? Error: "), 0) << out.console;
  } else {
    EXPECT_EQ(count(out.console, "? Error: "), 1) << out.console;
    EXPECT_NE(out.console.find(c.report), std::string::npos) << out.console;
  }
  for (const auto& [name, content] : c.after) {
    ASSERT_EQ(out.files.count(name), 1u) << name;
    if (content != "*") {
      EXPECT_EQ(out.files.at(name), content) << name;
    }
  }
  EXPECT_EQ(out.files.size(), c.after.size());
}

const Portal& portal() {
  static const Portal p;
  return p;
}

std::string cantilever_data() { return load_golden("cantilever").before.at("CANT.DAT"); }

// The golden cantilever result with the names of its title block replaced.
std::string cantilever_result(const std::string& data12, const std::string& result12) {
  std::string r = load_golden("cantilever").after.at("CANT.OUT");
  auto replace = [&](const std::string& from, const std::string& to) {
    const std::size_t at = r.find(from);
    if (at != std::string::npos) r.replace(at, from.size(), to);
  };
  replace("Data file name: CANT.DAT    ", "Data file name: " + data12);
  replace("Result file name: CANT.OUT    ", "Result file name: " + result12);
  return r;
}

// The title block of the golden runs with other names.
std::string title_block(const std::string& data12, const std::string& result12) {
  return crlf(" Program name: PFRAME---2004.4.2\n Data file name: " + data12 +
              "\n Result file name: " + result12 + "\n");
}

Prepare link_to(const std::string& target, const std::string& name, bool hard) {
  return [=](const std::string& dir) {
    const std::string from = dir + "/" + target, to = dir + "/" + name;
    ASSERT_EQ(hard ? link(from.c_str(), to.c_str()) : symlink(target.c_str(), to.c_str()), 0);
  };
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EnvironmentFault,
    ::testing::Values(
        Case{"standard input ends at the second prompt",
             {{"D.DAT", cantilever_data()}}, "D.DAT\r\n", {}, {},
             report("Operation error in file USER", 1298, 3), 1,
             {{"D.DAT", cantilever_data()}}},
        Case{"standard input ends at the result file's unit prompt",
             {{"D.DAT", cantilever_data()}}, "D.DAT\r\n\r\n", {}, {},
             "File name missing or blank - Please enter name\r\nUNIT 21? " +
                 report("Operation error in file USER", 1298, 3),
             1, {{"D.DAT", cantilever_data()}}},
        Case{"the words run out at the second name, then standard input",
             {{"D.DAT", cantilever_data()}}, "\r\n\r\n", {"D.DAT"}, {},
             "UNIT 21? " + report("Operation error in file USER", 1298, 3), 1,
             {{"D.DAT", cantilever_data()}}},
        // The whole run is shown; the result file's records reach the
        // device when they are written out, and it takes none of them.
        Case{"a full disk under the result file",
             {{"PORTAL.DAT", portal().data}}, "PORTAL.DAT\r\n/dev/full\r\n", {}, {},
             report("Device full error in file /dev/full", 1028, 8), 1,
             {{"PORTAL.DAT", portal().data}}},
        Case{"the result file is a symbolic link to the data file",
             {{"D.DAT", cantilever_data()}}, "D.DAT\r\nLINK.OUT\r\n", {},
             link_to("D.DAT", "LINK.OUT", false),
             report("File in use error in file LINK.OUT", 1036, 0xC), 1,
             {{"D.DAT", cantilever_data()}, {"LINK.OUT", cantilever_data()}}},
        Case{"the result file is a hard link to the data file",
             {{"D.DAT", cantilever_data()}}, "D.DAT\r\nHARD.OUT\r\n", {},
             link_to("D.DAT", "HARD.OUT", true),
             report("File in use error in file HARD.OUT", 1036, 0xC), 1,
             {{"D.DAT", cantilever_data()}, {"HARD.OUT", cantilever_data()}}},
        Case{"CON as the data file: the typed lines after the names are the data",
             {}, "CON\r\nR.OUT\r\n" + cantilever_data(), {}, {}, "", 0,
             {{"R.OUT", cantilever_result("CON         ", "R.OUT       ")}}},
        Case{"CON as the data file, and the typed data ends early",
             {}, "con\r\nR.OUT\r\n1 2 0 1 0\r\n1 1 1\r\n", {}, {},
             report("Operation error in file con", 1298, 3), 1, {{"R.OUT", "*"}}},
        Case{"an empty device as the data file", {}, "/dev/null\r\nR.OUT\r\n", {}, {},
             report("Operation error in file /dev/null", 1298, 3), 1,
             {{"R.OUT", title_block("/dev/null   ", "R.OUT       ")}}}));

TEST(FaultInjection, ConsoleDataFileRunsAsTheGoldenCantilever) {
  const Golden g = load_golden("cantilever");
  const Outcome out = run_frame({}, "CON\r\nR.OUT\r\n" + g.before.at("CANT.DAT"));
  // The data is read before anything is shown: the screen is the golden one.
  EXPECT_EQ(out.console, g.console);
  EXPECT_EQ(out.status, 0);
}

// A full disk under a result file of more than one output buffer and less
// than 64 KiB (the two-bay frame of make_frame99.py --family, 19,160 bytes):
// the run shows everything it shows when the file can be written, and the
// report comes at the close, as for the portal's small file; the buffer
// written out before then does not move it.
TEST(FaultInjection, FullDiskUnderAMidSizedResultIsMetAtTheClose) {
  const std::string data = read_file(test_data("regress/family2.dat"));
  ASSERT_FALSE(data.empty());
  const Outcome written = run_frame({{"F.DAT", data}}, "F.DAT\r\nR.OUT\r\n");
  ASSERT_EQ(written.status, 0);
  ASSERT_GT(written.files.at("R.OUT").size(), 16384u);
  ASSERT_LT(written.files.at("R.OUT").size(), 65536u);
  const Outcome full = run_frame({{"F.DAT", data}}, "F.DAT\r\n/dev/full\r\n");
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(count(full.console, "? Error: "), 1);
  EXPECT_EQ(full.console.substr(0, written.console.size()), written.console);
  // The report's first line end is the last one the run showed.
  EXPECT_EQ(full.console.find(report("Device full error in file /dev/full", 1028, 8)),
            written.console.size() - 2);
}

// The screen itself on a full disk: nothing shown reaches it, and the run
// goes on as if it did, the result file complete (the golden one); only its
// status says that the screen lost everything (standard error, where it
// would say so, is the same full device).
TEST(FaultInjection, FullScreenLeavesTheRunAlone) {
  const Golden g = load_golden("portal");
  char dir[] = "/tmp/pframe-full-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string data = std::string(dir) + "/PORTAL.DAT", typed = std::string(dir) + "/typed";
  for (const auto& [path, content] : {std::pair{data, g.before.at("PORTAL.DAT")}, std::pair{typed, g.typed}}) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(content.data(), 1, content.size(), f);
    std::fclose(f);
  }
  recio::Environment environment;
  environment.input_fd = ::open(typed.c_str(), O_RDONLY);
  environment.output_fd = ::open("/dev/full", O_WRONLY);
  environment.error_fd = environment.output_fd;
  environment.directory_fd = ::open(dir, O_RDONLY | O_DIRECTORY);
  const int status = pframe::pframe_main(environment);
  for (int fd : {environment.input_fd, environment.output_fd, environment.directory_fd}) ::close(fd);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(read_file(std::string(dir) + "/PORTAL.OUT"), g.after.at("PORTAL.OUT"));
  EXPECT_EQ(std::system(("rm -rf '" + std::string(dir) + "'").c_str()), 0);
}

// ---------------------------------------------------------------------------
// Runs that must end however long their input lasts: a data file that never
// ends (a device with no separators), a named pipe as the data file (the
// program must not wait as its own writer) or as the result file (nobody
// reads it). Each runs in a child process with a time limit; the typed names
// are the fixtures under tests/regress/.

struct Ended {
  bool ended = false;
  int status = -1;
};

Ended run_with_limit(const std::string& typed_fixture, const Files& before,
                     const Prepare& prepare, unsigned seconds) {
  const std::string typed = read_file(test_data("regress/" + typed_fixture));
  const pid_t pid = fork();
  if (pid == 0) {
    alarm(seconds);
    const Outcome out = run_frame(before, typed, {}, prepare);
    _exit(out.status == 0 || out.status == 1 ? out.status : 3);
  }
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  Ended e;
  e.ended = WIFEXITED(wstatus);
  e.status = e.ended ? WEXITSTATUS(wstatus) : -1;
  return e;
}

Prepare make_pipe(const std::string& name) {
  return [=](const std::string& dir) {
    ASSERT_EQ(mkfifo((dir + "/" + name).c_str(), 0644), 0);
  };
}

TEST(FaultInjection, EndlessDataFileEnds) {
  const Ended e = run_with_limit("hang-endless-data.stdin", {}, {}, 5);
  EXPECT_TRUE(e.ended) << "reading /dev/zero as the data file does not end";
  EXPECT_EQ(e.status, 1);
}

TEST(FaultInjection, PipeAsDataFileEnds) {
  const Ended e = run_with_limit("hang-pipe-data.stdin", {}, make_pipe("PIPE"), 5);
  EXPECT_TRUE(e.ended) << "a named pipe as the data file waits for ever";
  EXPECT_EQ(e.status, 1);
}

TEST(FaultInjection, PipeAsResultFileEnds) {
  const Ended e = run_with_limit("hang-pipe-result.stdin", {{"D.DAT", cantilever_data()}},
                                 make_pipe("PIPE"), 5);
  EXPECT_TRUE(e.ended) << "a named pipe as the result file waits for ever";
  EXPECT_EQ(e.status, 1);
}

}  // namespace
}  // namespace pframe_test
