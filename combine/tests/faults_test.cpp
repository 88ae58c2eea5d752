// pframe-combine under faults and hostile files: standard streams that
// cannot be written, limits on threads and memory, combination files made
// to cost more than their size.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <fcntl.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "combine/cli.h"
#include "combine/plan.h"
#include "frame/analysis.h"
#include "plot/cli.h"

namespace {

namespace fs = std::filesystem;

// A sanitized build reserves more address space than the limits here allow
// and runs many times slower: its runs check what comes out, with no limit
// of memory and a loose one of time.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

const fs::path kRoot = PFRAME_SOURCE;
const fs::path kExamples = kRoot / "examples";
constexpr const char* kOutOfMemory =
    "pframe-combine: out of memory: the run is too large for the memory this "
    "process may use\n";

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void spill(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

struct Ran {
  bool exited = false;
  int status = -1;  // the exit status where it exited, else the signal
  std::string out, err;
  double cpu_seconds = 0;  // the child's own, user and system
};

// The program on `words` in `dir`, its standard output and error caught in
// files beside the folder. `in_child` runs in the child just before the
// program starts (limits, another user, another standard output). Every
// run is cut off after 30 seconds.
Ran spawn(const fs::path& dir, const std::vector<std::string>& words,
          const std::function<void()>& in_child = {},
          const char* program = COMBINE_BINARY) {
  const fs::path out = dir.parent_path() / "spawn.out";
  const fs::path err = dir.parent_path() / "spawn.err";
  const int out_fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int err_fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<std::string> argv_text{program};
  argv_text.insert(argv_text.end(), words.begin(), words.end());
  std::vector<char*> argv;
  for (std::string& w : argv_text) argv.push_back(w.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    ::dup2(out_fd, STDOUT_FILENO);
    ::dup2(err_fd, STDERR_FILENO);
    ::close(out_fd);
    ::close(err_fd);
    ::alarm(30);
    if (in_child) in_child();
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(out_fd);
  ::close(err_fd);
  int raw = 0;
  rusage usage {};
  while (::wait4(pid, &raw, 0, &usage) < 0 && errno == EINTR) {
  }
  Ran r;
  r.cpu_seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                  1e-6 * static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
  r.exited = WIFEXITED(raw);
  r.status = r.exited ? WEXITSTATUS(raw) : WTERMSIG(raw);
  r.out = slurp(out);
  r.err = slurp(err);
  return r;
}

class Faults : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/combine_faults_XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    top = name;
    dir = top / "work";
    fs::create_directory(dir);
    // Readable by the unprivileged user that some runs take.
    fs::permissions(top, fs::perms::owner_all | fs::perms::group_read |
                             fs::perms::group_exec | fs::perms::others_read |
                             fs::perms::others_exec);
    for (const char* f :
         {"dead.dat", "imposed.dat", "wind.dat", "warming.dat", "portal.combo"})
      fs::copy_file(kExamples / f, dir / f);
  }
  void TearDown() override { fs::remove_all(top); }
  fs::path top, dir;
};

int count_of(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos;
       at = text.find(what, at + 1))
    ++n;
  return n;
}

TEST_F(Faults, AStandardOutputThatCannotBeWrittenFailsInOneLine) {
  struct Row {
    const char* what;
    std::function<void()> in_child;
    bool exited;
    int status;
    const char* err;
  };
  const Row rows[] = {
      {"a full device",
       [] {
         const int full = ::open("/dev/full", O_WRONLY);
         ::dup2(full, STDOUT_FILENO);
       },
       true, 1, "pframe-combine: cannot write the standard output: No space left on device\n"},
      {"a closed standard output", [] { ::close(STDOUT_FILENO); }, true, 1,
       "pframe-combine: cannot write the standard output: Bad file descriptor\n"},
      {"a reader that left, SIGPIPE ignored",
       [] {
         int fds[2];
         if (::pipe(fds) != 0) ::_exit(125);
         ::close(fds[0]);
         ::dup2(fds[1], STDOUT_FILENO);
         ::signal(SIGPIPE, SIG_IGN);
       },
       true, 1, "pframe-combine: cannot write the standard output: Broken pipe\n"},
      // As a program that does not catch the signal: ended by it, silently.
      {"a reader that left",
       [] {
         int fds[2];
         if (::pipe(fds) != 0) ::_exit(125);
         ::close(fds[0]);
         ::dup2(fds[1], STDOUT_FILENO);
         ::signal(SIGPIPE, SIG_DFL);
       },
       false, SIGPIPE, ""},
  };
  for (const Row& r : rows) {
    const Ran run = spawn(dir, {"portal.combo"}, r.in_child);
    EXPECT_EQ(run.exited, r.exited) << r.what;
    EXPECT_EQ(run.status, r.status) << r.what;
    EXPECT_EQ(run.err, r.err) << r.what;
  }
  // Findings that cannot be written fail the run as well.
  spill(dir / "bad.combo", "case G dead.dat\nbogus\n");
  const Ran lost = spawn(dir, {"bad.combo"}, [] { ::close(STDERR_FILENO); });
  EXPECT_TRUE(lost.exited);
  EXPECT_EQ(lost.status, 1);
}

