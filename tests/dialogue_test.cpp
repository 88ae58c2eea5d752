// The console dialogue, the opening of the two files, and the reports of
// everything that can go wrong on the way: whole runs, checked against the
// rules for prompts, line ends, names and error reports.
//
// Most cases use an empty data file, so that the run ends at once in the
// input phase with the end-of-file report (1298) after the title block:
// what is checked is the dialogue and the units, not the analysis.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "harness.h"

namespace pframe_test {
namespace {

const char* const kPrompt1 = "Please input data file name:";
const char* const kPrompt2 = "Please input result file name:";

// Both prompts answered; the data file is read and ends at once.
std::string after_dialogue(const std::string& data_name) {
  return std::string(kPrompt1) + "\r\n" + kPrompt2 + "\r\n" +
         crlf("\n? Error: Operation error in file " + data_name +
              "\n  Error Code 1298, Status  0003\nPC = *\n");
}

std::string title(const std::string& dfile12, const std::string& rfile12) {
  return crlf(" Program name: PFRAME---2004.4.2\n Data file name: " + dfile12 +
              "\n Result file name: " + rfile12 + "\n");
}

struct Case {
  const char* what;
  Files before;
  std::string typed;
  std::vector<std::string> words;
  std::string console;  // "PC =" lines masked
  int status;
};

class Dialogue : public ::testing::TestWithParam<Case> {};

TEST_P(Dialogue, ConsoleAndStatus) {
  const Case& c = GetParam();
  const Outcome out = run_frame(c.before, c.typed, c.words);
  EXPECT_EQ(without_locator(out.console), c.console) << c.what;
  EXPECT_EQ(out.status, c.status) << c.what;
}

// Report of a failure at the first name: the read ended the prompt's line,
// so the report's own CR LF leaves an empty line.
std::string first_name_report(const std::string& message, int code, int cls) {
  char fields[64];
  std::snprintf(fields, sizeof fields, "  Error Code%5d, Status  %04X", code, cls);
  return std::string(kPrompt1) + "\r\n" +
         crlf("\n? Error: " + message + "\n" + fields + "\nPC = *\n");
}

const std::string k133(133, 'A');
const std::string k132(132, 'A');

INSTANTIATE_TEST_SUITE_P(
    Cases, Dialogue,
    ::testing::Values(
        Case{"missing data file: no second prompt", {}, "DATA.TXT\r\nX\r\n", {},
             first_name_report("File not found error in file DATA.TXT", 1032, 0xA), 1},
        Case{"a leading blank is not allowed in a name", {{"CANT.DAT", ""}},
             " CANT.DAT\r\nX\r\n", {},
             first_name_report("File name error in file  CANT.DAT", 1027, 7), 1},
        Case{"a character that is not allowed", {}, "A*B\r\n", {},
             first_name_report("File name error in file A*B", 1027, 7), 1},
        Case{"missing directory of the data file", {}, "NODIR/X.DAT\r\n", {},
             first_name_report("File not found error in file NODIR/X.DAT", 1033, 0xA), 1},
        Case{"a data file that is a directory (1030 + EISDIR)", {}, ".\r\n", {},
             first_name_report("File system error in file .", 1051, 4), 1},
        Case{"end of standard input at the first prompt", {}, "", {},
             first_name_report("Operation error in file USER", 1298, 3), 1},
        Case{"a console line over 132 characters", {}, k133 + "\r\n", {},
             first_name_report("Data format error in file USER", 1273, 0xE), 1},
        Case{"a line of 132 characters is read; its first 12 are the name", {},
             k132 + "\r\n", {},
             first_name_report("File not found error in file AAAAAAAAAAAA", 1032, 0xA), 1},
        Case{"LF alone ends a typed line, and the last line needs no line end",
             {{"E.DAT", ""}}, "E.DAT\nOUT", {}, after_dialogue("E.DAT"), 1},
        Case{"a name longer than 12 characters is cut",
             {{"ABCDEFGHIJKL", ""}}, "ABCDEFGHIJKLMNOP\r\nOUT\r\n", {},
             after_dialogue("ABCDEFGHIJKL"), 1},
        Case{"blank names come from the command-line words",
             {{"IN.DAT", ""}}, "\r\n\r\n", {"IN.DAT", "OUT.TXT"},
             after_dialogue("IN.DAT"), 1},
        Case{"a comma separates names in one word", {{"A.DAT", ""}}, "\r\n\r\n",
             {"A.DAT,B.OUT"}, after_dialogue("A.DAT"), 1},
        // Joined by blanks, a word holding one would be two names: it is
        // refused whole, as a typed name holding a blank is, when the
        // command line is first used, before any of its names is opened.
        Case{"a word holding a blank is refused whole",
             {{"IN COPY.DAT", ""}, {"IN", ""}, {"COPY.DAT", ""}}, "\r\n\r\n",
             {"IN COPY.DAT", "OUT.TXT"},
             first_name_report("File name error in file IN COPY.DAT", 1027, 7), 1},
        Case{"a later word holding a blank is refused at the first name",
             {{"IN.DAT", ""}}, "\r\n\r\n", {"IN.DAT", "OUT COPY.TXT"},
             first_name_report("File name error in file OUT COPY.TXT", 1027, 7), 1},
        Case{"a word with a leading blank is refused as a typed name is",
             {{"IN.DAT", ""}}, "\r\n\r\n", {" IN.DAT", "OUT.TXT"},
             first_name_report("File name error in file  IN.DAT", 1027, 7), 1},
        Case{"trailing blanks of a word do not count, as in a typed name",
             {{"IN.DAT", ""}}, "\r\n\r\n", {"IN.DAT  ", "OUT.TXT"},
             after_dialogue("IN.DAT"), 1},
        Case{"a word holding a blank, met at the result file's name",
             {{"E.DAT", ""}}, "E.DAT\r\n\r\n", {"OUT COPY.TXT"},
             std::string(kPrompt1) + "\r\n" + kPrompt2 + "\r\n" +
                 crlf("\n? Error: File name error in file OUT COPY.TXT\n"
                      "  Error Code 1027, Status  0007\nPC = *\n"),
             1},
        Case{"a word holding a blank in a line beyond 80 characters: unused",
             {{"E.DAT", ""}}, "\r\nE.DAT\r\nOUT\r\n", {"A B", std::string(77, 'W')},
             std::string(kPrompt1) + "\r\n" + "UNIT 20? " + kPrompt2 + "\r\n" +
                 crlf("\n? Error: Operation error in file E.DAT\n"
                      "  Error Code 1298, Status  0003\nPC = *\n"),
             1},
        Case{"an empty name between two commas: the message, then the prompt",
             {{"A.DAT", ""}}, "\r\n\r\nZ.OUT\r\n", {"A.DAT,,B.OUT"},
             std::string(kPrompt1) + "\r\n" + kPrompt2 + "\r\n" +
                 "File name missing or blank - Please enter name\r\n" +
                 "UNIT 21? " +
                 crlf("\n? Error: Operation error in file A.DAT\n"
                      "  Error Code 1298, Status  0003\nPC = *\n"),
             1},
        Case{"an empty first word still takes its blank: 81 characters prompt",
             {{"E.DAT", ""}}, "\r\nE.DAT\r\nOUT\r\n", {"", std::string(80, 'W')},
             std::string(kPrompt1) + "\r\n" + "UNIT 20? " + kPrompt2 + "\r\n" +
                 crlf("\n? Error: Operation error in file E.DAT\n"
                      "  Error Code 1298, Status  0003\nPC = *\n"),
             1},
        Case{"a blank name and no words: the message, then the unit's prompt",
             {{"E.DAT", ""}}, "\r\nE.DAT\r\nOUT\r\n", {},
             std::string(kPrompt1) + "\r\n" +
                 "File name missing or blank - Please enter name\r\n" +
                 "UNIT 20? " + kPrompt2 + "\r\n" +
                 crlf("\n? Error: Operation error in file E.DAT\n"
                      "  Error Code 1298, Status  0003\nPC = *\n"),
             1},
        Case{"the unit's prompt at the end of standard input", {}, "\r\n", {},
             std::string(kPrompt1) + "\r\n" +
                 "File name missing or blank - Please enter name\r\n" +
                 "UNIT 20? " +
                 crlf("\n? Error: Operation error in file USER\n"
                      "  Error Code 1298, Status  0003\nPC = *\n"),
             1},
        Case{"words beyond 80 characters: the unit's prompt instead",
             {{"E.DAT", ""}}, "\r\nE.DAT\r\nOUT\r\n", {std::string(81, 'W')},
             std::string(kPrompt1) + "\r\n" + "UNIT 20? " + kPrompt2 + "\r\n" +
                 crlf("\n? Error: Operation error in file E.DAT\n"
                      "  Error Code 1298, Status  0003\nPC = *\n"),
             1},
        Case{"missing directory of the result file", {{"E.DAT", ""}},
             "E.DAT\r\nNODIR/OUT\r\n", {},
             std::string(kPrompt1) + "\r\n" + kPrompt2 + "\r\n" +
                 crlf("\n? Error: File not found error in file NODIR/OUT\n"
                      "  Error Code 1033, Status  000A\nPC = *\n"),
             1},
        Case{"the result file names the data file", {{"D.DAT", "1 2 3\r\n"}},
             "D.DAT\r\nD.DAT\r\n", {},
             std::string(kPrompt1) + "\r\n" + kPrompt2 + "\r\n" +
                 crlf("\n? Error: File in use error in file D.DAT\n"
                      "  Error Code 1036, Status  000C\nPC = *\n"),
             1},
        Case{"a printer name: no such device here", {{"E.DAT", ""}},
             "E.DAT\r\nlpt1:\r\n", {},
             std::string(kPrompt1) + "\r\n" + kPrompt2 + "\r\n" +
                 crlf("\n? Error: Unknown device error in file lpt1:\n"
                      "  Error Code 1045, Status  0009\nPC = *\n"),
             1},
        // A device unit writes the line end before each record, without the
        // record's control character, and owes the last one until it closes.
        Case{"CON as the result file shows the results on the screen",
             {{"E.DAT", ""}}, "E.DAT\r\ncon.txt\r\n", {},
             std::string(kPrompt1) + "\r\n" + kPrompt2 + "\r\n" +
                 crlf("\nProgram name: PFRAME---2004.4.2"
                      "\nData file name: E.DAT       "
                      "\nResult file name: con.txt     "
                      "\n? Error: Operation error in file E.DAT\n"
                      "  Error Code 1298, Status  0003\nPC = *\n\n"),
             1}));

// A quoted word holding a blank, as a process: refused before any file is
// opened, and every file of the folder is left byte for byte, none added
// (split, the words would read PORTAL and overwrite COPY.DAT).
TEST(Dialogue, WordHoldingABlankTouchesNoFile) {
  const Golden g = load_golden("portal");
  struct Row {
    std::string typed;
    std::vector<std::string> words;
    std::string refused;
  } rows[] = {
      {"\r\n\r\n", {"PORTAL COPY.DAT", "RESULT.OUT"}, "PORTAL COPY.DAT"},
      {"PORTAL.DAT\r\n\r\n", {"RESULT COPY.DAT"}, "RESULT COPY.DAT"},
  };
  const Files before = {{"PORTAL COPY.DAT", g.before.at("PORTAL.DAT")},
                        {"PORTAL.DAT", g.before.at("PORTAL.DAT")},
                        {"PORTAL", "a file named PORTAL\r\n"},
                        {"COPY.DAT", "a file named COPY.DAT\r\n"},
                        {"RESULT", "a file named RESULT\r\n"}};
  for (const Row& r : rows) {
    const Outcome out = run_binary(before, r.typed, r.words);
    EXPECT_EQ(out.status, 1) << r.words[0];
    EXPECT_NE(out.console.find("? Error: File name error in file " +
                               r.refused +
                               "\r\n  Error Code 1027, Status  0007\r\n"),
              std::string::npos)
        << out.console;
    EXPECT_EQ(out.files, before) << r.words[0];
  }
}

TEST(Dialogue, ResultFileHoldsTitleBlockWithTypedNames) {
  // An existing result file is emptied: only this run's records remain.
  const Outcome out = run_frame({{"E.DAT", ""}, {"OUT.TXT", "old\r\nlines\r\n"}},
                                "E.DAT\r\nOUT.TXT\r\n");
  EXPECT_EQ(out.files.at("OUT.TXT"), title("E.DAT       ", "OUT.TXT     "));
  EXPECT_EQ(out.files.at("E.DAT"), "");
}

// A result file far longer than the run writes, written over by the whole
// portal run and by a run that ends in a report after the title block: only
// this run's bytes remain, as in the golden run.
TEST(Dialogue, LongerResultFileKeepsOnlyThisRun) {
  const Golden g = load_golden("portal");
  Files before = g.before;
  before["PORTAL.OUT"] = std::string(300000, 'x');
  const Outcome whole = run_binary(before, g.typed, g.words);
  EXPECT_EQ(whole.status, 0);
  EXPECT_EQ(whole.files.at("PORTAL.OUT"), g.after.at("PORTAL.OUT"));
  const Outcome refused = run_binary({{"E.DAT", ""}, {"OUT.TXT", std::string(300000, 'x')}},
                                     "E.DAT\r\nOUT.TXT\r\n");
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.files.at("OUT.TXT"), title("E.DAT       ", "OUT.TXT     "));
}

TEST(Dialogue, NamesFromWordsLeaveTheTitleNamesBlank) {
  const Outcome out = run_frame({{"IN.DAT", ""}}, "\r\n\r\n", {"IN.DAT", "OUT.TXT"});
  EXPECT_EQ(out.files.at("OUT.TXT"), title(std::string(12, ' '), std::string(12, ' ')));
}

TEST(Dialogue, MissingDataFileCreatesNoResultFile) {
  const Outcome out = run_frame({}, "DATA.TXT\r\nX\r\n");
  EXPECT_TRUE(out.files.empty());
}

TEST(Dialogue, SameFileIsRefusedBeforeAnythingIsEmptied) {
  const Outcome out = run_frame({{"D.DAT", "1 2 3\r\n"}}, "D.DAT\r\nD.DAT\r\n");
  EXPECT_EQ(out.files.at("D.DAT"), "1 2 3\r\n");
}

TEST(Dialogue, AnotherPathToTheDataFileIsTheSameFile) {
  // The same device and inode count, not the name.
  const Outcome out = run_frame({{"D.DAT", "1\r\n"}}, "D.DAT\r\n./D.DAT\r\n");
  EXPECT_NE(without_locator(out.console).find("File in use error in file ./D.DAT"),
            std::string::npos);
  EXPECT_EQ(out.files.at("D.DAT"), "1\r\n");
}

TEST(Dialogue, NamesDifferingInCaseAreDifferentFiles) {
  const Outcome out = run_frame({{"D.DAT", ""}}, "D.DAT\r\nd.dat\r\n");
  EXPECT_EQ(out.files.count("d.dat"), 1u);
  EXPECT_EQ(out.files.at("d.dat"), title("D.DAT       ", "d.dat       "));
}

TEST(Dialogue, ReadOnlyResultFileIsProtected) {
  // Permission bits do not stop root (CI runs as root), but a read-only
  // sysfs file refuses even root; a link in the run's directory reaches it
  // within the 12 characters of a name.
  const std::string target = "/sys/kernel/notes";
  struct stat st;
  if (geteuid() != 0 || stat(target.c_str(), &st) != 0)
    GTEST_SKIP() << "needs root and sysfs";
  const std::string name = "RO.OUT";
  const Outcome out =
      run_frame({{"E.DAT", ""}}, "E.DAT\r\n" + name + "\r\n", {},
                [&](const std::string& dir) {
                  ASSERT_EQ(symlink(target.c_str(), (dir + "/" + name).c_str()), 0);
                });
  EXPECT_EQ(without_locator(out.console),
            std::string(kPrompt1) + "\r\n" + kPrompt2 + "\r\n" +
                crlf("\n? Error: Protected file error in file " + name +
                     "\n  Error Code 1035, Status  000B\nPC = *\n"));
  EXPECT_EQ(out.status, 1);
}

TEST(Dialogue, NamedPipeNobodyReadsIsRefused) {
  // Opening it for writing would wait for a reader for ever.
  const Outcome out = run_frame({{"E.DAT", ""}}, "E.DAT\r\nPIPE\r\n", {},
                                [](const std::string& dir) {
                                  ASSERT_EQ(mkfifo((dir + "/PIPE").c_str(), 0644), 0);
                                });
  EXPECT_EQ(without_locator(out.console),
            std::string(kPrompt1) + "\r\n" + kPrompt2 + "\r\n" +
                crlf("\n? Error: Unknown device error in file PIPE\n"
                     "  Error Code 1045, Status  0009\nPC = *\n"));
}

TEST(Dialogue, ErrDeviceWritesToStandardError) {
  const Outcome out = run_frame({{"E.DAT", ""}}, "E.DAT\r\nERR\r\n");
  EXPECT_EQ(out.errors, crlf("\nProgram name: PFRAME---2004.4.2"
                             "\nData file name: E.DAT       "
                             "\nResult file name: ERR         \n"));
}

TEST(Dialogue, EndlessTypedLineIsRefusedAtItsLimit) {
  // Standard input that never ends a line: the read must stop at the 133rd
  // character with 1273, not wait for a line end.
  const pid_t pid = fork();
  if (pid == 0) {
    alarm(5);
    const int zero = ::open("/dev/zero", O_RDONLY);
    const int out = ::open("/dev/null", O_WRONLY);
    dup2(zero, 0);
    dup2(out, 1);
    execl(PFRAME_BINARY, PFRAME_BINARY, static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "killed: the read did not end";
  EXPECT_EQ(WEXITSTATUS(status), 1);
}

TEST(Dialogue, ExitStatusOfTheProcess) {
  // 1 after a report, 0 after a normal run (the checked cantilever run).
  EXPECT_EQ(run_binary({}, "DATA.TXT\r\nX\r\n").status, 1);
  const Golden g = load_golden("cantilever");
  const Outcome out = run_binary(g.before, g.typed, g.words);
  EXPECT_EQ(out.status, 0);
  EXPECT_EQ(out.console, g.console);
}

}  // namespace
}  // namespace pframe_test