TEST_F(Faults, ANamedPipeThatNobodyReadsIsRefusedAtOnce) {
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  const std::string why =
      "cannot write pipe: Unknown device error (code 1045): a named pipe that "
      "nobody reads\n";
  const Ran report = spawn(dir, {"portal.combo", "-o", "pipe"});
  EXPECT_EQ(report.status, 1);
  EXPECT_EQ(report.err, "pframe-combine: " + why);
  const Ran drawing = spawn(dir, {"portal.combo", "--svg", "pipe"});
  EXPECT_EQ(drawing.status, 1);
  EXPECT_EQ(drawing.err, "pframe-combine: " + why);
  const Ran plot = spawn(dir, {"dead.dat", "-o", "pipe"}, {}, PLOT_BINARY);
  EXPECT_EQ(plot.status, 1);
  EXPECT_EQ(plot.err, "pframe-plot: " + why);
  EXPECT_EQ(plot.out, "");
  EXPECT_TRUE(fs::is_fifo(dir / "pipe"));
}

TEST_F(Faults, OneOutputAtMostOnTheStandardOutput) {
  struct Row {
    std::vector<std::string> words;
    int status;
    const char* err;
  };
  const Row rows[] = {
      {{"--json", "--svg", "-"}, 2, "the report (without -o) and the drawing (--svg -)"},
      {{"--svg", "-"}, 2, "the report (without -o) and the drawing (--svg -)"},
      {{"-o", "-", "--svg", "-"}, 2, "the report (-o -) and the drawing (--svg -)"},
      {{"-o", "x.svg", "--svg", "x.svg"}, 2, "x.svg is named for two outputs"},
      {{"-o", "report.txt", "--svg", "-"}, 0, ""},
  };
  for (const Row& r : rows) {
    std::vector<std::string> words{(dir / "portal.combo").string()};
    for (const std::string& w : r.words)
      words.push_back(w == "x.svg" || w == "report.txt" ? (dir / w).string() : w);
    std::string out, err;
    EXPECT_EQ(combine::run(words, out, err), r.status) << words.back() << err;
    EXPECT_NE(err.find(r.err), std::string::npos) << err;
    if (r.status == 2) {
      EXPECT_EQ(out, "");
      EXPECT_FALSE(fs::exists(dir / "x.svg"));
    }
  }
  // The drawing alone on the standard output.
  const Ran drawing = spawn(dir, {"portal.combo", "-o", "again.txt", "--svg", "-"});
  EXPECT_EQ(drawing.status, 0) << drawing.err;
  EXPECT_EQ(drawing.out.rfind("<?xml", 0), 0u);
  EXPECT_EQ(drawing.out.substr(drawing.out.size() - 7), "</svg>\n");
}

// dead.dat with its beam load doubled: other reactions, the same frame.
std::string doubled_dead_load(const fs::path& dir) {
  std::string text = slurp(dir / "dead.dat");
  for (std::size_t at; (at = text.find("-12")) != std::string::npos;)
    text.replace(at, 3, "-24");
  return text;
}

// Between the two readings of one data file, the file is replaced by
// another (a rename onto it, as an editor saves) or written in place: the
// run either uses none of it, or gives the results of one file.
TEST_F(Faults, ACaseFileReplacedBetweenItsReadingsIsNotUsed) {
  const std::string before = slurp(dir / "dead.dat");
  const std::string after = doubled_dead_load(dir);
  struct Row {
    const char* jobs;
    bool in_place;
  };
  for (const Row r : {Row{"1", false}, Row{"4", false}, Row{"1", true}}) {
    spill(dir / "dead.dat", before);
    // As a file stands before a run: written a while ago, so that a write
    // in place is told by its time, whatever the clock's grain.
    fs::last_write_time(dir / "dead.dat",
                        fs::file_time_type::clock::now() - std::chrono::hours(1));
    bool replaced = false;
    audit::pause_between_readings([&](const std::string& path) {
      if (replaced || !path.ends_with("dead.dat")) return;
      replaced = true;
      if (r.in_place) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << after;
      } else {
        spill(dir / "new.dat", after);
        fs::rename(dir / "new.dat", path);
      }
    });
    std::string out, err;
    const int status = combine::run(
        {(dir / "portal.combo").string(), "--jobs", r.jobs}, out, err);
    audit::pause_between_readings(nullptr);
    EXPECT_EQ(status, 1) << r.jobs << err;
    EXPECT_EQ(out, "") << r.jobs;
    EXPECT_NE(err.find("case G: the data file changed while it was read"),
              std::string::npos)
        << r.jobs << " " << r.in_place << "\n" << err;
  }
  // Left alone, the new file runs.
  std::string out, err;
  EXPECT_EQ(combine::run({(dir / "portal.combo").string()}, out, err), 0) << err;
}

TEST_F(Faults, ADrawingIsOfOneFileAsItStood) {
  const std::string after = doubled_dead_load(dir);
  bool replaced = false;
  audit::pause_between_readings([&](const std::string& path) {
    if (replaced) return;
    replaced = true;
    spill(dir / "new.dat", after);
    fs::rename(dir / "new.dat", path);
  });
  const fs::path words = top / "plot.words";
  const int fd = ::open(words.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const plot::Ending e = plot::run(
      {(dir / "dead.dat").string(), "-o", (dir / "dead.svg").string()}, fd, fd);
  ::close(fd);
  audit::pause_between_readings(nullptr);
  EXPECT_EQ(e.status, 1);
  EXPECT_NE(slurp(words).find("dead.dat: the data file changed while it was read"),
            std::string::npos)
      << slurp(words);
  EXPECT_FALSE(fs::exists(dir / "dead.svg"));
}

// Under 1E38 G every value that dead load makes larger than 3.4 is beyond
// the REAL range: on the symmetric portal all its end forces but the shear
// at the beam's middle joint (QJ of member 2, QI of member 3), 22, and its
// 6 reactions. Its displacements, below 1E-3, stay within it.
TEST_F(Faults, ValuesThatNoFieldHoldsAreFoundAndCounted) {
  spill(dir / "huge.combo",
        "case G dead.dat\ncase W wind.dat\ncombination A = 1E38 G + W\n"
        "combination B = G + W\n");
  std::string out, err;
  EXPECT_EQ(combine::run({(dir / "huge.combo").string()}, out, err), 0) << err;
  // 1E38 times dead load is far past any load that buckles the portal, so
  // the stability warning stands beside the one of the fields.
  EXPECT_NE(err.find((dir / "huge.combo").string() +
                     ":3:13: warning: combination A: 28 values are too large "
                     "for their fields in the tables (shown as asterisks; "
                     "beyond the REAL range, null in JSON and CSV): they keep "
                     "no digit to trust [unprintable]\n"),
            std::string::npos)
      << err;
  EXPECT_NE(err.find("combination A: alpha_cr = "), std::string::npos) << err;
  EXPECT_NE(err.find("beyond the frame's elastic critical load"), std::string::npos) << err;
  EXPECT_EQ(err.find("combination B"), std::string::npos) << err;
  EXPECT_EQ(count_of(out, "; none of the 28 values too large for their fields "
                          "(asterisks)\n"),
            1);
  EXPECT_EQ(count_of(out, "none of the"), 1);  // B's values all print
  std::string json, json_err;
  EXPECT_EQ(combine::run({(dir / "huge.combo").string(), "--json"}, json, json_err), 0);
  EXPECT_EQ(count_of(json, "\"unprintable_values\": 28,"), 1);
  EXPECT_EQ(count_of(json, "unprintable_values"), 1);
}

// A plan read in time that grows with the square of its names took 9.5 s
// for 10^5 and 32 s for 2x10^5; read in linear time, either takes well under
// a second alone (0.14 s). The bound is of wall time on a machine that runs
// the whole suite side by side, so it leaves room for the load and still
// fails the square by far.
constexpr double kWallBound = 5.0;

// A plan with many names costs time and findings in proportion to its
// lines: every name's look-up a hash, every repeated name said once.
TEST(Plan, RepeatedUnitNamesAreSaidOnceEach) {
  std::string text = "case Q imposed.dat pattern\n";
  for (int k = 0; k < 8000; ++k) text += "unit A = " + std::to_string(k + 1) + "\n";
  for (int k = 0; k < 8000; ++k) text += "unit B = 9000\n";
  text += "combination X = Q\n";
  const auto start = std::chrono::steady_clock::now();
  const combine::PlanReading reading = combine::read_plan(text);
  const double seconds = std::chrono::duration<double>(
                             std::chrono::steady_clock::now() - start)
                             .count();
  EXPECT_LT(seconds, kSanitized ? 60.0 : kWallBound);
  std::map<std::string, int> by_rule;
  for (const combine::Finding& f : reading.findings) ++by_rule[std::string(f.rule->name)];
  // Each line after the first of a name: one finding for the name, said
  // against the name's first line; of B, one more for its member, which B's
  // first line holds.
  EXPECT_EQ(by_rule["repeated-name"], 7999 + 7999);
  EXPECT_EQ(by_rule["unit"], 7999);
  EXPECT_EQ(reading.findings.size(), 7999u * 3);
  for (const combine::Finding& f : reading.findings) {
    if (f.rule->name != std::string("repeated-name")) continue;
    EXPECT_TRUE(f.message.ends_with("stands at line 2") ||
                f.message.ends_with("stands at line 8002"))
        << f.message;
  }
}

TEST(Plan, TwoHundredThousandNamesAreReadInLinearTime) {
  constexpr int kNames = 200000;
  std::string cases, units = "case Q imposed.dat pattern\n", terms, envelope;
  for (int k = 0; k < kNames; ++k) {
    const std::string n = std::to_string(k);
    cases += "case C" + n + " dead.dat\n";
    terms += (k > 0 ? " + C" : "C") + n;
    units += "unit U" + n + " = " + std::to_string(k + 1) + "\n";
  }
  const std::string plans[] = {
      // Every case in one combination, then each case once more: its
      // factors add.
      cases + "combination X = " + terms + " + " + terms + "\n",
      units + "combination X = Q\n",
  };
  std::string many_combinations = "case G dead.dat\n", names;
  for (int k = 0; k < kNames; ++k) {
    many_combinations += "combination K" + std::to_string(k) + " = G\n";
    names += " K" + std::to_string(k) + " K" + std::to_string(k);
  }
  for (const std::string& text :
       {plans[0], plans[1], many_combinations + "envelope E =" + names + "\n"}) {
    const auto start = std::chrono::steady_clock::now();
    const combine::PlanReading reading = combine::read_plan(text);
    const double seconds = std::chrono::duration<double>(
                               std::chrono::steady_clock::now() - start)
                               .count();
    EXPECT_LT(seconds, kSanitized ? 60.0 : kWallBound) << text.substr(0, 40);
    EXPECT_FALSE(reading.has_errors());
  }
  const combine::PlanReading all = combine::read_plan(plans[0]);
  ASSERT_EQ(all.plan.combinations.size(), 1u);
  ASSERT_EQ(all.plan.combinations[0].terms.size(), std::size_t{kNames});
  EXPECT_EQ(all.plan.combinations[0].terms[kNames - 1].case_index, kNames - 1);
  EXPECT_EQ(all.plan.combinations[0].terms[kNames - 1].factor, 2.0f);
  EXPECT_EQ(all.findings.size(), std::size_t{kNames});  // one repeated-term each
}

// Findings grow with the names of a statement, not with their repeats, and
// memory with the file: a 10 MB line and a million lines of garbage are
// read within 768 MiB (the file's bytes, its tokens, one finding a line).
TEST_F(Faults, HugeLinesAndManyLinesStayWithinMemory) {
  if (kSanitized) GTEST_SKIP() << "address space limits need a plain build";
  std::string line = "case G dead.dat\ncase W wind.dat\ncombination A = W";
  // G's factors cancel: what is left is W's.
  for (int k = 0; k < 2500000; ++k) line += k % 2 ? " - G" : " + G";
  line += "\nenvelope E = A";
  for (int k = 0; k < 1000000; ++k) line += " A";
  spill(dir / "line.combo", line + "\n");
  std::string garbage;
  for (int k = 0; k < 1000000; ++k) garbage += "garbage " + std::to_string(k) + "\n";
  spill(dir / "garbage.combo", garbage);
  const rlimit limit{rlim_t{768} << 20, rlim_t{768} << 20};
  const auto limited = [&] { ::setrlimit(RLIMIT_AS, &limit); };
  const Ran long_line = spawn(dir, {"line.combo"}, limited);
  EXPECT_TRUE(long_line.exited);
  EXPECT_EQ(long_line.status, 0) << long_line.err.substr(0, 500);
  EXPECT_EQ(long_line.err,
            "line.combo:3:25: warning: case G stands 2500000 times in "
            "combination A: its factors add [repeated-term]\n"
            "line.combo:4:16: warning: combination A stands 1000001 times in "
            "envelope E: it counts once [repeated-term]\n");
  EXPECT_NE(long_line.out.find("Combination A = W + 0 G\n"), std::string::npos);
  const Ran lines = spawn(dir, {"garbage.combo"}, limited);
  EXPECT_TRUE(lines.exited);
  EXPECT_EQ(lines.status, 1);
  EXPECT_EQ(count_of(lines.err, "begins no statement"), 1000000);
}

// A word of 10 MB that might be a factor glued to a case (1GGG...G, a
// name start at every byte) is read in time that grows with its length.
TEST_F(Faults, AGluedWordOfTenMegabytesIsReadInLinearTime) {
  spill(dir / "glued.combo",
        "case G dead.dat\ncombination C = 1" + std::string(10000000, 'G') + "\n");
  const Ran run = spawn(dir, {"glued.combo", "-o", "/dev/null"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(count_of(run.err, "[glued-term]"), 1);
  EXPECT_NE(run.err.find("glued.combo:2:18: error: no case is named 'GGG"), std::string::npos);
  EXPECT_LT(run.cpu_seconds, kSanitized ? 60.0 : 2.0);
}

// Lines after the last group are read at the pace of reading: words cost
// no attempt to read them as a number. 500,000 lines (25 MB) took 0.7 s of
// the processor; the checker and the drawing now take well under half that.
TEST_F(Faults, LinesAfterTheLastGroupAreSkippedAtThePaceOfReading) {
  std::string text = slurp(dir / "dead.dat");
  for (int k = 0; k < 500000; ++k)
    text += "a remark after the groups, number " + std::to_string(k) + "\n";
  text += "12 13 14\n";  // still found: a line of values that nothing reads
  spill(dir / "tail.dat", text);
  const Ran check = spawn(dir, {"tail.dat"}, {}, CHECK_BINARY);
  EXPECT_EQ(check.status, 0) << check.err;
  EXPECT_LT(check.cpu_seconds, kSanitized ? 60.0 : 0.3);
  EXPECT_NE(check.out.find("tail.dat:500008:1: warning: a line after the last group is "
                           "never read, yet it starts with a number: '12 13 14'"),
            std::string::npos)
      << check.out;
  const Ran plot = spawn(dir, {"tail.dat"}, {}, PLOT_BINARY);
  EXPECT_EQ(plot.status, 0) << plot.err;
  EXPECT_LT(plot.cpu_seconds, kSanitized ? 60.0 : 0.3);
}

// The portal's report as an unlimited run gives it: what a limited run
// must give where it gives anything.
std::string portal_report(const fs::path& dir) {
  const Ran run = spawn(dir, {"portal.combo"});
  EXPECT_EQ(run.status, 0) << run.err;
  return run.out;
}

// The status of a child that cannot reach the program as the user it runs as.
constexpr int kUnreachable = 126;

TEST_F(Faults, ThreadsThatCannotStartLeaveTheirWorkToTheCallingThread) {
  const std::string report = portal_report(dir);
  const auto one_process = [] {
    // A limit on processes holds for a user without privileges only.
    const rlimit one{1, 1};
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
      ::_exit(125);
    // A build in a folder that only its owner may enter is out of that
    // user's reach: the limit cannot be tried there.
    if (::access(COMBINE_BINARY, X_OK) != 0) ::_exit(kUnreachable);
    ::setrlimit(RLIMIT_NPROC, &one);
    // The leak check at the end of a sanitized run needs a thread of its own.
    if (kSanitized) ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
  };
  for (const char* jobs : {"1", "4"}) {
    const Ran run = spawn(dir, {"portal.combo", "--jobs", jobs}, one_process);
    if (run.exited && run.status == kUnreachable)
      GTEST_SKIP() << "the build is out of an unprivileged user's reach";
    EXPECT_TRUE(run.exited) << jobs;
    EXPECT_EQ(run.status, 0) << jobs << "\n" << run.err;
    EXPECT_EQ(run.err, "") << jobs;
    EXPECT_EQ(run.out, report) << jobs;
  }
}

TEST_F(Faults, MemoryThatRunsOutEndsTheRunWithAMessage) {
  if (kSanitized) GTEST_SKIP() << "address space limits need a plain build";
  fs::copy_file(kRoot / "bench/models/FRAME99.DAT", dir / "FRAME99.DAT");
  spill(dir / "big.combo",
        "case G FRAME99.DAT pattern\ncase H FRAME99.DAT\n"
        "combination A = 1.35 G + H\ncombination B = G - H\n");
  const Ran whole = spawn(dir, {"big.combo"});
  ASSERT_EQ(whole.status, 0) << whole.err;
  int failed = 0;
  // From too little for the first thread's stack to enough for some of the
  // workers: each limit gives the whole report or the one line.
  for (const rlim_t mib : {16, 48, 96, 160, 256}) {
    const rlimit limit{mib << 20, mib << 20};
    const Ran run = spawn(dir, {"big.combo"}, [&] { ::setrlimit(RLIMIT_AS, &limit); });
    ASSERT_TRUE(run.exited) << mib << " MiB: signal " << run.status;
    if (run.status == 0) {
      EXPECT_EQ(run.out, whole.out) << mib << " MiB";
    } else {
      ++failed;
      EXPECT_EQ(run.status, 1) << mib << " MiB";
      EXPECT_EQ(run.err, kOutOfMemory) << mib << " MiB";
      EXPECT_EQ(run.out, "") << mib << " MiB";
    }
  }
  EXPECT_GT(failed, 0);
  // The checker and the drawing alike, where the frame's own store and
  // tables do not fit (below some 10 MiB the loader itself fails first).
  struct Companion {
    const char* program;
    std::vector<std::string> words;
    const char* err;
  };
  const Companion companions[] = {
      {CHECK_BINARY, {"FRAME99.DAT"},
       "pframe-check: out of memory: the files are too large for the memory "
       "this process may use\n"},
      {PLOT_BINARY, {"FRAME99.DAT", "-o", "f.svg"},
       "pframe-plot: out of memory: the data file is too large for the memory "
       "this process may use\n"},
  };
  for (const Companion& c : companions) {
    const rlimit limit{rlim_t{10} << 20, rlim_t{10} << 20};
    const Ran run =
        spawn(dir, c.words, [&] { ::setrlimit(RLIMIT_AS, &limit); }, c.program);
    EXPECT_TRUE(run.exited) << c.program << ": signal " << run.status;
    EXPECT_EQ(run.status, 1) << c.program;
    EXPECT_EQ(run.err, c.err) << c.program;
  }
}

}  // namespace
